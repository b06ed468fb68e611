#!/usr/bin/env bash
# Runs the program that takes the user guide's pictures (guide_tour) as
# scripts/screenshots does, under an Xvfb of its own, and checks that it
# went through every step and took every picture docs/guia.md shows. Keeps
# scripts/screenshots working as the window changes.
# Usage: guide_tour_check.sh GUIDE_TOUR SOURCE_DIR
set -euo pipefail
tour=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/files"
if ! VT_XVFB_SCREEN=1400x4000x24 "$root/tests/with_xvfb.sh" \
    "$tour" "$work/pictures" "$work/files" >"$work/tour.log" 2>&1; then
  cat "$work/tour.log" >&2
  exit 1
fi
failed=0
while IFS= read -r picture; do
  if ! identify "$work/pictures/$picture" >/dev/null 2>&1; then
    echo "guide_tour did not take $picture, which docs/guia.md shows" >&2
    failed=1
  fi
done < <(grep -o '!\[[^]]*\]([^)]*)' "$root/docs/guia.md" | sed 's/.*(\(.*\))/\1/')
exit "$failed"
