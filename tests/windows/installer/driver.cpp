// installer-driver.exe yes|no|none SETUP.exe [ARGS...]
//
// Runs the installer with its wizard, as a user at the screen would: Next on the welcome page;
// while it installs, the question it may ask (a message box with Yes and No) is printed as
// "question: TEXT" and answered Yes or No ("none": no question may come, and one that comes is
// answered No and fails the run); on the finish page "Run" is unticked and Finish pressed.
// Prints "finished: EXIT_CODE" when the installer has ended. Exits 0 when everything went as
// asked, 1 otherwise; every wait is bounded.
//
// The windows are found through the installer's process, never by their titles, so the driver
// works in any language the installer speaks.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kStepMs = 100;
constexpr DWORD kDeadlineMs = 240'000;
constexpr int kMessageBoxText = 0xFFFF;  // the message box's static text control

struct Windows {
  DWORD process_id;
  std::vector<HWND> found;
};

void print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A window's text on one line: line breaks become spaces.
std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n') {
      if (!line.empty() && line.back() != L' ')
        line += L' ';
    } else {
      line += c;
    }
  }
  return line;
}

// The installer's visible dialogs (wizard and message boxes both are of class #32770).
std::vector<HWND> dialogs_of(DWORD process_id) {
  Windows windows{process_id, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* windows = reinterpret_cast<Windows*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == windows->process_id && IsWindowVisible(window) &&
            class_of(window) == L"#32770")
          windows->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows.found;
}

bool is_question(HWND dialog) {
  return GetDlgItem(dialog, IDYES) != nullptr && GetDlgItem(dialog, IDNO) != nullptr;
}

// The finish page's one check box ("Run ..."), if the wizard shows it.
HWND run_check_box(HWND wizard) {
  HWND found = nullptr;
  EnumChildWindows(
      wizard,
      [](HWND child, LPARAM context) -> BOOL {
        const auto style = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (IsWindowVisible(child) && class_of(child) == L"Button" &&
            (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX)) {
          *reinterpret_cast<HWND*>(context) = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool next_enabled(HWND wizard) {
  HWND next = GetDlgItem(wizard, IDOK);
  return next != nullptr && IsWindowVisible(next) && IsWindowEnabled(next);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || (std::wcscmp(argv[1], L"yes") != 0 && std::wcscmp(argv[1], L"no") != 0 &&
                   std::wcscmp(argv[1], L"none") != 0)) {
    std::fputs("usage: installer-driver.exe yes|no|none SETUP.exe [ARGS...]\n", stderr);
    return 2;
  }
  const std::wstring answer = argv[1];
  std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i)
    command_line += L" " + std::wstring(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the installer (error %lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);

  enum class Stage { welcome, installing, finishing } stage = Stage::welcome;
  bool ok = true;
  int questions = 0;
  for (DWORD waited = 0; waited < kDeadlineMs; waited += kStepMs) {
    if (WaitForSingleObject(process.hProcess, kStepMs) == WAIT_OBJECT_0)
      break;
    HWND wizard = nullptr;
    for (HWND dialog : dialogs_of(process.dwProcessId)) {
      if (!is_question(dialog)) {
        wizard = dialog;
        continue;
      }
      ++questions;
      print(L"question: " + text_of(GetDlgItem(dialog, kMessageBoxText)));
      if (answer == L"none")
        ok = false;
      PostMessageW(dialog, WM_COMMAND, answer == L"yes" ? IDYES : IDNO, 0);
      // Let the box go before looking again, so one question is not counted twice.
      for (int i = 0; i < 50 && IsWindow(dialog) && IsWindowVisible(dialog); ++i)
        Sleep(kStepMs);
    }
    if (wizard == nullptr || !next_enabled(wizard))
      continue;
    if (stage == Stage::welcome) {
      PostMessageW(wizard, WM_COMMAND, IDOK, 0);
      stage = Stage::installing;
    } else if (HWND run = run_check_box(wizard); run != nullptr && stage == Stage::installing) {
      SendMessageW(run, BM_SETCHECK, BST_UNCHECKED, 0);
      PostMessageW(wizard, WM_COMMAND, IDOK, 0);
      stage = Stage::finishing;
    }
  }

  DWORD exit_code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    std::fputs("the installer did not end in time\n", stderr);
    TerminateProcess(process.hProcess, 1);
    ok = false;
  }
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  print(L"finished: " + std::to_wstring(exit_code));
  if (stage != Stage::finishing) {
    std::fputs("the finish page was never reached\n", stderr);
    ok = false;
  }
  if (answer != L"none" && questions != 1) {
    std::fprintf(stderr, "%d questions, expected one\n", questions);
    ok = false;
  }
  return ok && exit_code == 0 ? 0 : 1;
}
