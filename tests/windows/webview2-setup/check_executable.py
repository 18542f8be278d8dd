#!/usr/bin/python3
"""tests/windows/webview2-setup/check_executable.py [--test-variant] EXE

What webview2-setup.exe promises about itself, read as Windows reads it (Debian's python3-pefile;
nothing is run): a 64-bit console program (its lines go to standard output), ASLR, high-entropy
ASLR and DEP on, a manifest that asks for no elevation, and DLLs from System32 only: it imports
only KnownDLLs (which Windows maps from System32 whatever the folder; no MinGW or Visual C++
runtime DLL travels with it), among them SetDefaultDllDirectories, and delay-loads the others,
whose names it carries. The release has no test-variant marker in its version resource (the
SpecialBuild flag and entry); with --test-variant the marker must be there. Prints what differs
and exits 1, or exits 0.
"""
import sys

import pefile

# KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs).
IMPORTED_DLLS = {"advapi32.dll", "kernel32.dll", "msvcrt.dll"}
# Not KnownDLLs: loaded on first use, after the search is limited to System32. The delay-import
# directory is left empty by GNU ld, so their names are looked for in the file itself.
DELAY_LOADED_DLLS = {"bcrypt.dll", "crypt32.dll", "version.dll", "winhttp.dll", "wintrust.dll"}
VS_FF_SPECIALBUILD = 0x20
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


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def marker_faults(pe, test_variant):
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        return ["no version resource"]
    flagged = bool(fixed[0].FileFlags & VS_FF_SPECIALBUILD)
    named = "SpecialBuild" in version_strings(pe)
    if test_variant and not (flagged and named):
        return ["the test variant lacks its marker (SpecialBuild flag and entry)"]
    if not test_variant and (flagged or named):
        return ["the test-variant marker is in the version resource"]
    return []


def main():
    arguments = sys.argv[1:]
    test_variant = arguments[:1] == ["--test-variant"]
    path = arguments[-1]
    pe = pefile.PE(path)
    faults = []
    if pe.FILE_HEADER.Machine != IMAGE_FILE_MACHINE_AMD64:
        faults.append("not a 64-bit program")
    if pe.OPTIONAL_HEADER.Subsystem != IMAGE_SUBSYSTEM_WINDOWS_CUI:
        faults.append(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not the console")
    for name, flag in SECURITY_FLAGS.items():
        if not pe.OPTIONAL_HEADER.DllCharacteristics & flag:
            faults.append(f"{name} off")
    imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if imported - IMPORTED_DLLS:
        faults.append("imports DLLs that are not KnownDLLs: " + ", ".join(sorted(imported - IMPORTED_DLLS)))
    functions = {i.name for e in pe.DIRECTORY_ENTRY_IMPORT for i in e.imports if i.name}
    if b"SetDefaultDllDirectories" not in functions:
        faults.append("does not import SetDefaultDllDirectories")
    content = open(path, "rb").read().lower()
    missing = [dll for dll in sorted(DELAY_LOADED_DLLS) if dll.encode() + b"\0" not in content]
    if missing:
        faults.append("no delay-load of " + ", ".join(missing))
    faults += marker_faults(pe, test_variant)
    manifest = manifest_of(pe)
    if 'level="asInvoker"' not in manifest:
        faults.append("no manifest asking for asInvoker")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
