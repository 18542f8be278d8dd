"""read_shortcut.py FILE.lnk

Prints what a Windows shortcut holds, one "name<TAB>value" line each: target (the local path of
its link information), working_dir, icon, and app_id, the System.AppUserModel.ID of its property
store ("-" when the shortcut has no property store at all, "" when it has one without the ID).
Reads the binary format (shell link header, ID list, link information, strings, extra data
blocks with the serialized property store) itself, so that it needs nothing of Windows.
"""
import struct
import sys
import uuid

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
PROPERTY_STORE_BLOCK = 0xA0000009
SERIALIZED_STORAGE_VERSION = 0x53505331  # "1SPS"
APP_USER_MODEL = uuid.UUID("9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3")
APP_USER_MODEL_ID = 5
VT_LPWSTR = 0x1F


def c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("latin-1")


def link_target(info):
    header_size, flags = struct.unpack_from("<II", info, 4)
    if not flags & 0x1:  # VolumeIDAndLocalBasePath
        return ""
    base, suffix = struct.unpack_from("<I", info, 16)[0], struct.unpack_from("<I", info, 24)[0]
    if header_size >= 0x24:
        base_w, suffix_w = struct.unpack_from("<II", info, 28)
        return c_string(info, base_w, True) + c_string(info, suffix_w, True)
    return c_string(info, base, False) + c_string(info, suffix, False)


def app_id(block):
    """System.AppUserModel.ID from a serialized property store, or ""."""
    offset = 0
    while offset + 4 <= len(block):
        storage_size = struct.unpack_from("<I", block, offset)[0]
        if storage_size == 0:
            break
        version = struct.unpack_from("<I", block, offset + 4)[0]
        format_id = uuid.UUID(bytes_le=bytes(block[offset + 8:offset + 24]))
        if version == SERIALIZED_STORAGE_VERSION and format_id == APP_USER_MODEL:
            value = offset + 24
            while value < offset + storage_size:
                value_size, property_id = struct.unpack_from("<II", block, value)
                if value_size == 0:
                    break
                kind = struct.unpack_from("<H", block, value + 9)[0]
                if property_id == APP_USER_MODEL_ID and kind == VT_LPWSTR:
                    length = struct.unpack_from("<I", block, value + 13)[0]
                    text = block[value + 17:value + 17 + 2 * length].decode("utf-16-le")
                    return text.rstrip("\0")
                value += value_size
        offset += storage_size
    return ""


def main():
    data = open(sys.argv[1], "rb").read()
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = struct.unpack_from("<I", data, 0)[0]
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size = struct.unpack_from("<I", data, offset)[0]
        target = link_target(data[offset:offset + size])
        offset += size
    strings = {}
    wide = bool(flags & IS_UNICODE)
    for name, bit in (("name", HAS_NAME), ("relative_path", HAS_RELATIVE_PATH),
                      ("working_dir", HAS_WORKING_DIR), ("arguments", HAS_ARGUMENTS),
                      ("icon", HAS_ICON_LOCATION)):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if wide else 1
            raw = data[offset + 2:offset + 2 + count * width]
            # Some writers count the terminating NUL as well.
            strings[name] = raw.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
            offset += 2 + count * width
    identifier = "-"
    while offset + 8 <= len(data):
        size, signature = struct.unpack_from("<II", data, offset)
        if size < 8:
            break
        if signature == PROPERTY_STORE_BLOCK:
            identifier = app_id(data[offset + 8:offset + size])
        offset += size
    print(f"target\t{target}")
    print(f"working_dir\t{strings.get('working_dir', '')}")
    print(f"icon\t{strings.get('icon', '')}")
    print(f"app_id\t{identifier}")


if __name__ == "__main__":
    main()
