#!/usr/bin/env python3
"""UTF-8 names, listed as the host spells them and read back by the importer models.

Builds an area of a Linux board whose names are UTF-8 (`café.zip`, `MENÜ.ZIP`, `日本.zip`)
beside an ASCII one, lets the built tenvo write the listing in the style that the README's
import guide recommends for each package, once with ListNames=host and once with
ListNames=upper, and checks:

- the listing's bytes, exactly: with host each name is its UTF-8 bytes, with upper it is
  upper-cased (a to z only) in CP437, "_" for a character CP437 lacks;
- which files each importer model, looking them up in the real folder, finds: with host
  every file that the package can store at all; with upper no name beyond ASCII is found by
  a board that opens files by the listing's bytes, as the CP437 spelling is no name on a
  UTF-8 disk.

usage: utf8_names_test.py --tenvo PROGRAM --config SHIPPED_CFG
"""

import argparse
import os
import shutil
import sys
import tempfile

from importers import check
from linux_like_area import TODAY, make_area
from listing_styles_test import README_ROWS, STYLES, expected_listing, report, run_tenvo

AREA = [
    ("café.zip", "FILE_ID.DIZ", ["Menu cards for the corner cafe"], TODAY),
    ("MENÜ.ZIP", "FILE_ID.DIZ", ["Lightbar menu kit"], TODAY),
    ("plain.zip", "FILE_ID.DIZ", ["Plain ASCII name"], TODAY),
    ("日本.zip", "FILE_ID.DIZ", ["Kanji font for ANSI editors"], TODAY),
]
EVERY = {name for name, _, _, _ in AREA}

# What each package finds, with its recommended columns, under each ListNames.
FOUND = {
    # It decodes the listing from CP437 and compares the text with the names on disk as
    # Node decodes them from UTF-8: a UTF-8 name reads as other characters (`café` as
    # `caf├⌐`) and is never found, while a CP437 name in the disk's own letter case is.
    "enigma": {"host": {"plain.zip"}, "upper": {"MENÜ.ZIP"}},
    # Its file-line pattern takes letters, digits and `_-!#.` of ASCII alone: `café.zip`
    # reads as the name `caf`, a line that begins with `日` is no file line. Any letter case.
    "synchronet --desc-off 33": {"host": {"plain.zip"}, "upper": {"plain.zip"}},
    # A line whose first byte is 0x80 or above is no file line; the look-up is letter case
    # and all.
    "synchronet_addfiles_c": {"host": EVERY - {"日本.zip"}, "upper": set()},
    # Any letter case (A to Z), and it adds a file it cannot find with size 0.
    "mystic": {"host": EVERY, "upper": {"plain.zip"}},
    # A line whose first byte is 0x80 or above is skipped; the name is looked up in lower
    # case (a to z), so a name with capitals on disk is never found.
    "wwiv": {"host": {"café.zip", "plain.zip"}, "upper": {"plain.zip"}},
    "wwiv --platform windows": {"host": {"café.zip", "plain.zip"}, "upper": {"plain.zip"}},
    # A line whose first byte is 127 or above is a comment; the upper-cased name (A to Z) is
    # compared letter case and all, so only a name all in capitals on disk is online.
    "maximus_fb --datelist": {"host": {"MENÜ.ZIP"}, "upper": set()},
}
MISSING = ("no such file", "offline")


def with_names(style, names):
    """The style's lines with ListNames set (the later line of a key wins), and a style
    name that expected_listing() reads the names' form from."""
    base = style.replace("-host", "")
    return STYLES[style] + "ListNames=%s\r\n" % names, base + ("-host" if names == "host" else "")


def found(label, data, area, truth):
    """The names on disk of the entries that the model stored and found in the area."""
    by_line = {t["line"]: t["host_name"] for t in truth["entries"]}
    return {by_line[e["line"]] for e in check.run(label, data, area)["entries"]
            if e["line"] in by_line and not any(f.startswith(MISSING) for f in e["flags"])}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tenvo", required=True)
    ap.add_argument("--config", required=True)
    a = ap.parse_args()

    failures = []
    root = tempfile.mkdtemp(prefix="tenvo-utf8-")
    try:
        area = os.path.join(root, "area")
        make_area(area, AREA)
        listings = {}
        for _, label, style in README_ROWS:
            for names in ("host", "upper"):
                lines, shown_style = with_names(style, names)
                key = (style, names)
                if key not in listings:
                    code, err, data, _ = run_tenvo(a.tenvo, a.config, lines, area, root,
                                                   "%s-%s" % key)
                    want, truth = expected_listing(area, shown_style, AREA)
                    if code != 0 or err:
                        failures.append("%s %s: exit code %d, standard error %r" % (
                            style, names, code, err))
                    if data != want:
                        failures.append("%s %s: listing differs\n  got  %r\n  want %r" % (
                            style, names, data, want))
                    listings[key] = (data, truth)
                data, truth = listings[key]
                got = found(label, data, area, truth)
                want = FOUND[label][names]
                if got != want:
                    failures.append("%s with %s, ListNames=%s: finds %s, expected %s" % (
                        label, style, names, sorted(got), sorted(want)))
    finally:
        shutil.rmtree(root)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
