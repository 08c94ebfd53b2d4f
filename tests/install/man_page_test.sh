#!/bin/sh
# The manual page formats without a single groff warning (what `man -l` would show).
# Argument: the page.
set -eu
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "FAIL: groff is not installed (tools/test.sh installs it: groff-base)"
  exit 1
fi
# On a terminal too, UTF-8 (man in a UTF-8 locale, and the Windows package's tenvo.txt) and
# plain ASCII (man in the C locale), where a character the device lacks would be a warning
# and vanish from the text.
for device in "" -Tutf8 -Tascii; do
  status=0
  out=$(groff -man -ww -z $device "$page" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    printf '%s\n' "$out"
    echo "FAIL: groff -man -ww -z $device $page: exit code $status"
    exit 1
  fi
done
# The name of the example with an accented letter comes through whole.
if ! GROFF_NO_SGR=1 groff -man -Tutf8 -P-c -P-b -P-u -P-o "$page" 2>/dev/null | grep -q 'café\.zip'; then
  echo "FAIL: groff -man -Tutf8 $page does not print café.zip"
  exit 1
fi
echo "PASS"
