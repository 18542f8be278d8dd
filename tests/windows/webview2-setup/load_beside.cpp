// load-beside.exe NAME: loads the DLL NAME by Windows' default search, which looks in the
// program's own folder first; exits 0 when it loaded. The check that a planted DLL would be
// found there by a program that does not limit its search.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return 2;
  }
  return LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
