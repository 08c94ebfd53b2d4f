#!/usr/bin/env bash
# The Windows leg: cross-builds tenvo.exe with mingw-w64 (the `windows` preset), runs its unit
# and end-to-end tests under Wine, checks that the program needs no DLL beyond Windows' own
# and what the ZIP package holds, and compares the listing of sample/ with the Linux build's.
# Installs nothing: tools/test.sh installs mingw-w64 and Wine. Every step is bounded in time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$root/build-windows/wineprefix"
# A UTF-8 locale: Wine then lists names outside ASCII, as Windows does.
export LC_ALL=C.UTF-8

fail() {
  echo "test-windows: $*" >&2
  exit 1
}

# However the leg ends, the private prefix's wine server goes with it: the runner makes it
# persistent for the tests, and a server left behind would outlive the leg on the machine.
work=
cleanup() {
  timeout 60 wineserver -k >/dev/null 2>&1 </dev/null || true
  if [ -n "$work" ] && [ -z "${KEEP:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

echo "== Windows: cross build"
# Warnings are errors here, as in the developers' presets; the preset itself, which a packager
# types, never fails on one.
timeout 300 cmake --preset windows -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
timeout 900 cmake --build --preset windows -j"$jobs"
# The Wine prefix made and one persistent wine server started, apart from every pipe, before
# CTest runs anything under Wine: a server or helper started by a test would inherit CTest's
# pipes. The build tree's own runner does both, once.
timeout 300 build-windows/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1

echo "== Windows: unit and end-to-end tests under Wine"
# Wine itself now and then fails to start a program (wine64 exits 1 within milliseconds,
# before the test runs, with no output) or trips glibc's loader assertion in _dl_fini as it
# ends one that passed: about 2 in 18,000 test runs here, in any test. A test that fails is
# run once more, so that this does not fail the leg; one that fails twice fails it.
timeout 600 ctest --preset windows -j"$jobs" --no-tests=error --repeat until-pass:2

echo "== Windows: one tenvo.exe, no DLL beyond Windows' own"
dlls=$(x86_64-w64-mingw32-objdump -p build-windows/tenvo.exe | sed -n 's/^\s*DLL Name: //p' | sort)
for dll in $dlls; do
  case "$(echo "$dll" | tr a-z A-Z)" in
    KERNEL32.DLL | MSVCRT.DLL | SHELL32.DLL | USER32.DLL | ADVAPI32.DLL) ;;
    *) fail "tenvo.exe needs $dll" ;;
  esac
done
echo "$dlls" | tr '\n' ' '
echo

echo "== Windows: the ZIP package"
(cd build-windows && timeout 120 cpack >/dev/null)
zip_file=$(ls build-windows/tenvo-*-win64.zip)
listed=$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')
[ "$listed" = "LICENSE.txt README.txt tenvo.cfg tenvo.exe tenvo.txt " ] || fail "$zip_file holds: $listed"
for text in LICENSE.txt README.txt tenvo.cfg tenvo.txt; do
  # Every line end CR LF: no LF without the CR before it.
  if unzip -p "$zip_file" "$text" | od -An -c | tr -s ' \n' ' ' | grep -Eq '(^|[^r]) \\n'; then
    fail "$text in the package has a line end without CR"
  fi
done
# The manual prints its accented example whole, in UTF-8 as README.txt does.
unzip -p "$zip_file" tenvo.txt | grep -q 'café\.zip' || fail "tenvo.txt in the package lost café.zip"
# The packaged program is the stripped one, and needs no more DLLs than the build's.
unzip -p "$zip_file" tenvo.exe >build-windows/packaged-tenvo.exe
x86_64-w64-mingw32-nm build-windows/packaged-tenvo.exe 2>&1 | grep -q 'no symbols' ||
  fail "tenvo.exe in the package still has its symbols"
packaged_dlls=$(x86_64-w64-mingw32-objdump -p build-windows/packaged-tenvo.exe |
  sed -n 's/^\s*DLL Name: //p' | sort)
[ "$packaged_dlls" = "$dlls" ] || fail "tenvo.exe in the package needs $packaged_dlls"
echo "$zip_file: $listed(tenvo.exe $(stat -c %s build-windows/packaged-tenvo.exe) bytes," \
  "stripped from $(stat -c %s build-windows/tenvo.exe))"

echo "== Windows: sample/ under Wine gives the Linux build's listing"
# The Linux build, with the real extractors.
timeout 300 cmake --preset default >/dev/null
timeout 600 cmake --build --preset default -j"$jobs" --target tenvo tenvo_config
work=$(mktemp -d /tmp/tenvo-win.XXXXXX)
mkdir -p "$work/linux" "$work/win" "$work/bin"
(cd "$work/linux" && timeout 120 "$root/build/tenvo" "$root/sample/" files.bbs >/dev/null)
# Under Wine the same Linux extractors run: the stand-in's bridge starts a Linux shell (Wine
# starts a Linux program as it starts a Windows one) with a script that turns the archive's
# Windows path back into the host path and runs the family's Linux command, and waits for it.
cp "$(command -v dash)" "$work/bin/sh.exe"
cp build-windows/tests/tenvo_stand_in.exe "$work/bin/si.exe"
cp config/tenvo.cfg "$work/bin/linux.cfg"
printf '%s' "$work/bin/x" >"$work/bin/bridge.txt"
cat >"$work/bin/x" <<'WRAP'
key=$1 archive=$2 member=$3
path=$(winepath -u "$archive" 2>/dev/null)  # Wine finds the host spelling of each name
command=$(grep -i "^$key=" "$(dirname "$0")/linux.cfg" | head -1 | cut -d= -f2- | tr -d '\r')
quoted="'$(printf '%s' "$path" | sed "s/'/'\\\\''/g")'"
/bin/sh -c "$command $quoted $member" </dev/null
: >tenvo-bridge.done
WRAP
cp build-windows/tenvo.exe "$work/bin/tenvo.exe"
for key in unZIP unARJ unLHA unARC unRAR unZOO unPAK; do
  printf '%s=Z:%s\\si.exe bridge %s\r\n' "$key" "$(echo "$work/bin" | tr / '\\')" "$key"
done >"$work/bin/tenvo.cfg"
(cd "$work/win" && timeout 120 wine "Z:$(echo "$work/bin" | tr / '\\')\\tenvo.exe" \
  "Z:$(echo "$root/sample" | tr / '\\')\\" files.bbs >/dev/null 2>"$work/wine-stderr") ||
  { cat "$work/wine-stderr" >&2; fail "tenvo.exe ended with an error on sample/"; }
# Both hosts list the files in the order of their names, so the listings are the same line by
# line; only the dates are the hosts' own, so the date column is blanked.
dated() {
  sed 's/^\(.\{23\}\)[0-9][0-9]-[0-9][0-9]-[0-9][0-9]/\1DD-DD-DD/' "$1"
}
if ! diff <(dated "$work/linux/files.bbs") <(dated "$work/win/files.bbs"); then
  fail "the listings of sample/ differ"
fi
echo "same entries, byte for byte but for the date, in $(wc -l <"$work/win/files.bbs") lines"
