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

}  // namespace vexo::plan::testing
