"""Synchronet 3.19 and later, `jsexec addfiles` with a FILES.BBS (options: desc_off).

The rules it follows (the README's import guide gives those that decide its figures):
- A line's line end (CRs and LFs) is removed.
- A file line begins with a letter, digit or `_`: the name runs over letters, digits and
  `_-!#.`. With desc-off N the first line's text is the line from column N+1, blanks
  trimmed; without it, everything after the name up to the first letter is skipped (so a
  text that begins with `-`, `=`, a digit or a bracket loses that).
- Any other line is a further line only when it holds the `|` marker: the text is what
  follows the last `|` (and its blanks) before the line's first letter, digit or `_`. A line
  without one is ignored.
- The summary holds at most 58 characters; a first line longer than that is kept wrapped
  at 45 as the description's lines.
- It looks the file up in any letter case (A to Z), and with `-` read as `_` too; FILES.BBS,
  DESCRIPT.ION, 00_INDEX.TXT, SFFILES.BBS and FILE_ID.DIZ are never added.
"""

import re

from .common import (any_case, area_names, ascii_upper, entry, lf_lines, rejection,
                     without_line_end)

SUMMARY = 58
BLANKS = "\t\n\x0b\x0c\r \xa0"
FILE = re.compile(r"^([A-Za-z0-9_]+[A-Za-z0-9_\-!#.]*)[^A-Za-z0-9_]+[^A-Za-z]*([^\r\n]*)")
FURTHER = re.compile(r"[^A-Za-z0-9_]+\|[" + BLANKS + r"]+([^\r\n]*)")
NEVER_ADDED = ("FILES.BBS", "DESCRIPT.ION", "00_INDEX.TXT", "SFFILES.BBS", "FILE_ID.DIZ")


def wrapped(text, width):
    """The text's words in lines shorter than `width`."""
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width - 1:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    return lines + [line]


def read(data, area=None, desc_off=0):
    files, rejected = [], []
    for no, line in enumerate((without_line_end(l) for l in lf_lines(data)), 1):
        m = FILE.search(line)
        if m:
            text = line[desc_off:].strip(BLANKS) if desc_off else m.group(2)
            f = {"line": no, "name": m.group(1), "summary": text, "lines": None}
            if len(text) > SUMMARY:
                f["lines"] = wrapped(text, 45)
            files.append(f)
            continue
        m = FURTHER.search(line)
        if not m or not files:
            rejected.append(rejection(no, "Ignoring line"))
            continue
        f = files[-1]
        if f["lines"] is None:
            f["lines"] = [f["summary"]]
        f["lines"].append(m.group(1))
        longer = f["summary"] + " " + m.group(1).strip(BLANKS)
        if len(longer) <= SUMMARY:
            f["summary"] = longer

    names = area_names(area)
    entries = []
    for f in files:
        if ascii_upper(f["name"]) in NEVER_ADDED:
            rejected.append(rejection(f["line"], "excluded (ignored)"))
            continue
        stored = any_case(names, f["name"]) or any_case(names, f["name"].replace("-", "_"))
        if stored is None:
            rejected.append(rejection(f["line"], "does not exist"))
            continue
        if f["lines"] is not None:
            desc = "\n".join(f["lines"]).rstrip().split("\n")
        else:
            desc = [f["summary"]] if f["summary"] else []
        entries.append(entry(f["line"], f["name"], stored, desc))
    return {"entries": entries, "rejected": rejected}
