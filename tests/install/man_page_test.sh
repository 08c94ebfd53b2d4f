#!/bin/sh
# The manual page formats without a single groff warning (what `man -l` would show).
# Argument: the page.
set -eu
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "FAIL: groff is not installed (tools/test.sh installs it: groff-base)"
  exit 1
fi
status=0
out=$(groff -man -ww -z "$page" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "FAIL: groff -man -ww -z $page: exit code $status"
  exit 1
fi
echo "PASS"
