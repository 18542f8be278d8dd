#include "desktop_recorder.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vexo::shell::testing {
namespace {

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

DesktopRecorder::DesktopRecorder(const std::string& folder) : record_file_(folder + "/opened") {
  g_mkdir_with_parents((folder + "/applications").c_str(), 0700);
  g_mkdir_with_parents((folder + "/data-home").c_str(), 0700);

  const std::string script = folder + "/record-url";
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_file_ + "'\n");
  chmod(script.c_str(), 0700);

  write_file(folder + "/applications/vexo-recorder.desktop",
             "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
             "Exec=" +
                 script +
                 " %u\n"
                 "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n");
  write_file(folder + "/mimeapps.list",
             "[Default Applications]\n"
             "x-scheme-handler/http=vexo-recorder.desktop\n"
             "x-scheme-handler/https=vexo-recorder.desktop\n"
             "inode/directory=vexo-recorder.desktop\n");

  // GIO aborts without the system's own data folder, so ours only goes in front.
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  const std::string system_dirs =
      (data_dirs != nullptr && *data_dirs != '\0') ? data_dirs : "/usr/local/share:/usr/share";
  g_setenv("XDG_DATA_DIRS", (folder + ":" + system_dirs).c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (folder + "/data-home").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", folder.c_str(), TRUE);
}

std::vector<std::string> DesktopRecorder::opened(std::size_t count) const {
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 200; ++attempt) {
    lines.clear();
    std::ifstream in(record_file_);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    if (lines.size() >= count) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

}  // namespace vexo::shell::testing
