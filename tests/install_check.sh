#!/usr/bin/env bash
# Installs the build tree into a fresh prefix (with a blank in its path, as a
# home folder may have) and checks what a desktop menu needs: the program, an
# entry that desktop-file-validate accepts and that starts that program, and
# the entry's icon.
# Usage: install_check.sh CMAKE BUILD_DIR
set -euo pipefail
cmake_command=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vt install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install check: $*" >&2; exit 1; }

"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null

exe="$prefix/bin/velorin_tambrix"
entry="$prefix/share/applications/velorin-tambrix.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/velorin-tambrix.svg"
[ -x "$exe" ] || fail "no program at $exe"
[ -f "$entry" ] || fail "no desktop entry at $entry"
[ -f "$icon" ] || fail "no icon at $icon"

# Errors make the validator fail; warnings and hints are refused as well.
report=$(desktop-file-validate "$entry" 2>&1) || fail "invalid entry: $report"
[ -z "$report" ] || fail "entry has warnings: $report"

expect_line() { grep -qxF -- "$1" "$entry" || fail "entry lacks the line '$1'"; }
expect_line "Type=Application"
expect_line "Name=VELORIN TAMBRIX"
expect_line "Categories=Office;"
expect_line "Icon=velorin-tambrix"
expect_line "Terminal=false"
expect_line "Exec=\"$exe\""
expect_line "Comment=Recupera y fideliza a tus clientes con campañas por WhatsApp"

head -c 200 "$icon" | grep -q '<svg' || fail "the icon is no SVG picture"
grep -q 'fill="#7E57C2"' "$icon" || fail "the icon is not the product's purple"
echo "install check: program, entry and icon in place under $prefix"
