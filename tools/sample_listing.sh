#!/usr/bin/env bash
# Prints the listing that TENVO (the program given) makes of the sample file area in sample/:
# one run per file, in the order of the files' names, so that the listing is the same on every
# file system (a run over the folder lists the files in the host's directory order, which
# differs from one file system to the next). The first run creates the listing with its
# header, every later one extends it. Fails as soon as a run fails.
set -euo pipefail
tenvo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
while IFS= read -r file; do
  if ! "$tenvo" "$repo/sample/$file" files.bbs >run.log; then
    cat run.log
    echo "sample_listing.sh: tenvo failed on sample/$file" >&2
    exit 1
  fi
done < <(cd "$repo/sample" && LC_ALL=C ls)
cat files.bbs
