#!/usr/bin/env python3
"""Checks that the program's folders form layers: a folder includes only folders below it.

The order, from the top down, is the one in LAYERS; a folder may include itself and any
folder listed after it, never one listed before it. Run from anywhere; exits 1 and names
every include that breaks the order.
"""
import pathlib
import re
import sys

LAYERS = ["app", "config", "listing", "archive", "image", "runtime", "dos", "base"]
# Domain folders on one floor do not know each other, except where the listing, which
# writes each file's entry, asks the archive and image folders for its description.
SAME_FLOOR = {"archive": {"image"}, "image": {"archive"}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    rank = {name: i for i, name in enumerate(LAYERS)}
    for folder in LAYERS:
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cc"):
                continue
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                used = match.group(1)
                if used not in rank:
                    faults.append(f"{source.relative_to(root)}:{number}: unknown folder {used}/")
                elif used in SAME_FLOOR.get(folder, set()) or rank[used] < rank[folder]:
                    faults.append(f"{source.relative_to(root)}:{number}: {folder}/ includes "
                                  f"{used}/, which lies above it or beside it")
    unknown = [p.name for p in root.iterdir()
               if p.is_dir() and any(p.glob("*.cc")) and p.name not in LAYERS]
    for name in unknown:
        faults.append(f"{name}/: a folder of program sources missing from the layers")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
