#include "held_file_windows.hpp"

#include <sddl.h>

#include <cwchar>

#include "report_windows.hpp"
#include "temporary_folder_windows.hpp"

namespace vexo::webview2_setup {
namespace {

// "D:P…": protected (nothing inherited from the temporary folder), full access for the account
// that runs this, SYSTEM and the administrators, for the folder and what is made in it.
bool make_private_folder(const wchar_t* folder) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  alignas(TOKEN_USER) BYTE user_buffer[256];
  DWORD size = 0;
  const bool have_user =
      GetTokenInformation(token, TokenUser, user_buffer, sizeof user_buffer, &size) != 0;
  CloseHandle(token);
  wchar_t* sid = nullptr;
  if (!have_user ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user_buffer)->User.Sid, &sid)) {
    return false;
  }
  wchar_t sddl[256];
  swprintf(sddl, 256, L"D:P(A;OICI;FA;;;%ls)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", sid);
  LocalFree(sid);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl, SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr)) {
    return false;
  }
  const bool made = CreateDirectoryW(folder, &attributes) != 0;
  LocalFree(attributes.lpSecurityDescriptor);
  return made;
}

}  // namespace

HeldFile::~HeldFile() {
  if (writer_ != INVALID_HANDLE_VALUE) {
    CloseHandle(writer_);
  }
  if (held_ != INVALID_HANDLE_VALUE) {
    CloseHandle(held_);
  }
  if (path_[0] != L'\0') {
    DeleteFileW(path_);
  }
  if (folder_[0] != L'\0') {
    RemoveDirectoryW(folder_);
  }
}

bool HeldFile::create(const wchar_t* name) {
  wchar_t temporary[MAX_PATH];
  if (!temporary_root(temporary) || wcslen(temporary) + 48 + wcslen(name) >= MAX_PATH) {
    say(L"no temporary folder to download into (error %lu)", GetLastError());
    return false;
  }
  remove_leftovers(temporary);
  // A name already there (taken by anyone) is never used: the folder must be new.
  for (unsigned attempt = 0; attempt < 4 && folder_[0] == L'\0'; ++attempt) {
    wchar_t random_name[48];
    if (!random_folder_name(random_name)) {
      return false;
    }
    wchar_t folder[MAX_PATH];
    swprintf(folder, MAX_PATH, L"%ls%ls", temporary, random_name);
    if (make_private_folder(folder)) {
      wcscpy(folder_, folder);
    }
  }
  if (folder_[0] == L'\0') {
    say(L"cannot make a new folder in %ls (error %lu)", temporary, GetLastError());
    return false;
  }
  swprintf(path_, MAX_PATH, L"%ls\\%ls", folder_, name);
  writer_ =
      CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer_ == INVALID_HANDLE_VALUE) {
    say(L"cannot create %ls (error %lu)", path_, GetLastError());
    path_[0] = L'\0';
    return false;
  }
  return true;
}

bool HeldFile::hold() {
  // Windows' loader opens the program for reading with read sharing; it cannot while a handle
  // may write, so the writer ends first and the check reads what the held handle sees.
  const bool flushed = FlushFileBuffers(writer_) != 0;
  CloseHandle(writer_);
  writer_ = INVALID_HANDLE_VALUE;
  held_ = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!flushed || held_ == INVALID_HANDLE_VALUE) {
    say(L"cannot hold %ls for the check (error %lu)", path_, GetLastError());
    return false;
  }
  return true;
}

HANDLE open_given_file(const wchar_t* path, const wchar_t* what) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    say(L"%ls cannot be read: %ls (error %lu)", what, path, GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    say(L"%ls is a device or a pipe, not a file: %ls", what, path);
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool copy_file_into(const wchar_t* source, HANDLE sink, std::uint64_t cap) {
  HANDLE file = open_given_file(source, L"the carried file");
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  LARGE_INTEGER size{};
  bool good = GetFileSizeEx(file, &size) != 0;
  if (good && static_cast<std::uint64_t>(size.QuadPart) > cap) {
    say(L"the carried file is larger than the size cap of %llu MiB: %ls", cap >> 20, source);
    CloseHandle(file);
    return false;
  }
  BYTE buffer[1 << 16];
  std::uint64_t total = 0;
  DWORD got = 0;
  while (good && (good = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    total += got;
    DWORD put = 0;
    good = total <= cap && WriteFile(sink, buffer, got, &put, nullptr) && put == got;
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!good) {
    say(total > cap ? L"the carried file grew past the size cap: %ls (error %lu)"
                    : L"the carried file cannot be read or copied: %ls (error %lu)",
        source, error);
    return false;
  }
  return true;
}

}  // namespace vexo::webview2_setup
