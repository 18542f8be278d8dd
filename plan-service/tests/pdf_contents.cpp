#include "pdf_contents.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "child_process.hpp"

namespace vexo::plan::testing {
namespace {

// A temporary file that is removed again when the inspection ends.
class TemporaryPdf {
 public:
  explicit TemporaryPdf(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-plan-XXXXXX.pdf");
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
      return;
    }
    close(fd);
    std::ofstream(pattern, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    path_ = pattern;
  }
  ~TemporaryPdf() {
    if (!path_.empty()) {
      std::filesystem::remove(path_);
    }
  }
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
    auto text = Run({"/usr/bin/pdftotext", "-f", number, "-l", number, file.path(), "-"});
    if (!text || text->exit_code != 0) {
      return std::nullopt;
    }
    inspection.page_texts.push_back(text->output);
  }
  return inspection;
}

}  // namespace vexo::plan::testing
