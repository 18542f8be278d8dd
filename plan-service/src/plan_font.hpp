#pragma once

namespace vexo::plan {

// The plan's one face, Chinese and Latin alike; bold is emboldened from it. Its outlines are
// TrueType, of which cairo embeds only the glyphs used; from the CFF collections of Noto Sans CJK
// the cairo of Debian 12 gives up subsetting the subroutines and embeds them all, about 900 kB a
// plan. When this face is missing, fontconfig falls back to another CJK face.
inline constexpr const char* kPlanFontFamily = "WenQuanYi Micro Hei";

}  // namespace vexo::plan
