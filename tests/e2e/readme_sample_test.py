#!/usr/bin/env python3
"""The README's sample listing is the one tools/demo.sh prints: the listing that
tools/sample_listing.sh makes of sample/ with the built program. The dates are the
checkout's, so the date column is compared as a date, not by its value."""
import argparse
import re
import subprocess
import sys

DATE = re.compile(r"^(.{12}[ 0-9]{9}  )\d\d-\d\d-\d\d(  )")


def masked(lines):
    return [DATE.sub(r"\1MM-DD-YY\2", line) for line in lines]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tenvo", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    with open(f"{args.source}/README.md", encoding="utf-8") as readme:
        text = readme.read()
    start = text.index("```\nFilename") + 4
    shown = text[start:text.index("```\n", start)].splitlines()
    run = subprocess.run([f"{args.source}/tools/sample_listing.sh", args.tenvo],
                         capture_output=True, check=False)
    if run.returncode != 0:
        print(run.stdout.decode("latin-1"), run.stderr.decode("latin-1"))
        print("FAIL: tools/sample_listing.sh failed")
        return 1
    listing = run.stdout.decode("latin-1")
    if "\r\n" not in listing or listing.replace("\r\n", "").count("\n"):
        print("FAIL: the listing's lines do not all end in CR LF")
        return 1
    made = listing.split("\r\n")[:-1]
    if masked(made) != masked(shown):
        print("FAIL: the README's sample listing is not what tools/demo.sh prints; it prints:")
        print("\n".join(made))
        return 1
    print(f"README sample listing: {len(made)} lines, as tools/demo.sh prints them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
