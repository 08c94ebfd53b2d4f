"""What the importer models share: line splitting and the look-up of a name on disk."""

import os


def lf_lines(data):
    """The listing's lines as split at LF alone, each with whatever CR it holds, numbered
    from 1. A last line without LF is a line; nothing after the last LF is none."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def without_line_end(line):
    """A line as read by a program that removes the line end's CRs and LFs."""
    return line.rstrip("\r\n")


def area_names(area):
    """The plain files' names in the area as the host hands them out, byte for byte, each
    byte one latin-1 character like the listing's text; or None when there is no area
    (every name is then taken to be there).

    A board on Linux opens a file by the bytes it read from the listing, so a name is found
    when the listing holds the very bytes of the name on disk (a UTF-8 name in UTF-8), not
    when the two merely decode to the same text."""
    if area is None:
        return None
    return sorted(e.name.decode("latin-1") for e in os.scandir(os.fsencode(area))
                  if e.is_file())


def host_path(area, name):
    """The host path of a name as area_names() gives it."""
    return os.path.join(os.fsencode(area), name.encode("latin-1"))


def ascii_lower(text):
    """The text with A to Z in lower case and every other byte as it was, as the C
    library's tolower() has it in the C locale (Python's own lower() would change latin-1
    letters, which are bytes of a UTF-8 name here)."""
    return text.translate(LOWER)


def ascii_upper(text):
    """The text with a to z in upper case and every other byte as it was."""
    return text.translate(UPPER)


LOWER = {c: c + 32 for c in range(ord("A"), ord("Z") + 1)}
UPPER = {c: c - 32 for c in range(ord("a"), ord("z") + 1)}


def any_case(names, wanted):
    """The name on disk that is `wanted` in any letter case (A to Z only), or None."""
    if names is None:
        return wanted
    return next((n for n in names if ascii_lower(n) == ascii_lower(wanted)), None)


def entry(line, name, stored_name, description_lines, flags=()):
    return {"line": line, "name": name, "stored_name": stored_name,
            "description_lines": list(description_lines), "flags": list(flags)}


def rejection(line, reason):
    return {"line": line, "reason": reason}
