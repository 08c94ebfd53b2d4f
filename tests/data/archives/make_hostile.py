#!/usr/bin/env python3
"""Crafted uploads for the end-to-end tests, made at test time (they are large, or hold a path
of the machine the tests run on, so none is kept in the repository).

make_hostile.py KIND FILE [ARG]
  large-folder FILE         ARJ: a folder member FILE_ID.DIZ holding 24 stored files of
                            3 MiB each (72 MiB in all) and a DESC.SDI at the top
  many-folders FILE [N]     ARJ: a folder member FILE_ID.DIZ holding N folders (100,000)
  unicode-case FILE         ARJ: members named file_\u0131d.diz (dotless i) and
                            DE\u017fC.\u017fDI (long s), 2 MiB each, that only Unicode
                            case folding takes for FILE_ID.DIZ and DESC.SDI
  polyglot FILE TARGET      TAR whose first bytes are 60 EA (what identification takes for
                            ARJ), holding FILE_ID.DIZ as a hard link to TARGET
ARJ members are stored (method 0), written with the header layout of ARJ 2.x.
"""
import io
import struct
import sys
import tarfile
import zlib

DOS_TIME = (15 << 25) | (3 << 21) | (14 << 16) | (12 << 11)  # 14 March 1995, 12:00


def arj_header(first_part, name, comment=b""):
    basic = first_part + name + b"\0" + comment + b"\0"
    crc = zlib.crc32(basic) & 0xFFFFFFFF
    return b"\x60\xEA" + struct.pack("<H", len(basic)) + basic + struct.pack("<IH", crc, 0)


def arj_main(name):
    first = struct.pack("<BBBBBBBBIIIIHHBB", 30, 11, 1, 2, 0x10, 0, 2, 0, DOS_TIME, DOS_TIME,
                        0, 0, 0, 0, 0, 0)
    return arj_header(first, name)


def arj_member(name, data=b"", folder=False):
    crc = zlib.crc32(data) & 0xFFFFFFFF
    mode = 0o40755 if folder else 0o100644
    first = struct.pack("<BBBBBBBBIIIIHHBB", 30, 11, 1, 2, 0x10, 0, 3 if folder else 0, 0,
                        DOS_TIME, len(data), len(data), crc, 0, mode & 0xFFFF, 0, 0)
    return arj_header(first, name) + data


def arj_end():
    return b"\x60\xEA\x00\x00"


def write_arj(path, members):
    with open(path, "wb") as out:
        out.write(arj_main(b"CRAFTED.ARJ"))
        for member in members:
            out.write(arj_member(*member))
        out.write(arj_end())


def large_folder(path):
    block = b"\0" * (3 * 1024 * 1024)
    members = [(b"FILE_ID.DIZ", b"", True)]
    members += [(b"FILE_ID.DIZ/F%02d.BIN" % n, block) for n in range(24)]
    members.append((b"DESC.SDI", b"Not this one\r\n"))
    write_arj(path, members)


def many_folders(path, count):
    members = [(b"FILE_ID.DIZ", b"", True)]
    members += [(b"FILE_ID.DIZ/D%06d" % n, b"", True) for n in range(count)]
    write_arj(path, members)


def unicode_case(path):
    body = b"x" * (2 * 1024 * 1024)
    write_arj(path, [("file_\u0131d.diz".encode("utf-8"), body),
                     ("DE\u017fC.\u017fDI".encode("utf-8"), body)])


def polyglot(path, target):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT,
                      encoding="latin-1") as tar:
        first = tarfile.TarInfo("\x60\xeaREADME.TXT")
        data = b"Looks like ARJ to a signature table.\r\n"
        first.size = len(data)
        first.mtime = 795182400
        tar.addfile(first, io.BytesIO(data))
        link = tarfile.TarInfo("FILE_ID.DIZ")
        link.type = tarfile.LNKTYPE
        link.linkname = target
        link.mtime = 795182400
        tar.addfile(link)
    with open(path, "wb") as out:
        out.write(buffer.getvalue())


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "large-folder":
        large_folder(path)
    elif kind == "many-folders":
        many_folders(path, int(sys.argv[3]) if len(sys.argv) > 3 else 100000)
    elif kind == "unicode-case":
        unicode_case(path)
    elif kind == "polyglot":
        polyglot(path, sys.argv[3])
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
