"""Maximus 3's `FB`, which compiles a FILES.BBS into the file base (options: datelist, the
area's `Type DateList`).

The rules it follows (the README's import guide gives those that decide its figures):
- Lines end at LF; the CRs before it go.
- A line whose first byte is a blank or a control byte, `-`, or 127 and above is a comment.
- A line after a file line that begins with a blank (or `+`) and whose first byte after
  its blanks is the `|` (or `+`) marker is a further line: what follows the marker is
  joined to the text, after a blank unless it begins with one. So the description becomes
  one line, and without the marker its further lines are comments.
- The first word is the name, upper-cased and cut to 12 characters; the text is what
  follows it from its second word on.
- With `Type DateList` a size and a date (any year) at the text's start are taken off it.
- A text that begins with `(`, `[` or `<`, digits and blanks, and the closing bracket, loses
  that as a download counter (Tenvo's `[0]`).
- Its Unix build compares the upper-cased name with the names on disk letter case and all:
  a file whose name on disk is not all upper case is marked offline.
"""

from .common import area_names, ascii_upper, entry, lf_lines, rejection

SPACE = " \t\r\n"
COUNTERS = {"(": ")", "[": "]", "<": ">"}


def first_word(line):
    rest = line.lstrip(SPACE)
    return rest[:next((i for i, c in enumerate(rest) if c in SPACE), len(rest))]


def after_first_word(line):
    """The line from its second word on, or None when it has one word only."""
    rest = line.lstrip(SPACE)
    end = next((i for i, c in enumerate(rest) if c in SPACE), len(rest))
    rest = rest[end:].lstrip(SPACE)
    return rest or None


def number_at(text):
    """The number (atoi) at the text's start, and where its digits end."""
    i = len(text) - len(text.lstrip(" \t"))
    j = i + (1 if text[i:i + 1] in ("+", "-") else 0)
    k = j
    while k < len(text) and text[k].isdigit():
        k += 1
    return (int(text[j:k]) if k > j else 0), k


def past_number(text, at):
    """Past the digits from `at` and the one character after them, as FB steps."""
    while at < len(text):
        at += 1
        if not text[at - 1].isdigit():
            break
    return at


def without_size(text):
    i = 0
    while i < len(text) and (text[i] == "," or text[i].isdigit()):
        i += 1
    return text[i:].lstrip(" ")


def without_date(text):
    """The text past a month, day and year at its start (any year), or as it was."""
    month, _ = number_at(text)
    if not month:
        return text
    at = past_number(text, 0)
    day, _ = number_at(text[at:])
    if not day:
        return text
    at = past_number(text, at)
    year, _ = number_at(text[at:])
    at = past_number(text, at)
    if day > 31 and year and year <= 31:
        day, year = year, day
    if day < 32 and month < 13:
        return text[at:].lstrip(" ")
    return text


def without_size_and_date(text):
    digits = len(text) - len(text.lstrip("0123456789"))
    start = text.lstrip(" \t\n\x0b\x0c\r")
    if start[digits:digits + 1] in ("-", "/", "."):
        return without_size(without_date(text))
    return without_date(without_size(text))


def without_counter(text):
    close = COUNTERS.get(text[:1])
    if close is None:
        return text
    i = 1
    while i < len(text) and (text[i] in " \t" or text[i].isdigit()):
        i += 1
    if i < len(text) and text[i] == close:
        return text[i + 1:].lstrip(" ")
    return text


def read(data, area=None, datelist=False):
    lines = [l.rstrip("\r") for l in lf_lines(data)]
    names = area_names(area)
    entries, rejected = [], []
    at = 0
    while at < len(lines):
        line, no = lines[at], at + 1
        at += 1
        if not line or ord(line[0]) <= 0x20 or line[0] == "-" or ord(line[0]) >= 127:
            if line.strip():
                rejected.append(rejection(no, "comment line"))
            continue
        while at < len(lines) and (lines[at][:1].isspace() or lines[at][:1] == "+"):
            more = lines[at].lstrip(" \t")
            if more[:1] not in ("|", "+") or len(line) + len(more) >= 1024:
                break
            more = more[1:]
            line += more if more[:1].isspace() else " " + more
            at += 1
        name = first_word(line)
        stored = ascii_upper(name[:12])
        text = after_first_word(line)
        if text is not None and datelist and "*" not in name and "?" not in name:
            text = without_size_and_date(text)
        flags = []
        if text:
            text = without_counter(text)
        if names is not None and stored not in [n[:12] for n in names]:
            flags.append("offline (no file %s in the area)" % stored)
        entries.append(entry(no, name, stored, [text] if text else [], flags))
    return {"entries": entries, "rejected": rejected}
