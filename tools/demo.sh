#!/usr/bin/env bash
# Builds tenvo, describes the sample file area in sample/ and prints the listing it made.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake g++ make unzip 7zip lhasa nomarch unrar-free unar >/dev/null
# A build tree of its own, without the tests: the test command's trees stay as it wants them.
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target tenvo >/dev/null
# The listing of sample/, the one the README shows; a failed run fails the demo.
echo "---- files.bbs ----"
"$repo/tools/sample_listing.sh" "$repo/build-demo/tenvo"
