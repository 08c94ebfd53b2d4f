#!/usr/bin/env python3
"""Makes a file area of small ZIP archives for the end-to-end tests, at test time.

make_area.py DIR PREFIX COUNT   writes DIR/PREFIXnnnn.ZIP for nnnn from 0001 to COUNT, each
holding a FILE_ID.DIZ of the one line "AREA PREFIX file nnnn", so that a listing shows which
archive each description came from.
"""
import os
import sys
import zipfile


def main():
    folder, prefix, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(folder, exist_ok=True)
    for n in range(1, count + 1):
        name = os.path.join(folder, "%s%04d.ZIP" % (prefix, n))
        with zipfile.ZipFile(name, "w") as archive:
            info = zipfile.ZipInfo("FILE_ID.DIZ", (1995, 3, 14, 12, 0, 0))
            archive.writestr(info, "AREA %s file %04d\r\n" % (prefix, n))
            archive.writestr(zipfile.ZipInfo("README.TXT", (1995, 3, 14, 12, 0, 0)), "x" * 40)
        os.utime(name, (795182400, 795182400))


if __name__ == "__main__":
    main()
