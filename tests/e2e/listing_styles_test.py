#!/usr/bin/env python3
"""Listing styles, end to end and as today's BBS importers read them.

Builds a file area as a Linux board has it (ZIP archives under lower-case names, some of them
long, whose FILE_ID.DIZ is as uploads bring it, dated today and from 1980 to 2107, and a file
without a description), runs the built tenvo over it once per listing style, and checks:

- the listing's bytes, exactly, for every style; the classic one is what a tenvo.cfg
  without style lines gives, header lines and all;
- with the importer models of importers/ beside this script, that each importer, with the
  style and setting that the README's import guide recommends for it, reads every entry
  right, and that what the guide says does not come through is what the models make of it;
- with --readme, that the guide's figures are what importers/check.py counts.

usage: listing_styles_test.py --tenvo PROGRAM --config SHIPPED_CFG [--readme README.md]
       [--report]   (prints every model's figures for every style)
"""

import argparse
import os
import shutil
import shlex
import subprocess
import sys
import tempfile
import time

from importers import check
from linux_like_area import AREA, make_area

HEADER = ("Filename       Size      Date    Description of File Contents\r\n"
          "============ ========  ========  =============================================\r\n")

LONG_NAMES = [a[0] for a in AREA if len(a[0]) > 12]
ALL = "every entry"

# The style lines of each listing style that the guide names or measures.
STYLES = {
    "classic": "",
    # What the guide recommended before it was measured on this area.
    "indent34-host": "ListContinuation=indent34\r\nListNames=host\r\n",
    "bar-noheader": "ListContinuation=bar\r\nListHeader=no\r\n",
    "host-noheader": "ListNames=host\r\nListHeader=no\r\n",
    # What it recommends now.
    "downloads-bar-host-noheader":
        "ListColumns=downloads\r\nListContinuation=bar\r\nListNames=host\r\nListHeader=no\r\n",
    "downloads-bar-noheader":
        "ListColumns=downloads\r\nListContinuation=bar\r\nListHeader=no\r\n",
    "name-host-noheader": "ListColumns=name\r\nListNames=host\r\nListHeader=no\r\n",
    "name-noheader": "ListColumns=name\r\nListHeader=no\r\n",
    "bar-noheader-lf": "ListContinuation=bar\r\nListHeader=no\r\nListLineEnds=lf\r\n",
    # The header lines of the shorter columns, and LF line ends with the classic ones.
    "name-lf": "ListColumns=name\r\nListLineEnds=lf\r\n",
    "downloads-bar": "ListColumns=downloads\r\nListContinuation=bar\r\n",
}

# The import guide: per importer, the check.py option set and the style recommended for it,
# and the entries that still do not come through right, by name, with what happens to them.
# Every other entry must be read right.
MAXIMUS = dict({name: "offline" for name, _, _, _ in AREA},
               **{name: "stored name cut" for name in LONG_NAMES})
WWIV = {name: "stored name cut" for name in LONG_NAMES}
# Continuation lines whose own text begins with "|" after blanks (the art, the bar kit).
BAR_TEXTS = {"bytewav3.zip": "garbled", "pipes.zip": "garbled"}
# Descriptions whose first line begins with something other than a letter.
NOT_A_LETTER = {name: "garbled" for name, _, lines, _ in AREA
                if lines and not lines[0].lstrip()[:1].isalpha()}
# With desc-off 33, what a name longer than 12 characters pushes into the text: the two blanks
# after the date (classic columns) or after the count take up to two more.
TOO_LONG_CLASSIC = {name: "garbled" for name in LONG_NAMES if len(name) > 14}
TOO_LONG_CLASSIC["starfield-screen-saver-v2.zip"] = "size/date in description"
TOO_LONG_DOWNLOADS = {name: "garbled" for name in LONG_NAMES if len(name) > 28}
GUIDE = [
    ("enigma", "downloads-bar-host-noheader", {name: "lost" for name in LONG_NAMES}),
    ("synchronet --desc-off 33", "downloads-bar-noheader",
     dict(BAR_TEXTS, **TOO_LONG_DOWNLOADS)),
    ("synchronet_addfiles_c", "name-host-noheader",
     {"kraken4.zip": "cut", "hotweek.zip": "garbled"}),
    ("mystic", "name-noheader", {}),
    ("wwiv", "bar-noheader-lf", WWIV),
    ("wwiv --platform windows", "bar-noheader-lf", WWIV),
    ("maximus_fb --datelist", "bar-noheader", MAXIMUS),
    # What the guide says of Synchronet with the classic columns: desc-off 33 is right for
    # names of up to 12 characters only, and without it a first line loses what comes
    # before its first letter.
    ("synchronet --desc-off 33", "bar-noheader",
     dict(BAR_TEXTS, **TOO_LONG_CLASSIC)),
    ("synchronet", "bar-noheader", dict(BAR_TEXTS, **NOT_A_LETTER)),
    # And of WWIV on Linux with CR LF line ends.
    ("wwiv", "bar-noheader", {ALL: "CR kept"}),
    # One listing for four of the six.
    ("synchronet --desc-off 33", "downloads-bar-host-noheader",
     dict(BAR_TEXTS, **TOO_LONG_DOWNLOADS)),
    ("synchronet_addfiles_c --desc-off 33", "downloads-bar-host-noheader",
     dict(TOO_LONG_DOWNLOADS, **{"kraken4.zip": "cut", "hotweek.zip": "garbled"})),
    ("maximus_fb --datelist", "downloads-bar-host-noheader", MAXIMUS),
    ("maximus_fb", "downloads-bar-host-noheader", MAXIMUS),
]

# Figures the guide's text gives beside the table, each as importers/check.py counts it.
TEXT_FIGURES = [
    ("synchronet --desc-off 33", "bar-noheader"),
    ("synchronet", "bar-noheader"),
    ("mystic --desc-start 34", "bar-noheader"),
    ("synchronet_addfiles_c --desc-off 33", "downloads-bar-host-noheader"),
]

# The rows of the README's import table: the option set and the style recommended.
README_ROWS = [
    ("ENiGMA", "enigma", "downloads-bar-host-noheader"),
    ("Synchronet 3.19+", "synchronet --desc-off 33", "downloads-bar-noheader"),
    ("Synchronet `ADDFILES`", "synchronet_addfiles_c", "name-host-noheader"),
    ("Mystic", "mystic", "name-noheader"),
    ("WWIV 5 on Linux", "wwiv", "bar-noheader-lf"),
    ("WWIV 5 on Windows", "wwiv --platform windows", "bar-noheader-lf"),
    ("Maximus", "maximus_fb --datelist", "bar-noheader"),
]

# For --report: what the guide recommended before it was measured on this area, and now.
BEFORE_AND_AFTER = [
    (("enigma", "indent34-host"), README_ROWS[0][1:]),
    (("synchronet", "bar-noheader"), README_ROWS[1][1:]),
    (("synchronet_addfiles_c --desc-off 33", "host-noheader"), README_ROWS[2][1:]),
    (("mystic --desc-start 34", "bar-noheader"), README_ROWS[3][1:]),
    (("wwiv", "bar-noheader"), README_ROWS[4][1:]),
    (("wwiv --platform windows", "bar-noheader"), README_ROWS[5][1:]),
    (("maximus_fb --datelist", "bar-noheader"), README_ROWS[6][1:]),
]

RIGHT = ("right", "right (spacing or line breaks differ)", "placeholder dropped (intended)")
PLACEHOLDER = ["No description available."]


def listed_name(name, style):
    """The name as the listing shows it, as characters (for its width), and its bytes as
    latin-1 characters, one a byte, as the importer models read the listing: the host's
    UTF-8 with ListNames=host, else upper-cased (a to z only) in CP437, "_" for a character
    it lacks. A blank is listed as "_", so that no name can forge a line."""
    if "host" in style:
        shown = name.replace(" ", "_")
        return shown, shown.encode("utf-8").decode("latin-1")
    shown = "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in name).replace(" ", "_")
    return shown, "".join(cp437_byte(c) for c in shown)


def cp437_byte(c):
    try:
        return c.encode("cp437").decode("latin-1")
    except UnicodeEncodeError:
        return "_"


def expected_listing(area, style, table=AREA):
    """The listing's bytes, and its true entries as importers/check.py takes them."""
    # The column the text starts in, what stands before the text on the entry's line, and
    # the header, by the columns.
    if "name" in style.split("-"):
        text_column = 14
        header = ["Filename".ljust(13) + "Description of File Contents",
                  "============ " + "=" * 45]
    elif "downloads" in style:
        text_column = 34
        header = ["Filename".ljust(33) + "Description of File Contents",
                  "============".ljust(33) + "=" * 45]
    else:
        text_column = 34
        header = HEADER.split("\r\n")[:2]
    cont = {"classic": " " * (text_column - 1), "bar": " " * (text_column - 3) + "| ",
            "indent34": " " * 34}
    indent = next((v for k, v in cont.items() if k in style), cont["classic"])
    lines = [] if "noheader" in style else header
    kinds = ["header"] * len(lines)
    entries = []
    by_name = {a[0]: a for a in table}
    # In the order of the names as the listing shows them, then by bytes, whatever the
    # directory's own order.
    for name in sorted(os.listdir(area),
                       key=lambda n: (n.upper().replace(" ", "_").encode(), n.encode())):
        _, member, desc, _ = by_name[name]
        desc = desc or PLACEHOLDER
        st = os.stat(os.path.join(area, name))
        listed, shown = listed_name(name, style)
        date = time.strftime("%m-%d-%y", time.localtime(st.st_mtime))
        if text_column == 14:
            before = listed.ljust(12) + " "
        elif "downloads" in style:
            before = listed.ljust(12) + "  [0]"
            before = before.ljust(33) if len(before) <= 31 else before + "  "
        else:
            before = listed.ljust(12) + str(st.st_size).rjust(9) + "  " + date + "  "
        # The columns count characters; the line holds the name's bytes.
        lines.append(shown + before[len(listed):] + desc[0])
        kinds.append("entry")
        entry = {"line": len(lines), "name": shown, "size": str(st.st_size), "date": date,
                 "lines": list(desc), "line_nos": [len(lines)], "shifted": len(listed) > 12,
                 "host_name": name}
        for text in desc[1:]:
            lines.append(indent + text)
            kinds.append("continuation")
            entry["line_nos"].append(len(lines))
        entries.append(entry)
    end = "\n" if "lf" in style.split("-") else "\r\n"
    data = "".join(l + end for l in lines).encode("latin-1")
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
        return done.returncode, done.stderr, f.read(), os.path.join(work, "files.bbs")


class Listings:
    """Each style's listing, its true entries, and the models' figures for it, each counted
    once."""

    def __init__(self, area):
        self.area = area
        self.listings = {}
        self.counted = {}

    def add(self, style, path, truth):
        with open(path, "rb") as f:
            self.listings[style] = (f.read(), truth)

    def figures(self, style, label):
        if (style, label) not in self.counted:
            data, truth = self.listings[style]
            self.counted[style, label] = check.figures(label, truth, data, self.area)
        return self.counted[style, label]

    def classes(self, style, label):
        """The model's class for every true entry, by name, and the lines that are no entry
        but were stored as files.

        Two findings that the counts only show as a model's flags or stored name get
        classes of their own: a name stored cut (WWIV's 8.3, Maximus' 12 characters) and a
        file marked offline (Maximus).
        """
        data, truth = self.listings[style]
        by_line, others, stored = check.entry_classes(label, truth, data, self.area)
        result = {}
        for t in truth["entries"]:
            cat = by_line[t["line"]]
            e = stored.get(t["line"])
            if cat in RIGHT and e is not None:
                if e["stored_name"].replace(" ", "").upper() != t["name"].upper():
                    cat = "stored name cut"
                elif any(f.startswith("offline") for f in e["flags"]):
                    cat = "offline"
            result[t["name"]] = cat
        stored_lines = [line for line in stored
                        if line > len(truth["kinds"]) or truth["kinds"][line - 1] != "entry"]
        return result, stored_lines


def readme_failures(readme, listings):
    """The README's import table against what the models count here."""
    with open(readme, encoding="utf-8") as f:
        rows = [[c.strip() for c in l.strip().strip("|").split("|")] for l in f
                if l.startswith("| ")]
    with open(os.path.join(os.path.dirname(readme), "docs", "tenvo.1"), encoding="utf-8") as f:
        manual = f.read().splitlines()
    failures = []
    for package, recommended, style in README_ROWS:
        row = next((r for r in rows if r[0].startswith(package)), None)
        if row is None:
            failures.append("README: no row for %s in the import table" % package)
            continue
        lines = {x.strip(" `") for x in row[2].split(",")}
        if lines != set(STYLES[style].split("\r\n")) - {""}:
            failures.append("README: %s's lines are %s, the test checks %r" % (
                package, row[2], STYLES[style]))
        figure = listings.figures(style, recommended)
        if row[3] != figure:
            failures.append("README: %s shows %r where the models count %r" % (
                package, row[3], figure))
        # The manual page gives the same figures, each on a line of its own text.
        if not any(l.split(": ")[-1].startswith(figure + ".") for l in manual):
            failures.append("docs/tenvo.1: no line gives %s's figures %r" % (package, figure))
    with open(readme, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    for label, style in TEXT_FIGURES:
        figure = listings.figures(style, label)
        if figure not in text:
            failures.append("README: the text does not give %s with %s as %r" % (
                label, style, figure))
    return failures


def report(failures):
    """Prints each failure and their count; the exit code, 1 when there is any."""
    for f in failures:
        print("FAIL: " + f)
    print("%s: %d failures" % (os.path.basename(sys.argv[0]), len(failures)))
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tenvo", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--readme", help="README.md whose import table must show these figures")
    ap.add_argument("--report", action="store_true")
    a = ap.parse_args()

    failures = []
    root = tempfile.mkdtemp(prefix="tenvo-styles-")
    try:
        area = os.path.join(root, "area")
        make_area(area)
        listings = Listings(area)
        for style, style_lines in STYLES.items():
            code, err, data, path = run_tenvo(a.tenvo, a.config, style_lines, area, root, style)
            want, truth = expected_listing(area, style)
            if code != 0:
                failures.append("%s: exit code %d" % (style, code))
            if err:
                failures.append("%s: standard error %r" % (style, err))
            if data != want:
                failures.append("%s: listing differs\n  got  %r\n  want %r" % (style, data, want))
            listings.add(style, path, truth)

        if a.report:
            # Every model's figures for every style, then the guide's pairs next to what it
            # recommended before it was measured here.
            for style in STYLES:
                print("== style %s" % style)
                for label in check.VARIANTS:
                    print("  %-36s %s" % (label, listings.figures(style, label)))
            print("== before and after")
            for (old_label, old_style), (label, style) in BEFORE_AND_AFTER:
                for shown, lab in ((old_style, old_label), (style, label)):
                    print("%-28s %-36s %s" % (shown, lab, listings.figures(shown, lab)))
                print()
            print("== the import table's figures")
            for package, label, style in README_ROWS:
                print("%s (%s, %s): %s" % (package, label, style,
                                           listings.figures(style, label)))
        if a.readme:
            failures += readme_failures(a.readme, listings)

        for label, style, still_wrong in GUIDE:
            _, truth = listings.listings[style]
            got, stored_lines = listings.classes(style, label)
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
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
