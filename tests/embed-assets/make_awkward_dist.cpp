// make-awkward-dist FOLDER: writes the awkward files into a fresh FOLDER.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "awkward_files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-awkward-dist FOLDER\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = argv[1];
  std::error_code error;
  fs::remove_all(root, error);
  for (const auto& file : vexo::awkward::kAwkwardFiles) {
    const fs::path path = root / fs::path(std::string(file.name));
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.body.data(), static_cast<std::streamsize>(file.body.size()));
    if (!out.flush()) {
      std::cerr << "make-awkward-dist: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
