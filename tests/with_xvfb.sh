#!/usr/bin/env bash
# Runs a command under an X server of its own: a fresh Xvfb on the first free
# display (chosen by the server itself, so that runs side by side never race
# for a number), gone when the command ends.
# Usage: with_xvfb.sh COMMAND [ARGS...]
# VT_XVFB_SCREEN sets the screen (default 1600x1200x24).
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${VT_XVFB_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do
  if [ -s "$work/display" ]; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with_xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$work/display" ] || { echo "with_xvfb: Xvfb gave no display within 10 s" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")" "$@"
