/*
 * Finds the temporary root, makes unguessable folder names under it and clears away folders that
 * earlier runs left. A leftover is removed only if its name has the exact form made here, it is a
 * real directory, it is old enough and this account owns it. The name maker and the name test
 * share the prefix and the digit count, so a change to the form must reach both.
 */
#include "temporary_folder_windows.hpp"

#include <aclapi.h>
#include <bcrypt.h>

#include <cwchar>

#include "report_windows.hpp"

namespace vexo::webview2_setup {
namespace {

// FILETIME counts in 100 ns steps: 3,600 s times 10,000,000 is 36,000,000,000.
constexpr unsigned long long kLeftoverAge100ns = 60ull * 60 * 10'000'000;  // an hour
constexpr size_t kRandomDigits = 32;

// Lower-case hex only, as %02x writes it; the length test also refuses a name with anything after
// the digits.
bool is_our_pattern(const wchar_t* name) {
  const size_t prefix = wcslen(kFolderPrefix);
  if (wcsncmp(name, kFolderPrefix, prefix) != 0 || wcslen(name) != prefix + kRandomDigits) {
    return false;
  }
  for (const wchar_t* c = name + prefix; *c != L'\0'; ++c) {
    if (!((*c >= L'0' && *c <= L'9') || (*c >= L'a' && *c <= L'f'))) {
      return false;
    }
  }
  return true;
}

unsigned long long ticks_of(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// This account, as the owner of what it made: its user, or the owner its token gives new
// objects (for an elevated administrator the Administrators group).
class OwnSids {
 public:
  // If the token cannot be opened both flags stay false, own() is false for every path, and
  // nothing gets removed.
  OwnSids() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      DWORD size = 0;
      // The structure points to a SID inside this same buffer, so a copied OwnSids would still
      // point into the original.
      have_user_ = GetTokenInformation(token, TokenUser, user_, sizeof user_, &size) != 0;
      have_owner_ = GetTokenInformation(token, TokenOwner, owner_, sizeof owner_, &size) != 0;
      CloseHandle(token);
    }
  }
  bool own(const wchar_t* path) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
      return false;
    }
    const bool same =
        owner != nullptr &&
        ((have_user_ && EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user_)->User.Sid)) ||
         (have_owner_ && EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(owner_)->Owner)));
    // `owner` points into the descriptor, so it is freed only after the comparisons.
    LocalFree(descriptor);
    return same;
  }

 private:
  alignas(TOKEN_USER) BYTE user_[256] = {};
  alignas(TOKEN_OWNER) BYTE owner_[256] = {};
  bool have_user_ = false;
  bool have_owner_ = false;
};

// The plain files in the folder (a run leaves one), then the folder; nothing below it is
// followed, and a folder with anything else in it stays.
bool remove_folder(const wchar_t* folder) {
  wchar_t pattern[MAX_PATH];
  if (swprintf(pattern, MAX_PATH, L"%ls\\*", folder) < 0) {
    return false;
  }
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(pattern, &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // This also passes over the "." and ".." entries, which are directories.
      const bool plain_file =
          (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
      wchar_t file[MAX_PATH];
      if (plain_file && swprintf(file, MAX_PATH, L"%ls\\%ls", folder, entry.cFileName) > 0) {
        DeleteFileW(file);
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  // Windows refuses to remove a directory that is not empty, which is what keeps a folder with
  // anything left in it.
  return RemoveDirectoryW(folder) != 0;
}

}  // namespace

bool temporary_root(wchar_t (&root)[MAX_PATH]) {
  using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  // Looked up at run time because not every Windows has it; a direct import would stop the program
  // from starting there.
  const auto get_temp_path2 = reinterpret_cast<GetTempPath2>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  const DWORD length =
      get_temp_path2 != nullptr ? get_temp_path2(MAX_PATH, root) : GetTempPathW(MAX_PATH, root);
  // Zero is a failure; a length of MAX_PATH or more is the size needed, and the path was not
  // stored.
  return length > 0 && length < MAX_PATH;
}

bool random_folder_name(wchar_t (&name)[48]) {
  unsigned char bytes[kRandomDigits / 2] = {};
  const NTSTATUS status =
      BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    say(L"no random number for the folder's name (0x%08lx)", static_cast<unsigned long>(status));
    return false;
  }
  // The 48 characters hold the prefix, 32 digits and the terminator, so the prefix can have at
  // most 15. Each of the 16 bytes adds two digits: 10 becomes "0a".
  int used = swprintf(name, 48, L"%ls", kFolderPrefix);
  for (const unsigned char byte : bytes) {
    used += swprintf(name + used, 48 - used, L"%02x", byte);
  }
  return true;
}

void remove_leftovers(const wchar_t* root) {
  wchar_t pattern[MAX_PATH];
  // No separator is added: `root` must end in a backslash, as the system's temporary path does.
  if (swprintf(pattern, MAX_PATH, L"%ls%ls*", root, kFolderPrefix) < 0) {
    return;
  }
  FILETIME now_time{};
  GetSystemTimeAsFileTime(&now_time);
  const unsigned long long now = ticks_of(now_time);
  const OwnSids own;
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    const unsigned long long written = ticks_of(entry.ftLastWriteTime);
    wchar_t path[MAX_PATH];
    // The cheap tests come first. `written > now` must precede the subtraction, which would wrap
    // to a huge age for a time in the future. A folder under an hour old may belong to a run still
    // at work. The path is built before own() reads it.
    if (!folder || !is_our_pattern(entry.cFileName) || written > now ||
        now - written < kLeftoverAge100ns ||
        swprintf(path, MAX_PATH, L"%ls%ls", root, entry.cFileName) < 0 || !own.own(path)) {
      continue;
    }
    if (remove_folder(path)) {
      say(L"removed a folder an earlier run left: %ls", path);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

}  // namespace vexo::webview2_setup
