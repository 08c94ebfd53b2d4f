"""What each importer model makes of a listing's true entries, counted by class.

A listing's true entries (what Tenvo wrote: each entry's line number, name, size, date and
description lines) come with the listing's line kinds ("entry", "continuation", "header").
Each model reads the listing, and every true entry gets one class by what the model
stored for the file line it is on:

    right; right (spacing or line breaks differ), the same words; placeholder dropped
    (intended), "No description available." left out on purpose; duplicate name (another
    entry kept); lost; name misread; cut; merged / extra text; size/date in description;
    CR kept; description empty; garbled.

A model that stores a header or separator line as a file is counted apart. The figures are
what the README's import guide quotes, as "right 17; placeholder dropped (intended) 1;
lost 4".
"""

import re

from . import MODELS

# The models with the option sets a sysop would try.
VARIANTS = [
    "enigma",
    "synchronet",
    "synchronet --desc-off 33",
    "synchronet_addfiles_c",
    "synchronet_addfiles_c --desc-off 33",
    "mystic",
    "mystic --desc-start 34",
    "wwiv",
    "wwiv --platform windows",
    "wwiv --format 2 --platform windows",
    "maximus_fb",
    "maximus_fb --datelist",
]

ORDER = ["right", "right (spacing or line breaks differ)", "placeholder dropped (intended)",
         "duplicate name (another entry kept)", "lost", "name misread", "cut",
         "merged / extra text", "size/date in description", "CR kept", "description empty",
         "garbled"]
RIGHT = ORDER[:3]
PLACEHOLDER = ["No description available."]
NUMBERS = {"desc_off", "desc_start", "format"}


def run(label, data, area):
    """The model and options that a label such as "synchronet --desc-off 33" names, run
    over the listing's bytes."""
    model, *words = label.split()
    options = {}
    while words:
        key = words.pop(0)[2:].replace("-", "_")
        if key in NUMBERS:
            options[key] = int(words.pop(0))
        elif key == "platform":
            options[key] = words.pop(0)
        else:
            options[key] = True
    return MODELS[model](data, area, **options)


def trimmed(lines):
    return [l.strip(" \t") for l in lines if l.strip(" \t")]


def words(lines):
    return [w for w in re.split(r"[ \t]+", " ".join(lines)) if w]


def is_cut(got_lines, got_words, want_lines, want_words):
    """Whether what was stored is the start of the description: its words, the last of them
    perhaps cut short, or each of its lines the start of the description's line."""
    n = len(got_words)
    if n < len(want_words) and want_words[:n] == got_words:
        return True
    if n and n <= len(want_words) and want_words[:n - 1] == got_words[:-1] and \
            want_words[n - 1].startswith(got_words[-1]):
        return True
    got, want = trimmed(got_lines), trimmed(want_lines)
    return bool(got) and len(got) <= len(want) and all(w.startswith(g)
                                                       for g, w in zip(got, want))


def classify(true_entry, stored):
    """The class of one true entry, given what the model stored for its line (or None)."""
    if stored is None:
        return "lost"
    if stored["name"].upper() != true_entry["name"].upper():
        return "name misread"
    got, want = list(stored["description_lines"]), true_entry["lines"]
    if trimmed(got) == trimmed(want):
        return "right"
    want_words, got_words = words(want), words(got)
    if got_words == want_words:
        return "right (spacing or line breaks differ)"
    if any("\r" in l for l in got):
        got = [l.replace("\r", "") for l in got]
        got_words = words(got)
        if trimmed(got) == trimmed(want) or got_words == want_words:
            return "CR kept"
    if got_words[:2] == [true_entry["size"], true_entry["date"]]:
        got_words = got_words[2:]
        if got:
            first = got[0].lstrip(" \t")[len(true_entry["size"]):].lstrip(" \t")
            got = [first[len(true_entry["date"]):]] + got[1:]
        if got_words == want_words:
            return "size/date in description"
    if want_words and not got_words:
        return "description empty"
    if is_cut(got, got_words, want, want_words):
        return "cut"
    if len(got_words) > len(want_words) and got_words[:len(want_words)] == want_words:
        return "merged / extra text"
    return "garbled"


def entry_classes(label, truth, data, area):
    """Each true entry's class by its line, and the kinds of the other lines that the
    model stored as files, for one model and option set."""
    result = run(label, data, area)
    stored = {}
    for e in result["entries"]:
        stored.setdefault(e["line"], e)
    dropped = {r["line"] for r in result["rejected"] if r["reason"] == "ignored description"}
    names = {}
    for t in truth["entries"]:
        names.setdefault(t["name"].upper(), []).append(t["line"])
    classes = {}
    for t in truth["entries"]:
        cls = classify(t, stored.get(t["line"]))
        if cls == "lost" and t["lines"] == PLACEHOLDER and t["line"] in dropped:
            cls = "placeholder dropped (intended)"
        if cls == "lost" and any(n != t["line"] and n in stored
                                 for n in names[t["name"].upper()]):
            cls = "duplicate name (another entry kept)"
        classes[t["line"]] = cls
    others = {}
    for e in result["entries"]:
        kind = truth["kinds"][e["line"] - 1] if 0 < e["line"] <= len(truth["kinds"]) else "?"
        if kind != "entry":
            others[kind] = others.get(kind, 0) + 1
    return classes, others, stored


def figures(label, truth, data, area):
    """The counts for one model and option set, as the README's import guide quotes them."""
    classes, others, _ = entry_classes(label, truth, data, area)
    counts = [(c, list(classes.values()).count(c)) for c in ORDER]
    text = "; ".join("%s %d" % (c, n) for c, n in counts if n)
    if others:
        text += "; stored as files: " + ", ".join("%s %d" % kv for kv in sorted(others.items()))
    return text
