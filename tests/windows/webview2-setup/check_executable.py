#!/usr/bin/python3
"""tests/windows/webview2-setup/check_executable.py EXE

What webview2-setup.exe promises about itself, read as Windows reads it (Debian's python3-pefile;
nothing is run): a 64-bit console program (its lines go to standard output), ASLR, high-entropy
ASLR and DEP on, imports from these Windows DLLs only (no MinGW or Visual C++ runtime DLL travels
with it), and a manifest that asks for no elevation. Prints what differs and exits 1, or exits 0.
"""
import sys

import pefile

ALLOWED_DLLS = {"advapi32.dll", "crypt32.dll", "kernel32.dll", "msvcrt.dll", "winhttp.dll", "wintrust.dll"}
IMAGE_FILE_MACHINE_AMD64 = 0x8664
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
SECURITY_FLAGS = {"ASLR": 0x0040, "high-entropy ASLR": 0x0020, "DEP": 0x0100}
RT_MANIFEST = 24


def manifest_of(pe):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return ""
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                return pe.get_data(data.OffsetToData, data.Size).decode("utf-8")
    return ""


def main():
    pe = pefile.PE(sys.argv[1])
    faults = []
    if pe.FILE_HEADER.Machine != IMAGE_FILE_MACHINE_AMD64:
        faults.append("not a 64-bit program")
    if pe.OPTIONAL_HEADER.Subsystem != IMAGE_SUBSYSTEM_WINDOWS_CUI:
        faults.append(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not the console")
    for name, flag in SECURITY_FLAGS.items():
        if not pe.OPTIONAL_HEADER.DllCharacteristics & flag:
            faults.append(f"{name} off")
    imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if imported - ALLOWED_DLLS:
        faults.append("imports " + ", ".join(sorted(imported - ALLOWED_DLLS)))
    manifest = manifest_of(pe)
    if 'level="asInvoker"' not in manifest:
        faults.append("no manifest asking for asInvoker")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
