#!/usr/bin/env bash
# Installs everything the tests need on Debian 12, builds, and runs every test: the normal
# build, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz
# target for a short bounded time (FUZZ_SECONDS, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Build tools and the test framework; clang and its run-time for the fuzzers; the archivers
# that make test archives and the real extractors that the end-to-end tests run; Debian's
# packaging tools and man for the install and package tests; Python 3 for the test that runs
# the BBS importer models over the listing styles and for the zip-bomb archive made at test
# time; mingw-w64 and Wine for the Windows build and its tests (tools/test-windows.sh).
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake g++ make libgtest-dev ca-certificates file \
  clang libclang-rt-14-dev \
  zip unzip 7zip lhasa nomarch unrar-free unar \
  dpkg-dev lintian groff-base man-db python3 \
  g++-mingw-w64-x86-64 wine wine64 >/dev/null
jobs=$(nproc)

echo "== build and test"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

echo "== fuzzing"
./tools/fuzz.sh "${FUZZ_SECONDS:-20}"
