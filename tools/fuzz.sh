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

# One target's run; its output goes to build-fuzz/TARGET.log.
fuzz_one() {
  local binary=$1 target corpus seeds=()
  target=$(basename "$binary")
  corpus=$root/build-fuzz/corpus/$target
  mkdir -p "$corpus"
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
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$root/build-fuzz/artifacts/$target-" -print_final_stats=0 \
    "$corpus" "${seeds[@]}" >build-fuzz/"$target".out 2>build-fuzz/"$target".log
}

# The targets run side by side, as many at once as there are cores (each is one process of
# one thread), so the leg's time grows with the number of targets over the cores, not with
# the number of targets.
slots=$(nproc)
pids=() names=()
for binary in build-fuzz/tests/fuzz/fuzz_*; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  echo "fuzzing $(basename "$binary") for ${seconds}s"
  fuzz_one "$binary" &
  pids+=($!) names+=("$(basename "$binary")")
done
failed=()
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then failed+=("${names[$i]}"); fi
done
for target in "${names[@]}"; do
  grep -E '^(#[0-9]+ +DONE|Done)' build-fuzz/"$target".log | tail -1 | sed "s/^/$target: /" || true
done
for target in "${failed[@]}"; do
  tail -50 build-fuzz/"$target".log
  echo "fuzz target $target failed"
done
[ ${#failed[@]} -eq 0 ] || exit 1
echo "all fuzz targets ran clean"
