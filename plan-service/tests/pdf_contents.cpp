/*
 * Inspects a PDF held in memory by writing it to a temporary file and running poppler's command
 * line tools on it through Run. InspectPdf asks for the page count first and then for the text
 * page by page; ListPdfFonts parses the font table. Both give up with no value on the first
 * failure instead of returning part of a result, and the temporary file goes away when they
 * return.
 */
#include "pdf_contents.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "child_process.hpp"

namespace vexo::plan::testing {
namespace {

// A temporary file that is removed again when the inspection ends.
class TemporaryPdf {
 public:
  // Leaves the path empty when no file could be created, which callers must check before using it.
  explicit TemporaryPdf(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-plan-XXXXXX.pdf");
    // mkstemps replaces the six X in place; 4 is the length of the ".pdf" suffix it has to keep.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
      return;
    }
    close(fd);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a tool opens the file.
    std::ofstream(pattern, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    path_ = pattern;
  }
  ~TemporaryPdf() {
    if (!path_.empty()) {
      std::filesystem::remove(path_);
    }
  }
  // A copy would remove the same file a second time, or while the other object still needs it.
  TemporaryPdf(const TemporaryPdf&) = delete;
  TemporaryPdf& operator=(const TemporaryPdf&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::optional<PdfInspection> InspectPdf(const std::string& pdf) {
  TemporaryPdf file(pdf);
  if (file.path().empty()) {
    return std::nullopt;
  }
  auto info = Run({"/usr/bin/pdfinfo", file.path()});
  std::smatch pages;
  if (!info || info->exit_code != 0 ||
      !std::regex_search(info->output, pages, std::regex(R"(Pages:\s+(\d+))"))) {
    return std::nullopt;
  }
  PdfInspection inspection;
  inspection.pages = std::stoi(pages[1].str());
  for (int page = 1; page <= inspection.pages; ++page) {
    const std::string number = std::to_string(page);
    // First and last page are the same number, so page n lands at index n - 1; "-" sends the text
    // to standard output.
    auto text = Run({"/usr/bin/pdftotext", "-f", number, "-l", number, file.path(), "-"});
    if (!text || text->exit_code != 0) {
      return std::nullopt;
    }
    inspection.page_texts.push_back(text->output);
  }
  return inspection;
}

std::optional<std::vector<PdfFont>> ListPdfFonts(const std::string& pdf) {
  TemporaryPdf file(pdf);
  if (file.path().empty()) {
    return std::nullopt;
  }
  auto listing = Run({"/usr/bin/pdffonts", file.path()});
  if (!listing || listing->exit_code != 0) {
    return std::nullopt;
  }
  // Two heading lines, then: name, type (may hold blanks), encoding, emb, sub, uni, object, gen.
  std::vector<PdfFont> fonts;
  std::istringstream lines(listing->output);
  std::string line;
  for (int row = 0; std::getline(lines, line); ++row) {
    std::istringstream words(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    if (row < 2 || fields.empty()) {
      continue;
    }
    if (fields.size() < 8) {
      return std::nullopt;
    }
    // Counts from the end because the type may take several words. In "ABCDEF+Face CID TrueType
    // Identity-H yes yes yes 12 0" there are 9 fields: from_end(5) is the first "yes", and the
    // loop below joins fields 1 and 2 to "CID TrueType".
    const auto from_end = [&](size_t back) { return fields[fields.size() - back]; };
    PdfFont font{.name = fields.front(),
                 .type = "",
                 .embedded = from_end(5) == "yes",
                 .subset = from_end(4) == "yes",
                 .has_to_unicode = from_end(3) == "yes"};
    for (size_t i = 1; i + 6 < fields.size(); ++i) {
      font.type += (font.type.empty() ? "" : " ") + fields[i];
    }
    fonts.push_back(std::move(font));
  }
  return fonts;
}

}  // namespace vexo::plan::testing
