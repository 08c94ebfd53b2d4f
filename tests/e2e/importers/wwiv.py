"""WWIV 5's sysop command "Upload from FILES.BBS" (options: platform, linux or windows;
format, 1 for PCB and RBBS listings, its default, or 2 for QBBS ones).

The rules it follows (the README's import guide gives those that decide its figures):
- Lines end at LF only. On Linux a CR LF line keeps its CR in the text; Windows reads the
  file in text mode, which drops it.
- A line whose first byte is a control byte or 0x80 and above is skipped.
- A line that begins with a blank is a further line of the last file: its leading blanks
  and tabs go, then one `|` marker and the blanks after it, if there are (so a text's own
  leading `|` goes too when there is no marker).
- Any other line is a file line: the first word is the name; in format 1 two more words
  are skipped (size and date); the rest, its leading blanks and tabs removed, is the text,
  stored up to 55 characters. A line without a text adds nothing.
- It looks the file up under its name in lower case, and stores the name in 8.3 form,
  upper case.
- The further lines are stored with the file when the next file line or the end comes,
  only if that file was added.
"""

from .common import area_names, ascii_lower, ascii_upper, entry, lf_lines, rejection

TEXT = 55


def eight_three(name):
    """The name as stored: eight characters, a dot and three, upper case."""
    if name.startswith(".") or any(c in name for c in "\\/:<>|"):
        return "        .   "
    dot = name.rfind(".")
    base, ext = (name, "") if dot < 0 else (name[:dot], name[dot + 1:])
    return ascii_upper(base[:8].ljust(8) + "." + ext[:3].ljust(3))


def split_words(line, count):
    """The name and `count` more words (split at blanks, tabs and LF), and what follows
    them up to the LF; None for that when nothing does."""
    rest = line
    words = []
    for _ in range(1 + count):
        rest = rest.lstrip(" \t\n")
        if not rest:
            return words, None
        end = next((i for i, c in enumerate(rest) if c in " \t\n"), len(rest))
        words.append(rest[:end])
        rest = rest[end + 1:]
    rest = rest.lstrip("\n")
    if not rest:
        return words, None
    return words, rest.split("\n", 1)[0]


def read(data, area=None, platform="linux", format=1):
    words = 2 if format == 1 else 0
    if platform == "windows":
        data = data.replace(b"\r\n", b"\n")
    names = area_names(area)
    entries, rejected = [], []
    added = None  # the entry of the last file line, when that file was added
    further = None  # the further lines since the last file line; None before the first
    for no, line in enumerate(lf_lines(data), 1):
        first = ord(line[0]) if line else 0
        if first < 0x20 or first >= 0x80:
            rejected.append(rejection(no, "skipped (first byte < ' ')"))
            continue
        if first == 0x20:
            if further is None:
                rejected.append(rejection(no, "description line before any file"))
                continue
            text = line.lstrip(" \t")
            if text.startswith("|"):
                text = text[1:].lstrip(" \t")
            further.append(text)
            continue
        found, text = split_words(line, words)
        if len(found) < 1 + words or text is None:
            rejected.append(rejection(no, "not enough words"))
            continue
        if added is not None:
            added["description_lines"] += further
        further = []
        added = None
        name = found[0]
        text = text.lstrip(" \t")
        if names is not None and ascii_lower(name) not in names:
            rejected.append(rejection(no, "does not exist (looked for %s)" % ascii_lower(name)))
        elif not text:
            rejected.append(rejection(no, "empty description: the sysop is asked"))
        else:
            added = entry(no, name, eight_three(name), [text[:TEXT]])
            entries.append(added)
    if added is not None:
        added["description_lines"] += further
    return {"entries": entries, "rejected": rejected}
