#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default
# 60). A crash, leak, hang or sanitizer report fails the run; the input that caused it is
# left in build-fuzz/artifacts/. Needs clang and libclang-rt (tools/test.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
real=$root/tests/data/real
CXX=clang++ cmake -S . -B build-fuzz -DTENVO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/artifacts
for binary in build-fuzz/tests/fuzz/fuzz_*; do
  target=$(basename "$binary")
  corpus=$root/build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/tests/fuzz/seeds/$target" ] && seeds+=("$root/tests/fuzz/seeds/$target")
  case $target in
    fuzz_images) seeds+=("$real/images") ;;
    fuzz_identification) seeds+=("$real/archives") ;;
    fuzz_*_directory) seeds+=("$root/tests/data/archives") ;;
    fuzz_config)
      mkdir -p "$root/build-fuzz/seeds/$target"
      cp "$root/config/tenvo.cfg" "$root/build-fuzz/seeds/$target/"
      seeds+=("$root/build-fuzz/seeds/$target") ;;
  esac
  echo "fuzzing $target for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$root/build-fuzz/artifacts/$target-" -print_final_stats=0 \
    "$corpus" "${seeds[@]}" 2>build-fuzz/"$target".log ||
    { tail -50 build-fuzz/"$target".log; echo "fuzz target $target failed"; exit 1; }
  grep -E '^(#[0-9]+ +DONE|Done)' build-fuzz/"$target".log | tail -1 || true
done
echo "all fuzz targets ran clean"
