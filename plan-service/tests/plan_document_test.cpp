/*
 * Renders whole plans from the embedded catalogue and checks the resulting PDF through poppler's
 * tools. The fixture parses the catalogue, builds a request and selects the cranes; the tests then
 * pass request and selection to RenderPlanPdf and look at page count, page texts and fonts. Text
 * is compared after Squeezed has removed the white space from it. A last test asks fontconfig
 * about the plan's font, so these tests depend on the installed tools and fonts as well as on the
 * code.
 */
#include "plan_document.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "child_process.hpp"
#include "embedded_catalogue.hpp"
#include "pdf_contents.hpp"
#include "plan_font.hpp"

namespace vexo::plan {
namespace {

using testing::InspectPdf;
using testing::ListPdfFonts;
using testing::PdfFont;

// pdftotext breaks lines where the layout wraps, so texts are compared without white space.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  // Works on bytes, which is harmless for Chinese text: in UTF-8 no byte of a multi-byte character
  // equals one of these ASCII values. The form feed is the page break pdftotext writes.
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\f' && c != '\t') {
      squeezed.push_back(c);
    }
  }
  return squeezed;
}

class PlanDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parsed = ParseCatalogue(EmbeddedCatalogueJson());
    // A fatal failure in SetUp keeps the test body from running with an empty catalogue.
    ASSERT_TRUE(std::holds_alternative<Catalogue>(parsed));
    catalogue_ = std::get<Catalogue>(std::move(parsed));
  }

  Selection Select(const PlanRequest& request) {
    auto selected =
        SelectCranes(catalogue_, {request.load_t, request.radius_m, request.lift_height_m,
                                  request.scheme, request.with_wind});
    // An ASSERT cannot be used in a function that returns a value. After a refusal the std::get
    // below throws, which also fails the test.
    EXPECT_TRUE(std::holds_alternative<Selection>(selected));
    return std::get<Selection>(selected);
  }

  // `scheme` and `code` name the same choice twice, so a caller has to pass a matching pair. The
  // values are positional and must follow the member order of PlanRequest.
  static PlanRequest Request(Scheme scheme, const std::string& code) {
    return {"某石化厂反应釜吊装",
            12,
            10,
            20,
            "西侧有 10kV 高压线 / 地面软基",
            scheme,
            code,
            true,
            "LiftingDBDELS",
            "SHT3515G",
            "6\u00d719"};
  }

  Catalogue catalogue_;
};

TEST_F(PlanDocument, IsAPdfWhosePagesAllCarryTheDemonstrationNotice) {
  const PlanRequest request = Request(Scheme::kSingleCrane, "single_crane");
  const Selection selection = Select(request);
  auto pdf = RenderPlanPdf({request, selection, "0123456789abcdef0123456789abcdef", "2024"});
  ASSERT_TRUE(pdf.has_value());
  ASSERT_TRUE(pdf->starts_with("%PDF-"));

  auto inspection = InspectPdf(*pdf);
  ASSERT_TRUE(inspection.has_value()) << "pdfinfo or pdftotext could not read the plan";
  ASSERT_GE(inspection->pages, 1);
  for (const std::string& page : inspection->page_texts) {
    EXPECT_NE(Squeezed(page).find(Squeezed(kDemonstrationNotice)), std::string::npos) << page;
  }
  // The plan's own content arrives as text, not as boxes: CJK glyphs carry their characters.
  const std::string first = Squeezed(inspection->page_texts.front());
  // The page shows display names instead of the request's codes: "LiftingDBDELS" must appear as
  // "单板端立式(DBDELS)" and "SHT3515G" as "SH/T3515石化弓型".
  for (const std::string& expected : std::vector<std::string>{
           "某石化厂反应釜吊装", selection.picked.crane->model, "单板端立式(DBDELS)",
           "SH/T3515石化弓型", "6×19(中)", "安全裕度", "计入"}) {
    EXPECT_NE(first.find(Squeezed(expected)), std::string::npos) << expected;
  }
  // `all` holds the last page, where the load curve and the marked lifting point are expected.
  const std::string all = Squeezed(inspection->page_texts.back());
  EXPECT_NE(all.find("载荷特性曲线"), std::string::npos);
  EXPECT_NE(all.find("起吊点"), std::string::npos);
}

TEST_F(PlanDocument, ATandemLiftAndOverlongTextsStillFitTheirPages) {
  PlanRequest request = Request(Scheme::kDualCrane, "dual_crane");
  // 300 letters in a row offer no blank to wrap at, and the site text below grows by 200
  // sentences. Neither text enters the crane selection, so they strain the layout alone.
  request.project_name = std::string(300, 'N') + "工程";
  for (int i = 0; i < 200; ++i) {
    request.site_constraint += "东侧有管廊, 北侧有在役装置; ";
  }
  const Selection selection = Select(request);
  auto pdf = RenderPlanPdf({request, selection, "id", "2024"});
  ASSERT_TRUE(pdf.has_value());
  auto inspection = InspectPdf(*pdf);
  ASSERT_TRUE(inspection.has_value());
  // Exactly two pages: overlong text must not push the plan onto a third one.
  EXPECT_EQ(inspection->pages, 2);
  for (const std::string& page : inspection->page_texts) {
    EXPECT_NE(Squeezed(page).find(Squeezed(kDemonstrationNotice)), std::string::npos);
  }
  EXPECT_NE(Squeezed(inspection->page_texts.front()).find("双机抬吊"), std::string::npos);
}

// A plan embeds only the glyphs it shows: every font a subset (tagged "ABCDEF+"), embedded, and
// mapped back to its characters so the Chinese text can be copied out of the viewer.
TEST_F(PlanDocument, EveryPlanEmbedsOnlySubsetsOfItsFontsAndKeepsItsTextExtractable) {
  struct Case {
    Scheme scheme;
    const char* code;
  };
  for (const Case& plan :
       {Case{Scheme::kSingleCrane, "single_crane"}, Case{Scheme::kDualCrane, "dual_crane"}}) {
    // Names the scheme in each failure message, as both plans go through the same checks.
    SCOPED_TRACE(plan.code);
    const PlanRequest request = Request(plan.scheme, plan.code);
    const Selection selection = Select(request);
    auto pdf = RenderPlanPdf({request, selection, "0123456789abcdef0123456789abcdef", "2024"});
    ASSERT_TRUE(pdf.has_value());
    // The size is a benchmark figure, reported, not judged here.
    RecordProperty(std::string("pdf_bytes_") + plan.code, static_cast<int>(pdf->size()));

    auto fonts = ListPdfFonts(*pdf);
    ASSERT_TRUE(fonts.has_value()) << "pdffonts could not read the plan";
    ASSERT_FALSE(fonts->empty());
    for (const PdfFont& font : *fonts) {
      EXPECT_TRUE(font.embedded) << font.name;
      EXPECT_TRUE(font.subset) << font.name;
      // The tag in the name is checked in addition to the "sub" column that `font.subset` comes
      // from.
      EXPECT_TRUE(std::regex_search(font.name, std::regex("^[A-Z]{6}\\+"))) << font.name;
      EXPECT_TRUE(font.has_to_unicode) << font.name;
    }

    auto inspection = InspectPdf(*pdf);
    ASSERT_TRUE(inspection.has_value());
    EXPECT_EQ(inspection->pages, 2);
    const std::string first = Squeezed(inspection->page_texts.front());
    EXPECT_NE(first.find("某石化厂反应釜吊装"), std::string::npos) << first;
    // The expected text contains blanks, so it has to be squeezed like the page.
    EXPECT_NE(first.find(Squeezed("西侧有 10kV 高压线 / 地面软基")), std::string::npos) << first;
    EXPECT_NE(Squeezed(inspection->page_texts.back()).find("计算依据"), std::string::npos);
  }
}

// The plan's face must be installed and have TrueType outlines: a fallback to a CFF collection
// still renders, but embeds about a megabyte of font program in every plan.
TEST(PlanFont, IsAnInstalledFaceWithTrueTypeOutlines) {
  // fc-match answers with the closest font even when the family is not installed, and still exits
  // with 0. That is why the family in its answer is compared too.
  auto match =
      testing::Run({"/usr/bin/fc-match", "-f", "%{family}|%{fontformat}", kPlanFontFamily});
  ASSERT_TRUE(match.has_value());
  ASSERT_EQ(match->exit_code, 0);
  EXPECT_NE(match->output.find(kPlanFontFamily), std::string::npos) << match->output;
  // The format string ends without a newline, so the font format is the very end of the output.
  EXPECT_TRUE(match->output.ends_with("|TrueType")) << match->output;
}

}  // namespace
}  // namespace vexo::plan
