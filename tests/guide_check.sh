#!/usr/bin/env bash
# Keeps the user guide (docs/guia.md) true to the program:
# - every text it quotes between « and » is a text the program shows, found
#   as it is in the sources (not in tests), so a renamed button or message
#   fails here until the guide follows; a quote ending in "…" stands for a
#   text that begins so (the send button's count follows);
# - every picture it shows exists in docs/;
# - the README links to it.
# Usage: guide_check.sh SOURCE_DIR
set -euo pipefail
root=$1
guide="$root/docs/guia.md"
failed=0

# Quotes may wrap across lines: join the lines first, then split at the quotes.
while IFS= read -r quoted; do
  quoted=${quoted%…}
  quoted=${quoted% }
  [ -n "$quoted" ] || continue
  if ! grep -rqF --include='*.cpp' --include='*.h' --exclude='*_test.cpp' -- "$quoted" "$root/src"; then
    echo "docs/guia.md quotes «$quoted», which no source file holds" >&2
    failed=1
  fi
done < <(tr '\n' ' ' <"$guide" | sed 's/  */ /g' | grep -o '«[^»]*»' | sed 's/^«//; s/»$//' | sort -u)

while IFS= read -r picture; do
  if [ ! -f "$root/docs/$picture" ]; then
    echo "docs/guia.md shows $picture, which is not in docs/" >&2
    failed=1
  fi
done < <(grep -o '!\[[^]]*\]([^)]*)' "$guide" | sed 's/.*(\(.*\))/\1/')

if ! head -n 5 "$root/README.md" | grep -qF '(docs/guia.md)'; then
  echo "README.md does not link docs/guia.md near its top" >&2
  failed=1
fi
exit "$failed"
