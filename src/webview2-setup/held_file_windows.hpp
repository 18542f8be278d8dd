// The installer's file in a folder of its own, made new under the temporary folder (see
// temporary_folder_windows.hpp) with access for this account, SYSTEM and the administrators
// only. The file is created there (CREATE_NEW,
// shared with nobody) and written; then it is opened again for reading with write and delete
// sharing denied, and held so from the check until it has run: nothing can change, replace or
// rename it in between. The file and the folder go when this does.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vexo::webview2_setup {

class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // The folder and the empty file `name` in it, open for writing; false after a line that says
  // why.
  bool create(const wchar_t* name);
  HANDLE writer() const { return writer_; }
  // Ends the writing and holds the file for reading; false after a line that says why.
  bool hold();
  HANDLE held() const { return held_; }
  const wchar_t* path() const { return path_; }
  const wchar_t* folder() const { return folder_; }

 private:
  wchar_t folder_[MAX_PATH] = {};
  wchar_t path_[MAX_PATH] = {};
  HANDLE writer_ = INVALID_HANDLE_VALUE;
  HANDLE held_ = INVALID_HANDLE_VALUE;
};

// Opens the file that the command line names for reading, with writing refused to others; only a
// file on a disk (a device or a pipe could block or never end). INVALID_HANDLE_VALUE after a
// line that names it as `what`.
HANDLE open_given_file(const wchar_t* path, const wchar_t* what);

// Copies the file at `source` into `sink`, refusing more than `cap` bytes; false after a line.
bool copy_file_into(const wchar_t* source, HANDLE sink, std::uint64_t cap);

}  // namespace vexo::webview2_setup
