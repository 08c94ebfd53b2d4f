"""ENiGMA½'s `oputil fb scan`, reading a FILES.BBS.

The rules it follows (the README's import guide gives those that decide its figures):
- Lines end at LF, with or without a CR before it.
- It knows a few layouts, each with its own decoder, and picks the first of them of which
  one of the listing's first ten lines is an entry: the `[0]` download counter layout, the
  classic columns (name, size, MM-DD-YY date), and a bare name followed by the text. Every
  layout reads names of 12 characters at most.
- The `[0]` layout takes further lines that hold a `|` marker in column 32 (text from column
  34); it needs no date.
- The classic columns take only 10 to 19 and 70 to 99 for a date's year, and a month and day
  that exist; further lines are those indented by 34 blanks or more (text from column 35).
- The bare layout reads one line per file.
- A description that begins with "No description available" is left out on purpose.
- It reads the listing as CP437 text, and looks every file of the area up under its name
  on disk (as Node decodes it from UTF-8), letter case and all: a UTF-8 name in the listing
  reads as other CP437 characters and is not found, a name in CP437 is.

Blanks are those of JavaScript's patterns over CP437 text: 0xFF is CP437's no-break space.
Two layouts that Tenvo never writes (a date with slashes, a `[00]` counter) are left out.
"""

import re

from .common import area_names, ascii_upper, entry, lf_lines, rejection

S = "[ \t\n\x0b\x0c\r\xff]"
NS = "[^ \t\n\x0b\x0c\r\xff]"
TEXT = "([^\r\n]+)"
BLANKS = " \t\n\x0b\x0c\r\xff"
IGNORED = ("No description available", "No ID File Found For This Archive File.")
NOT_LOOKED_UP = ("FILES.BBS", "DESCRIPT.ION", "ALLFILES.TXT")

COUNTER = re.compile("^(" + NS + "{1,12})" + S + r"{2,14}\[0\]" + S + S + TEXT + "$")
CLASSIC = re.compile("^([^ ]{1,12})" + S + "{1,20}([0-9]+)" + S + S +
                     "([0-3][0-9]-[0-3][0-9]-[1789][0-9])" + S + S + TEXT + "$")
BARE = re.compile("^([^ ]{1,12})" + S + "{1,11}" + TEXT + "$")
DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def date_exists(date):
    month, day = int(date[0:2]), int(date[3:5])
    return 1 <= month <= 12 and 1 <= day <= DAYS[month - 1]


def further_lines(lines, at, prefix, start, strip):
    """The further lines after line `at` that begin with `prefix`, their text from `start`."""
    taken = []
    while at + 1 + len(taken) < len(lines) and lines[at + 1 + len(taken)].startswith(prefix):
        text = lines[at + 1 + len(taken)][start:]
        taken.append(text.rstrip(BLANKS) if strip else text)
    return taken


def decode(layout, lines):
    """The entries read in the layout, name -> (line number, description lines), a later
    entry of a name replacing an earlier one, and the entries left out."""
    kept, rejected = {}, []
    at = 0
    while at < len(lines):
        m = layout.search(lines[at])
        if not m:
            at += 1
            continue
        why = None
        if layout is COUNTER:
            name = m.group(1)
            desc = [m.group(2).strip(BLANKS)]
            desc += further_lines(lines, at, " " * 31 + "| ", 33, False)
        elif layout is CLASSIC:
            name = m.group(1)
            desc = [m.group(4).rstrip(BLANKS)]
            desc += further_lines(lines, at, " " * 34, 34, True)
            if not date_exists(m.group(3)):
                why = "invalid date"
        else:
            name = m.group(1).strip(BLANKS)
            desc = [m.group(2).strip(BLANKS)]
        if desc[0].startswith(IGNORED):
            why = "ignored description"
        if why is not None:
            rejected.append(rejection(at + 1, why))
        elif desc != [""]:
            kept[name] = (at + 1, desc)
        at += len(desc)
    return kept, rejected


def cp437(name):
    """A name of the listing (latin-1, one character per byte) as ENiGMA decodes it."""
    return name.encode("latin-1").decode("cp437")


def node_name(name):
    """A name on disk (latin-1, one character per byte) as Node's readdir gives it."""
    return name.encode("latin-1").decode("utf-8", "replace")


def read(data, area=None):
    lines = [l[:-1] if l.endswith("\r") else l for l in lf_lines(data)]
    layout = next((d for d in (COUNTER, CLASSIC, BARE)
                   if any(d.search(l) for l in lines[:10])), None)
    if layout is None:
        return {"entries": [], "rejected": [rejection(1, "no layout it knows")]}
    kept, rejected = decode(layout, lines)
    entries = []
    names = area_names(area)
    # The listing is read as CP437 text and the names on disk as Node hands them out,
    # decoded from UTF-8, so a name matches only when both decode to the same text.
    as_read = {cp437(name): name for name in kept}
    for name in (names if names is not None else list(kept)):
        listed = as_read.get(node_name(name) if names is not None else cp437(name))
        if listed is None or ascii_upper(listed) in NOT_LOOKED_UP:
            continue
        line, desc = kept.pop(listed)
        entries.append(entry(line, listed, name, desc))
    for line, _ in kept.values():
        rejected.append(rejection(line, "no file of exactly this name in the area"))
    entries.sort(key=lambda e: e["line"])
    rejected.sort(key=lambda r: r["line"])
    return {"entries": entries, "rejected": rejected}
