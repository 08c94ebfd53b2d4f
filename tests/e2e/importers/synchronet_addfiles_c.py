"""Synchronet's old `ADDFILES` program (3.19 and before, in C), with a listing
(options: desc_off).

The rules it follows (the README's import guide gives those that decide its figures):
- Trailing blanks and the line end are removed. A line whose first byte is a blank, a
  control byte or 0x80 and above is no file line.
- The name runs to the first blank and must begin with a letter or digit; a name with one
  of `\\/|<>+[]:=";,` is refused.
- With desc-off N the text is the line from column N+1 (when the line is that long);
  without it, the text after the first run of blanks after the name (with the classic
  columns, size and date too).
- The lines after it that begin with a blank are the description's further lines, no
  marker needed, their text from column N+1 with desc-off, else with the leading blanks
  removed. They are taken while the description (each line with its CR LF) holds fewer
  than 512 bytes.
- A description of one line (58 characters at most) is kept tidied: control bytes go, and
  when it holds bytes of 0x80 and above the CP437 box and block bytes 0xB0-0xDF too; what
  comes before its first letter or digit goes; runs of blanks and repeated punctuation
  become one; 58 characters are kept.
- The file must exist under its name letter case and all, and not be empty.
"""

import os

from .common import area_names, entry, host_path, lf_lines, rejection

SUMMARY = 58
ILLEGAL = set('\\/|<>+[]:=";,')
SPACES = " \t\n\x0b\x0c\r"


def alnum(ch):
    return ch.isascii() and ch.isalnum()


def tidied(text):
    text = "".join(ch for ch in text if ord(ch) >= 0x20 and ord(ch) != 0x7F)
    if any(ord(ch) >= 0x80 for ch in text):
        text = "".join(ch for ch in text if not 0xB0 <= ord(ch) <= 0xDF)
    start = next((i for i, ch in enumerate(text) if alnum(ch)), len(text))
    out = []
    for ch in text[start:]:
        if len(out) >= SUMMARY:
            break
        blank = ch in " \t\xff"
        if out and ((blank and out[-1] in " \t\xff") or (not alnum(ch) and ch == out[-1])):
            continue
        out.append(ch)
    return "".join(out)


def read(data, area=None, desc_off=0):
    raw = lf_lines(data)
    lines = [l.rstrip(SPACES) for l in raw]
    names = area_names(area)
    entries, rejected = [], []
    at = 0
    while at < len(lines):
        line, no = lines[at], at + 1
        at += 1
        if not line or ord(line[0]) <= 0x20 or ord(line[0]) >= 0x80:
            if line:
                rejected.append(rejection(no, "skipped (first byte <= ' ')"))
            continue
        name = line.split(" ", 1)[0]
        if not alnum(name[0]):
            rejected.append(rejection(no, "file name does not begin alphanumeric"))
            continue
        if any(c in ILLEGAL for c in name):
            rejected.append(rejection(no, "Illegal filename"))
            continue
        if desc_off and len(line) >= desc_off:
            text = line[desc_off:]
        else:
            text = line[len(name):].lstrip(SPACES)
        further = at < len(raw) and raw[at].startswith(" ")
        desc = None
        if further or len(text) > SUMMARY:
            desc = [text]
            size = len(text) + 2
            while at < len(raw) and raw[at].startswith(" ") and size < 512:
                more = (lines[at][desc_off:] if desc_off else lines[at]).lstrip(" ")
                desc.append(more)
                size += len(more) + 2
                at += 1
        if names is not None:
            if name not in names:
                rejected.append(rejection(no, "not found"))
                continue
            if os.path.getsize(host_path(area, name)) == 0:
                rejected.append(rejection(no, "zero length file"))
                continue
        if desc is None:
            summary = tidied(text)
            desc = [summary] if summary else []
        else:
            while desc and desc[-1] == "":
                desc.pop()
        entries.append(entry(no, name, name, desc))
    return {"entries": entries, "rejected": rejected}
