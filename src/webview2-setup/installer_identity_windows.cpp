#include "installer_identity_windows.hpp"

#include <cwchar>

#include "report_windows.hpp"

namespace vexo::webview2_setup {
namespace {

constexpr const wchar_t* kMicrosoft = L"Microsoft Corporation";

struct Header {
  bool is_pe = false;
  WORD machine = 0;
  WORD characteristics = 0;
};

bool read_at(HANDLE file, DWORD offset, void* buffer, DWORD size) {
  OVERLAPPED at{};
  at.Offset = offset;
  DWORD got = 0;
  return ReadFile(file, buffer, size, &got, &at) && got == size;
}

Header read_header(HANDLE file) {
  Header header;
  IMAGE_DOS_HEADER dos{};
  if (!read_at(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      dos.e_lfanew <= 0 || dos.e_lfanew > (1 << 20)) {
    return header;
  }
  DWORD signature = 0;
  IMAGE_FILE_HEADER file_header{};
  const auto at = static_cast<DWORD>(dos.e_lfanew);
  if (!read_at(file, at, &signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE ||
      !read_at(file, at + sizeof signature, &file_header, sizeof file_header)) {
    return header;
  }
  header.is_pe = true;
  header.machine = file_header.Machine;
  header.characteristics = file_header.Characteristics;
  return header;
}

const wchar_t* machine_name(WORD machine, wchar_t (&other)[16]) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
      return L"x64";
    case IMAGE_FILE_MACHINE_ARM64:
      return L"ARM64";
    case IMAGE_FILE_MACHINE_I386:
      return L"x86";
    default:
      swprintf(other, 16, L"0x%04x", machine);
      return other;
  }
}

// The version resource's strings, in the file's first language (or US English, Unicode).
class VersionStrings {
 public:
  explicit VersionStrings(const wchar_t* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0 || size > (1u << 20)) {
      return;
    }
    data_ = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (data_ == nullptr || !GetFileVersionInfoW(path, 0, size, data_)) {
      return;
    }
    struct Translation {
      WORD language;
      WORD code_page;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data_, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                       &length) &&
        translation != nullptr && length >= sizeof *translation) {
      swprintf(block_, 16, L"%04x%04x", translation->language, translation->code_page);
    }
  }
  ~VersionStrings() {
    if (data_ != nullptr) {
      HeapFree(GetProcessHeap(), 0, data_);
    }
  }
  VersionStrings(const VersionStrings&) = delete;
  VersionStrings& operator=(const VersionStrings&) = delete;

  bool present() const { return data_ != nullptr && block_[0] != L'\0'; }
  // The value, or L"" when the entry is missing.
  const wchar_t* get(const wchar_t* name) const {
    if (!present()) {
      return L"";
    }
    wchar_t query[96];
    swprintf(query, 96, L"\\StringFileInfo\\%ls\\%ls", block_, name);
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_, query, reinterpret_cast<void**>(&value), &length) ||
        value == nullptr || length == 0) {
      return L"";
    }
    return value;
  }

 private:
  BYTE* data_ = nullptr;
  wchar_t block_[16] = {};
};

}  // namespace

bool is_an_installer_of_microsofts(HANDLE file, const wchar_t* path) {
  const Header header = read_header(file);
  if (!header.is_pe) {
    say(L"not an installer: the file is not a Windows program");
    return false;
  }
  const VersionStrings version(path);
  wchar_t other[16];
  say(L"the file: product \"%ls\", description \"%ls\", original file name \"%ls\", file version "
      L"\"%ls\", machine %ls",
      version.get(L"ProductName"), version.get(L"FileDescription"),
      version.get(L"OriginalFilename"), version.get(L"FileVersion"),
      machine_name(header.machine, other));
  if ((header.characteristics & IMAGE_FILE_DLL) != 0) {
    say(L"not an installer: the file is a DLL");
    return false;
  }
  if ((header.characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) == 0) {
    say(L"not an installer: the file is not marked executable");
    return false;
  }
  const wchar_t* company = version.get(L"CompanyName");
  if (wcscmp(company, kMicrosoft) != 0) {
    say(L"not Microsoft's installer: the version resource names the company \"%ls\"", company);
    return false;
  }
  return true;
}

}  // namespace vexo::webview2_setup
