#!/bin/sh
# Installs the build into a temporary DESTDIR as a sysop would (`cmake --install`, prefix
# /usr/local) and runs the installed command through its bin/ link on the sample file area.
# The program looks for tenvo.cfg beside its resolved executable, so a description from a ZIP
# shows that it found lib/tenvo/tenvo.cfg: its built-in ZIP command (pkunzip) does not exist
# on Linux.
# Arguments: cmake, the build folder, the source folder. In a cross build TENVO_EMULATOR
# holds the command words of the target's emulator, which starts the installed program.
set -eu
cmake=$1 build=$2 source=$3

if ! command -v unzip >/dev/null 2>&1; then
  echo "FAIL: unzip, the extractor for the sample ZIP, is not installed (tools/test.sh installs it)"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tenvo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAIL: $*"
  exit 1
}

root=$work/root
prefix=$root/usr/local
if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install failed"
fi

# The layout: the real program in lib/tenvo with the shipped file itself beside it, the
# command a relative link, nothing outside the prefix (the package's /etc file and its link
# are not part of a plain install).
[ -L "$prefix/bin/tenvo" ] || fail "bin/tenvo is not a symlink"
target=$(readlink "$prefix/bin/tenvo")
[ "$target" = ../lib/tenvo/tenvo ] || fail "bin/tenvo points to '$target', not ../lib/tenvo/tenvo"
program=$prefix/lib/tenvo/tenvo
if [ ! -f "$program" ] || [ -L "$program" ] || [ ! -x "$program" ]; then
  fail "lib/tenvo/tenvo is not an executable file"
fi
if [ ! -f "$program.cfg" ] || [ -L "$program.cfg" ]; then
  fail "lib/tenvo/tenvo.cfg is missing or is a link"
fi
cmp "$source/config/tenvo.cfg" "$program.cfg" ||
  fail "lib/tenvo/tenvo.cfg differs from config/tenvo.cfg (its CR LF line ends must stay)"
[ -f "$prefix/share/man/man1/tenvo.1.gz" ] || [ -f "$prefix/share/man/man1/tenvo.1" ] ||
  fail "no manual page in share/man/man1"
outside=$(find "$root" -mindepth 1 ! -path "$root/usr" ! -path "$prefix" ! -path "$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

# The installed command, run from a scratch folder of its own.
mkdir "$work/scratch"
status=0
# shellcheck disable=SC2086 # TENVO_EMULATOR: the emulator's words in a cross build
(cd "$work/scratch" && ${TENVO_EMULATOR:-} "$prefix/bin/tenvo" "$source/sample" files.bbs) \
  >"$work/console.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/console.txt"
  fail "the installed tenvo ended with exit code $status"
fi
grep -q 'Mission accomplished!' "$work/console.txt" || fail "no 'Mission accomplished!'"
if ! grep -q 'DIZVIEW v2.1 - FILE_ID.DIZ viewer for sysops' "$work/scratch/files.bbs"; then
  cat "$work/scratch/files.bbs"
  fail "no description from DIZVIEW.ZIP: the installed program did not use its tenvo.cfg"
fi
echo "PASS"
