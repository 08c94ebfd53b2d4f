#!/bin/sh
# The manual page formats without a single groff warning (what `man -l` would show).
# Argument: the page.
set -eu
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "SKIP: groff is not installed"
  exit 77
fi
status=0
out=$(groff -man -ww -z "$page" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "FAIL: groff -man -ww -z $page: exit code $status"
  exit 1
fi
echo "PASS"
