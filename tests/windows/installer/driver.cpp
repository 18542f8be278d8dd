// installer-driver.exe yes|no|none SETUP.exe [ARGS...]
//
// Runs the installer (or an uninstaller) with its wizard, as a user at the screen would: each
// page's texts are printed as "page: TEXT" and its Next (Finish, Uninstall) pressed; a question it
// may ask (a message box with Yes and No, or Retry and Cancel) is printed as "question: TEXT" and
// answered Yes/Retry ("yes") or No/Cancel ("no"); "none": no question may come, and one that
// comes is answered No/Cancel and fails the run. The finish page's "Run" check box, when it is
// shown, is printed as "run offered: TEXT" and unticked before Finish.
// Prints "finished: EXIT_CODE" when the installer has ended. Exits 0 when the questions went as
// asked (exactly one for yes and no, none for none) and the installer ended in time, 1 otherwise;
// every wait is bounded.
//
// With the environment variable VEXO_DRIVER_PAUSE_DIR (a folder), the driver stops before each
// answer and each press: it creates STEP.ready there (STEP counting from 1) and waits up to 30 s
// for STEP.go, so that a screenshot can be taken of what the user sees.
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
// NSIS leaves the installation page by itself once it is done, with its Next button enabled for a
// moment: a page is pressed only when it has read the same for this many steps in a row.
constexpr int kSettledSteps = 5;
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
  return (GetDlgItem(dialog, IDYES) != nullptr && GetDlgItem(dialog, IDNO) != nullptr) ||
         (GetDlgItem(dialog, IDRETRY) != nullptr && GetDlgItem(dialog, IDCANCEL) != nullptr);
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

// The visible static texts of the wizard's current page, in window order, on one line.
std::wstring page_text(HWND wizard) {
  std::wstring text;
  EnumChildWindows(
      wizard,
      [](HWND child, LPARAM context) -> BOOL {
        auto* text = reinterpret_cast<std::wstring*>(context);
        if (IsWindowVisible(child) && class_of(child) == L"Static") {
          const std::wstring line = text_of(child);
          if (!line.empty())
            *text += (text->empty() ? L"" : L" | ") + line;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// Waits, when asked to, for the one who takes the screenshots.
class Pauses {
 public:
  Pauses() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"VEXO_DRIVER_PAUSE_DIR", folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      folder_ = folder;
  }
  void step() {
    if (folder_.empty())
      return;
    const std::wstring name = folder_ + L"\\" + std::to_wstring(++steps_);
    HANDLE ready = CreateFileW((name + L".ready").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
      CloseHandle(ready);
    for (DWORD waited = 0; waited < 30'000; waited += kStepMs) {
      if (GetFileAttributesW((name + L".go").c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
      Sleep(kStepMs);
    }
  }

 private:
  std::wstring folder_;
  int steps_ = 0;
};

int answer_to(HWND question, const std::wstring& answer) {
  const bool retry_or_cancel = GetDlgItem(question, IDRETRY) != nullptr;
  if (answer == L"yes")
    return retry_or_cancel ? IDRETRY : IDYES;
  return retry_or_cancel ? IDCANCEL : IDNO;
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

  Pauses pauses;
  bool ok = true;
  int questions = 0;
  std::wstring pressed_page;
  std::wstring settling_page;
  int settled_steps = 0;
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
      pauses.step();
      PostMessageW(dialog, WM_COMMAND, answer_to(dialog, answer), 0);
      // Let the box go before looking again, so one question is not counted twice.
      for (int i = 0; i < 50 && IsWindow(dialog) && IsWindowVisible(dialog); ++i)
        Sleep(kStepMs);
    }
    if (wizard == nullptr || !next_enabled(wizard))
      continue;
    // A page is pressed once: the next one has other texts (or is the same page, still going).
    const std::wstring page = page_text(wizard);
    if (page == pressed_page)
      continue;
    if (page != settling_page) {
      settling_page = page;
      settled_steps = 0;
      continue;
    }
    if (++settled_steps < kSettledSteps)
      continue;
    print(L"page: " + page);
    if (HWND run = run_check_box(wizard); run != nullptr) {
      print(L"run offered: " + text_of(run));
      SendMessageW(run, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    pauses.step();
    pressed_page = page;
    PostMessageW(wizard, WM_COMMAND, IDOK, 0);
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
  if (answer != L"none" && questions != 1) {
    std::fprintf(stderr, "%d questions, expected one\n", questions);
    ok = false;
  }
  return ok ? 0 : 1;
}
