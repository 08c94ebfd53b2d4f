"""Models of how today's BBS packages import a FILES.BBS, for the listing style tests.

Each model follows the rules that the README's import guide states for its package: how it
splits the listing into lines, which lines it takes for files and which for further lines of
a description, where it takes a description's text from, and how it looks the file up on
disk. Each reads a listing's bytes (text is latin-1, one character per byte) and gives back

    {"entries": [{"line", "name", "stored_name", "description_lines", "flags"}, ...],
     "rejected": [{"line", "reason"}, ...]}

where `line` is the listing's line number (counted by LF) of the file's own line, `name` the
name as read from the listing, `stored_name` the name the package stores, and `flags` what
else it did to the file ("offline", ...). With an area the look-up runs against that real
directory, whose names are compared with the listing's bytes as the board on Linux
compares them (each name's bytes as latin-1 characters too, so a UTF-8 name is found when
the listing holds its UTF-8 bytes); without one every name is taken to be there.

MODELS maps each model's name to its read function; check.py runs them with the option sets
a sysop would try and counts what each made of every entry.
"""

from . import enigma, maximus_fb, mystic, synchronet, synchronet_addfiles_c, wwiv

MODELS = {
    "enigma": enigma.read,
    "synchronet": synchronet.read,
    "synchronet_addfiles_c": synchronet_addfiles_c.read,
    "mystic": mystic.read,
    "wwiv": wwiv.read,
    "maximus_fb": maximus_fb.read,
}
