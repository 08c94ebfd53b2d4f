#!/usr/bin/env bash
# Prints the listing that TENVO (the program given) makes of the sample file area in sample/:
# one run over the folder, which lists the files in the order of their names on every file
# system. Fails when the run fails.
set -euo pipefail
tenvo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! "$tenvo" "$repo/sample" files.bbs >run.log; then
  cat run.log
  echo "sample_listing.sh: tenvo failed on sample/" >&2
  exit 1
fi
cat files.bbs
