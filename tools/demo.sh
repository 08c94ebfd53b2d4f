#!/usr/bin/env bash
# Builds tenvo, describes the sample file area in sample/ and prints the listing it made.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
# shellcheck source=tools/packages.sh
. "$repo/tools/packages.sh"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
# What the build needs (the build part of tools/test.sh's list) and the extractors the
# sample's archives are read with.
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  "${build_packages[@]}" "${extractor_packages[@]}" >/dev/null
# CMake's output is kept in a log and shown only when a step fails, so that a missing header
# or tool reads as CMake's own words, not as a silent stop.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {
  if ! "$@" >"$log" 2>&1; then
    echo "demo: this step failed: $*" >&2
    cat "$log" >&2
    exit 1
  fi
}
# A build tree of its own, without the tests: the test command's trees stay as it wants them.
step cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
step cmake --build build-demo -j"$(nproc)" --target tenvo
# The listing of sample/, the one the README shows; a failed run fails the demo.
echo "---- files.bbs ----"
"$repo/tools/sample_listing.sh" "$repo/build-demo/tenvo"
