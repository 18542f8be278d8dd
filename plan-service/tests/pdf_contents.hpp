#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vexo::plan::testing {

// What poppler's tools read from a PDF held in memory: the page count (pdfinfo) and the text of
// each page (pdftotext). Nothing when a tool fails, so a test reports it instead of guessing.
struct PdfInspection {
  int pages = 0;
  std::vector<std::string> page_texts;
};

std::optional<PdfInspection> InspectPdf(const std::string& pdf);

// One row of pdffonts: a font the PDF uses.
struct PdfFont {
  std::string name;  // a subset carries a six-capital tag: "ABCDEF+Face"
  std::string type;  // "CID TrueType", "Type 1C", ...
  bool embedded = false;
  bool subset = false;
  bool has_to_unicode = false;  // the text can be copied out
};

// The fonts of the PDF as pdffonts lists them; nothing when the tool fails.
std::optional<std::vector<PdfFont>> ListPdfFonts(const std::string& pdf);

}  // namespace vexo::plan::testing
