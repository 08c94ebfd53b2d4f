#!/usr/bin/env python3
"""A developer's check, not run by the test suite: do the project's importer models
(tests/e2e/importers) agree with another set of models of the same packages?

It builds the listing style tests' area, lets the built tenvo write every style's listing,
and runs both sets of models over each listing with every option set. For every true entry
it compares the class each set's entry gets and the description lines each stored; it
prints every difference and fails when there is one.

The other set is a folder of scripts, one per package (enigma.py, synchronet.py,
synchronet_addfiles_c.py, mystic.py, wwiv.py, maximus_fb.py), each run as
`SCRIPT LISTING [OPTIONS] --area DIR` and printing JSON {"entries", "rejected"}, with a
check.py whose classify(true_entry, entry) gives an entry's class.

usage: check_importer_models.py --tenvo PROGRAM --config SHIPPED_CFG --other DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from importers import check  # noqa: E402
from linux_like_area import make_area  # noqa: E402
from listing_styles_test import STYLES, expected_listing, run_tenvo  # noqa: E402

# The other set's spelling of an option set, where it differs.
OTHER_LABEL = {"wwiv --format 2 --platform windows": "wwiv --type 0 --platform windows"}


def other_classes(other, label, truth, listing, area):
    name, *options = OTHER_LABEL.get(label, label).split()
    out = subprocess.run([sys.executable, os.path.join(other, name + ".py"), listing] + options +
                         ["--area", area], capture_output=True, check=True, timeout=60).stdout
    got = json.loads(out)
    if other not in sys.path:
        sys.path.insert(0, other)
    from check import classify  # noqa: E402  (the other set's own rule)
    stored = {}
    for e in got["entries"]:
        stored.setdefault(e["line"], e)
    result = {}
    for t in truth["entries"]:
        cls, _ = classify(t, stored.get(t["line"]))
        lines = stored[t["line"]]["description_lines"] if t["line"] in stored else None
        result[t["line"]] = (cls, lines)
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tenvo", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--other", required=True, help="the other set of models")
    a = ap.parse_args()
    other = os.path.abspath(a.other)
    differences = compared = 0
    root = tempfile.mkdtemp(prefix="tenvo-models-")
    try:
        area = os.path.join(root, "area")
        make_area(area)
        for style, style_lines in STYLES.items():
            _, _, data, path = run_tenvo(a.tenvo, a.config, style_lines, area, root, style)
            _, truth = expected_listing(area, style)
            for label in check.VARIANTS:
                ours, _, stored = check.entry_classes(label, truth, data, area)
                theirs = other_classes(other, label, truth, path, area)
                for t in truth["entries"]:
                    compared += 1
                    mine = stored[t["line"]]["description_lines"] if t["line"] in stored else None
                    cls = ours[t["line"]]
                    if cls == "placeholder dropped (intended)":
                        cls = "lost"  # the other set's classify() leaves this to its caller
                    if (cls, mine) != theirs[t["line"]]:
                        differences += 1
                        print("%s, %s, %s:\n  ours   %s %r\n  theirs %s %r" % (
                            style, label, t["name"], cls, mine, *theirs[t["line"]]))
    finally:
        shutil.rmtree(root)
    print("%d entries compared, %d differences" % (compared, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
