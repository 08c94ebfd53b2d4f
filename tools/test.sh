#!/usr/bin/env bash
# Installs everything the tests need on Debian 12, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Build tools, the test framework, the archivers that make test archives, and the real
# extractors that the end-to-end tests run.
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake g++ make libgtest-dev ca-certificates \
  zip unzip arj lhasa arc unar >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
