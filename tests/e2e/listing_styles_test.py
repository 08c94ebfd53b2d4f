#!/usr/bin/env python3
"""Listing styles, end to end and as today's BBS importers read them.

Builds a small file area (ZIP archives whose FILE_ID.DIZ has several lines, one line with
a '|' in its text and one
that starts with one, lower-case, mixed-case and long names, a file dated 2005, a file without
a description), runs the built tenvo over it once per listing style, and checks:

- the listing's bytes, exactly, for every style; the classic one is what a tenvo.cfg
  without style lines gives, header lines and all;
- with the importer models' check.py, that each importer, with the style and setting that
  the README's import guide recommends for it, reads every entry right, and that what the
  guide says does not come through is what check.py finds.

usage: listing_styles_test.py --tenvo PROGRAM --config SHIPPED_CFG --importers DIR
       [--report]   (prints check.py's own figures for the classic and recommended styles)

The importer models live outside the source tree, in ../shared/importers; without check.py
the test fails, naming the folder where it looked.
"""

import argparse
import json
import os
import shutil
import shlex
import subprocess
import sys
import tempfile
import time
import zipfile

HEADER = ("Filename       Size      Date    Description of File Contents\r\n"
          "============ ========  ========  =============================================\r\n")

# name on disk, description file name inside the archive (None: a plain file), its lines,
# and the file's date.
AREA = [
    ("toolkit.zip", "FILE_ID.DIZ",
     ["Sysop Toolkit 2.1 - door and menu helpers", "for every BBS package.",
      "Shareware, register for $10."], (1995, 3, 14)),
    ("DoorKit.Zip", "file_id.diz",
     ["DOORKIT 1.3 - door programming kit", "Menus | doors | bulletins"], (1994, 11, 2)),
    ("qwk_offline_reader.zip", "FILE_ID.DIZ", ["QWK offline mail reader for DOS"], (1996, 6, 21)),
    ("ANSIDRAW.ZIP", "FILE_ID.DIZ", ["ANSI editor", "draws and animates ANSI screens"],
     (1997, 1, 5)),
    ("news2005.zip", "FILE_ID.DIZ", ["BBS news of the year 2005", "all twelve issues"],
     (2005, 8, 1)),
    ("pipes.zip", "FILE_ID.DIZ", ["PIPES 2.0 - menu bar kit", "| menu | files | doors |"],
     (1998, 4, 30)),
    ("new game.zip", "FILE_ID.DIZ", ["A game with a blank in its name"], (1999, 12, 31)),
    ("readme.txt", None, None, (1995, 3, 14)),
]
LONG_NAME = "qwk_offline_reader.zip"
DATED_2005 = "news2005.zip"
BLANK_NAME = "new game.zip"
ALL = "every entry"

# The style lines of each listing style the guide names.
STYLES = {
    "classic": "",
    "bar-noheader": "ListContinuation=bar\r\nListHeader=no\r\n",
    "host-noheader": "ListNames=host\r\nListHeader=no\r\n",
    "indent34-host": "ListContinuation=indent34\r\nListNames=host\r\n",
    "bar-host-noheader": "ListContinuation=bar\r\nListNames=host\r\nListHeader=no\r\n",
}

# The import guide: per importer, the check.py option set and the style recommended for it,
# and the entries that still do not come through right, by name, with what happens to them.
# Every other entry must be read right.
WWIV_LOST = {BLANK_NAME: "lost", "ANSIDRAW.ZIP": "lost", "DoorKit.Zip": "lost"}
MAXIMUS_OFFLINE = {name: "offline" for name in
                   ("toolkit.zip", "DoorKit.Zip", DATED_2005, "pipes.zip", "readme.txt")}
GUIDE = [
    ("enigma", "indent34-host", {BLANK_NAME: "lost", DATED_2005: "lost", LONG_NAME: "lost"}),
    ("synchronet", "bar-noheader", {BLANK_NAME: "lost", "pipes.zip": "garbled"}),
    ("synchronet_addfiles_c --desc-off 33", "host-noheader",
     {BLANK_NAME: "lost", LONG_NAME: "garbled"}),
    ("mystic --desc-start 34", "bar-noheader",
     {BLANK_NAME: "name misread", ALL: "size/date in description", "toolkit.zip": "cut"}),
    ("wwiv --platform windows", "bar-noheader", dict(WWIV_LOST, **{LONG_NAME: "stored name cut"})),
    ("wwiv", "bar-noheader", dict(WWIV_LOST, **{ALL: "CR kept"})),
    ("maximus_fb --datelist", "bar-noheader",
     dict(MAXIMUS_OFFLINE, **{BLANK_NAME: "name misread", LONG_NAME: "stored name cut"})),
    # What the guide says of the settings it advises against.
    ("synchronet --desc-off 33", "bar-noheader",
     {BLANK_NAME: "lost", "pipes.zip": "garbled", LONG_NAME: "garbled"}),
    ("synchronet_addfiles_c", "host-noheader",
     {BLANK_NAME: "lost", ALL: "size/date in description"}),
    ("mystic", "bar-noheader", {BLANK_NAME: "name misread", ALL: "garbled",
                                "readme.txt": "size/date in description",
                                LONG_NAME: "size/date in description"}),
    # One listing for five of the six.
    ("synchronet", "bar-host-noheader", {BLANK_NAME: "lost", "pipes.zip": "garbled"}),
    ("synchronet_addfiles_c --desc-off 33", "bar-host-noheader",
     {BLANK_NAME: "lost", LONG_NAME: "garbled"}),
    ("mystic --desc-start 34", "bar-host-noheader",
     {BLANK_NAME: "name misread", ALL: "size/date in description", "toolkit.zip": "cut"}),
    ("wwiv --platform windows", "bar-host-noheader",
     dict(WWIV_LOST, **{LONG_NAME: "stored name cut"})),
    ("maximus_fb --datelist", "bar-host-noheader",
     dict(MAXIMUS_OFFLINE, **{BLANK_NAME: "name misread", LONG_NAME: "stored name cut"})),
]

# The rows of the README's import table: the package's default option set, the option set
# recommended, and the style recommended.
README_ROWS = [
    ("ENiGMA", "enigma", "enigma", "indent34-host"),
    ("Synchronet 3.19+", "synchronet", "synchronet", "bar-noheader"),
    ("Synchronet `ADDFILES`", "synchronet_addfiles_c", "synchronet_addfiles_c --desc-off 33",
     "host-noheader"),
    ("Mystic", "mystic", "mystic --desc-start 34", "bar-noheader"),
    ("WWIV", "wwiv", "wwiv --platform windows", "bar-noheader"),
    ("Maximus", "maximus_fb", "maximus_fb --datelist", "bar-noheader"),
]

RIGHT = ("right", "right (spacing or line breaks differ)", "placeholder dropped (intended)")
PLACEHOLDER = ["No description available."]


def set_date(path, ymd):
    stamp = time.mktime((ymd[0], ymd[1], ymd[2], 12, 0, 0, 0, 0, -1))
    os.utime(path, (stamp, stamp))


def make_area(area):
    os.makedirs(area)
    for name, member, lines, ymd in AREA:
        path = os.path.join(area, name)
        if member is None:
            with open(path, "wb") as f:
                f.write(b"Nothing to see here.\r\n")
        else:
            with zipfile.ZipFile(path, "w") as z:
                stamp = (1995, 3, 14, 10, 0, 0)
                z.writestr(zipfile.ZipInfo(member, stamp),
                           "".join(l + "\r\n" for l in lines).encode("latin-1"))
                z.writestr(zipfile.ZipInfo("READ.ME", stamp), b"Read me.\r\n")
        set_date(path, ymd)


def expected_listing(area, style):
    """The listing's bytes, and its true entries in check.py's --truth form."""
    cont = {"classic": " " * 33, "bar": " " * 31 + "| ", "indent34": " " * 34}
    lines = [] if "noheader" in style else HEADER.split("\r\n")[:2]
    kinds = ["header"] * len(lines)
    entries = []
    by_name = {a[0]: a for a in AREA}
    for name in os.listdir(area):  # the order in which the directory holds them
        _, member, desc, _ = by_name[name]
        desc = desc or ["No description available."]
        st = os.stat(os.path.join(area, name))
        shown = name if "host" in style else name.upper()
        date = time.strftime("%m-%d-%y", time.localtime(st.st_mtime))
        lines.append(shown.ljust(12) + str(st.st_size).rjust(9) + "  " + date + "  " + desc[0])
        kinds.append("entry")
        entry = {"line": len(lines), "name": shown, "size": str(st.st_size), "date": date,
                 "lines": list(desc), "line_nos": [len(lines)], "shifted": len(shown) > 12}
        indent = next((v for k, v in cont.items() if k in style), cont["classic"])
        for text in desc[1:]:
            lines.append(indent + text)
            kinds.append("continuation")
            entry["line_nos"].append(len(lines))
        entries.append(entry)
    data = "".join(l + "\r\n" for l in lines).encode("latin-1")
    return data, {"lines": lines, "kinds": kinds, "entries": entries}


def run_tenvo(tenvo, config, style_lines, area, root, style):
    """Runs a copy of the program, with the shipped configuration and the style lines."""
    bin_dir = os.path.join(root, "bin-" + style)
    work = os.path.join(root, "work-" + style)
    os.makedirs(bin_dir)
    os.makedirs(work)
    program = os.path.join(bin_dir, "tenvo")
    shutil.copy(tenvo, program)
    with open(config, "rb") as f:
        shipped = f.read()
    with open(os.path.join(bin_dir, "tenvo.cfg"), "wb") as f:
        f.write(shipped + style_lines.encode("ascii"))
    # In a cross build TENVO_EMULATOR holds the command words of the target's emulator. The
    # console does not depend on the locale of whoever runs the tests.
    emulator = shlex.split(os.environ.get("TENVO_EMULATOR", ""))
    done = subprocess.run(emulator + [program, area, "files.bbs"], cwd=work, capture_output=True,
                          timeout=60, env=dict(os.environ, LC_ALL="C"))
    with open(os.path.join(work, "files.bbs"), "rb") as f:
        return done.returncode, f.read(), os.path.join(work, "files.bbs")


def check(importers, listing, truth, area, root, style, text=False):
    truth_path = os.path.join(root, style + ".truth.json")
    with open(truth_path, "w") as f:
        json.dump(truth, f)
    cmd = [sys.executable, os.path.join(importers, "check.py"), listing, "--truth", truth_path,
           "--area", area]
    out = subprocess.run(cmd + ([] if text else ["--json"]), capture_output=True, check=True,
                         timeout=120).stdout
    return out.decode("latin-1") if text else json.loads(out)


def classes(label, truth, importers, listing, area):
    """check.py's class for every true entry, by name, for one importer option set, and the
    lines that are no entry but were stored as files.

    check.py counts the classes; this runs the same model and the same classify() to tell
    which entry is in which class. Two findings that check.py only shows as a model's flags
    get classes of their own: a name stored cut (WWIV's 8.3, Maximus' 12 characters) and a
    file marked offline (Maximus).
    """
    name, *opts = label.split()
    cmd = [sys.executable, os.path.join(importers, name + ".py"), listing] + opts + ["--area", area]
    got = json.loads(subprocess.run(cmd, capture_output=True, check=True, timeout=60).stdout)
    if importers not in sys.path:
        sys.path.insert(0, importers)
    from check import classify  # noqa: E402  (the very rule check.py counts by)
    by_line = {}
    for e in got["entries"]:
        by_line.setdefault(e["line"], e)
    result = {}
    for t in truth["entries"]:
        ie = by_line.get(t["line"])
        cat, _ = classify(t, ie)
        if cat == "lost" and t["lines"] == PLACEHOLDER and any(
                r["line"] == t["line"] and r["reason"] == "ignored description"
                for r in got["rejected"]):
            cat = "placeholder dropped (intended)"
        if cat in RIGHT and ie is not None:
            stored = ie.get("stored_name", ie["name"]).replace(" ", "")
            if stored.upper() != t["name"].upper():
                cat = "stored name cut"
            elif any(f.startswith("offline") for f in ie.get("flags", [])):
                cat = "offline"
        result[t["name"]] = cat
    stored_lines = [e["line"] for e in got["entries"]
                    if truth["kinds"][e["line"] - 1] != "entry"]
    return result, stored_lines


def figures(printed, label):
    """check.py's counts for one option set, as the README's table shows them."""
    lines = printed.splitlines()
    at = next(i for i, l in enumerate(lines) if l[2:].split("  ")[0] == label)
    counts = lines[at][2 + 36 + 1:].strip()
    stored = lines[at + 1].split("header/separator lines stored as files: ")[1].split(";")[0]
    return counts + ("" if stored == "none" else "; stored as files: " + stored)


def readme_failures(readme, printed):
    """The README's import table against what check.py printed here."""
    with open(readme, encoding="utf-8") as f:
        rows = [[c.strip() for c in l.strip().strip("|").split("|")] for l in f
                if l.startswith("| ")]
    failures = []
    for package, default, recommended, style in README_ROWS:
        row = next((r for r in rows if r[0].startswith(package)), None)
        if row is None:
            failures.append("README: no row for %s in the import table" % package)
            continue
        lines = {x.strip(" `") for x in row[2].split(",")}
        if lines != set(STYLES[style].split("\r\n")) - {""}:
            failures.append("README: %s's lines are %s, the test checks %r" % (
                package, row[2], STYLES[style]))
        want = [figures(printed["classic"], default), figures(printed["classic"], recommended),
                figures(printed[style], recommended)]
        for cell, figure in zip(row[3:6], want):
            if cell != figure:
                failures.append("README: %s shows %r where check.py printed %r" % (
                    package, cell, figure))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tenvo", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--importers", required=True)
    ap.add_argument("--readme", help="README.md whose import table must show these figures")
    ap.add_argument("--report", action="store_true")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.importers, "check.py")):
        print("FAIL: no importer models at %s (check.py is not there)" % a.importers)
        return 1

    failures = []
    root = tempfile.mkdtemp(prefix="tenvo-styles-")
    try:
        area = os.path.join(root, "area")
        make_area(area)
        listings = {}
        for style, style_lines in STYLES.items():
            code, data, path = run_tenvo(a.tenvo, a.config, style_lines, area, root, style)
            want, truth = expected_listing(area, style)
            if code != 0:
                failures.append("%s: exit code %d" % (style, code))
            if data != want:
                failures.append("%s: listing differs\n  got  %r\n  want %r" % (style, data, want))
            listings[style] = (path, truth)

        printed = {}
        if a.report or a.readme:
            for style in listings:
                path, truth = listings[style]
                printed[style] = check(a.importers, path, truth, area, root, style, text=True)
        if a.report:
            # check.py's own lines, for every style and then for the classic listing and the
            # recommended style of each importer side by side.
            for style in listings:
                print("== style %s\n%s" % (style, printed[style]))
            print("== before and after")
            for label, style, _ in GUIDE:
                for shown in ("classic", style):
                    lines = printed[shown].splitlines()
                    at = next(i for i, l in enumerate(lines) if l[2:].split("  ")[0] == label)
                    print("%-18s %s\n%-18s %s" % (shown, lines[at], "", lines[at + 1]))
                print()
        if a.readme:
            failures += readme_failures(a.readme, printed)

        for label, style, still_wrong in GUIDE:
            path, truth = listings[style]
            got, stored_lines = classes(label, truth, a.importers, path, area)
            if stored_lines:
                failures.append("%s with %s stores lines %s as files" % (
                    label, style, stored_lines))
            for t in truth["entries"]:
                want = next((v for k, v in still_wrong.items() if k.upper() == t["name"].upper()),
                            None)
                if want is None:
                    want = still_wrong.get(ALL)
                if got[t["name"]] not in ((want,) if want else RIGHT):
                    failures.append("%s with %s: %s is %s, the guide says %s" % (
                        label, style, t["name"], got[t["name"]], want or "right"))
    finally:
        shutil.rmtree(root)
    for f in failures:
        print("FAIL: " + f)
    print("%s: %d failures" % (os.path.basename(sys.argv[0]), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
