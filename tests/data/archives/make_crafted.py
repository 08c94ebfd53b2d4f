#!/usr/bin/env python3
"""Writes the archive fixtures that Debian has no archiver for: RAR archives (RAR 2.9 block
format, stored members) and LHA archives whose level-2 headers carry Unix permissions.
Run from anywhere; the archives land beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MTIME_DOS = 0x1E6E6000  # 14 March 1995 12:00:00 as a DOS date and time
MTIME_UNIX = 795182400  # 14 March 1995 12:00:00 UTC

DIZ = b"  Tenvo Test Archive 1.0\r\n\r\nShows a FILE_ID.DIZ.   \r\n"
SDI = b"Tenvo test archive, described by DESC.SDI\r\n"
MIXED = b"Stored in mixed case.\r\n"
README = b"Nothing to see here.\r\n"


def rar(name, members):
    """members: (path with "\\" separators, data or None for a folder)."""
    out = bytearray(b"Rar!\x1a\x07\x00")
    main = struct.pack("<BHHHI", 0x73, 0, 13, 0, 0)
    out += struct.pack("<H", zlib.crc32(main) & 0xFFFF) + main
    for path, data in members:
        encoded = path.encode()
        folder = data is None
        data = data or b""
        flags = 0x8000 | (0xE0 if folder else 0)
        head = struct.pack("<BHHIIBIIBBHI", 0x74, flags, 32 + len(encoded), len(data), len(data),
                           0, zlib.crc32(data) & 0xFFFFFFFF, MTIME_DOS, 20, 0x30, len(encoded),
                           0x10 if folder else 0x20) + encoded
        out += struct.pack("<H", zlib.crc32(head) & 0xFFFF) + head + data
    end = struct.pack("<BHH", 0x7B, 0x4000, 7)
    out += struct.pack("<H", zlib.crc32(end) & 0xFFFF) + end
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh(name, members):
    """members: (name, data, Unix mode); level-2 headers of a Unix system, stored (-lh0-)."""
    out = bytearray()
    for member, data, mode in members:
        extensions = [(0x01, member.encode()), (0x50, struct.pack("<H", mode))]
        sizes = [1 + len(body) + 2 for _, body in extensions]
        head = bytearray(b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), MTIME_UNIX, 0x20, 2)
                         + struct.pack("<H", crc16(data)) + b"U" + struct.pack("<H", sizes[0]))
        for i, (kind, body) in enumerate(extensions):
            following = sizes[i + 1] if i + 1 < len(sizes) else 0
            head += bytes([kind]) + body + struct.pack("<H", following)
        out += struct.pack("<H", len(head) + 2) + head + data
    out += b"\x00"
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


rar("diz.rar", [("FILE_ID.DIZ", DIZ), ("README.TXT", README)])
rar("sdi.rar", [("DESC.SDI", SDI), ("README.TXT", README)])
rar("both.rar", [("FILE_ID.DIZ", DIZ), ("DESC.SDI", SDI), ("README.TXT", README)])
rar("mixed.rar", [("File_id.diz", MIXED), ("README.TXT", README)])
rar("sub.rar", [("SUB", None), ("SUB\\FILE_ID.DIZ", DIZ), ("README.TXT", README)])
# Folders under both scratch names, one of them in lower case, with something inside.
rar("dirs.rar", [("FILE_ID.DIZ", None), ("FILE_ID.DIZ\\INNER.TXT", README),
                 ("desc.sdi", None), ("desc.sdi\\INNER.TXT", README)])
lzh("locked.lzh", [("FILE_ID.DIZ", DIZ, 0o100000), ("README.TXT", README, 0o100644)])
