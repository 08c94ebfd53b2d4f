"""Mystic BBS 1.10's `MUTIL` "Import_FILES.BBS" (options: desc_start, its setting of that
name, 14 by default).

The rules it follows (the README's import guide gives those that decide its figures):
- Lines end at LF, CR LF or CR; a line holds at most 255 characters. Lines of blanks alone
  are skipped.
- A line that does not begin with a blank starts a file: its first word is the name, and
  everything from its second word on (blanks stripped) the first line of the description.
  It has no setting for size and date columns: with them, they are the first line's start.
- Any other line is a further line of the description, its text from column desc_start,
  blanks stripped.
- A description line holds at most 50 characters: a longer one is cut.
- It looks the file up in any letter case (A to Z); a file that is not there is added all the same.
"""

from .common import any_case, area_names, entry, lf_lines, rejection

LINE = 255
DESCRIPTION_LINE = 50
MAX_LINES = 99


def readln(data):
    """(line number by LF, text) of each line as Pascal's ReadLn reads them."""
    for no, line in enumerate(lf_lines(data), 1):
        if line.endswith("\r"):
            line = line[:-1]
        for part in line.split("\r"):
            yield no, part[:LINE]


def second_word_on(line):
    first = line.find(" ")
    if first < 0:
        return line
    return line[first:].lstrip(" ")


def read(data, area=None, desc_start=14):
    names = area_names(area)
    entries, rejected = [], []
    for no, line in readln(data):
        if line.strip(" ") == "":
            continue
        if not line.startswith(" "):
            name = line.lstrip(" ").split(" ", 1)[0]
            stored = any_case(names, name)
            flags = [] if stored is not None else ["no such file: added with size 0"]
            first = second_word_on(line).strip(" ")[:DESCRIPTION_LINE]
            entries.append(entry(no, name, stored or name, [first], flags))
        elif not entries:
            rejected.append(rejection(no, "description line before any file"))
        elif len(entries[-1]["description_lines"]) < MAX_LINES:
            text = line[desc_start - 1:].strip(" ")[:DESCRIPTION_LINE]
            entries[-1]["description_lines"].append(text)
        else:
            rejected.append(rejection(no, "over the Description Lines limit"))
    return {"entries": entries, "rejected": rejected}
