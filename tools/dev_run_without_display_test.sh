#!/usr/bin/env bash
# "./dev run" on a machine without a display says so in one line, fails, and neither builds
# nor starts anything. Its build and state folders here are throw-away ones.
set -u
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORVANE_BUILD_DIR="$scratch/build" \
  ORVANE_STATE_DIR="$scratch/state" timeout 60 bash "$root/dev" run 2>&1) || rc=$?
lines=$(printf '%s\n' "$out" | wc -l)
if [ "$rc" -ne 1 ] || [ "$lines" -ne 1 ] || [[ "$out" != "[dev] run: no display"* ]] || [ -e "$scratch/build" ]; then
  printf 'exit %s, %s lines:\n%s\n' "$rc" "$lines" "$out" >&2
  exit 1
fi
