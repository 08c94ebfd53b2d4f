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
    """The plain files' names in the area, or None when there is no area (every name is
    then taken to be there)."""
    if area is None:
        return None
    return sorted(e.name for e in os.scandir(area) if e.is_file())


def any_case(names, wanted):
    """The name on disk that is `wanted` in any letter case, or None."""
    if names is None:
        return wanted
    return next((n for n in names if n.lower() == wanted.lower()), None)


def entry(line, name, stored_name, description_lines, flags=()):
    return {"line": line, "name": name, "stored_name": stored_name,
            "description_lines": list(description_lines), "flags": list(flags)}


def rejection(line, reason):
    return {"line": line, "reason": reason}
