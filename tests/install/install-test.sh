#!/usr/bin/env bash
# Installs the built game to a fresh prefix and checks the installed copy stands on its own: the
# desktop entry and metainfo validate, the icons are there, and the installed binary renders a
# picture from the data under its own prefix.
#   install-test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

fail() { echo "install: $*" >&2; exit 1; }
bin="$prefix/bin/tarnwick"
[ -x "$bin" ] || fail "no binary at $bin"
data="$prefix/share/tarnwick"
for f in assets/templates assets/localization assets/sound generated/art/sprites.json generated/art/atlas_0.png deployment.json; do
  [ -e "$data/$f" ] || fail "missing $data/$f"
done
desktop="$prefix/share/applications/com.tarnwick.Tarnwick.desktop"
metainfo="$prefix/share/metainfo/com.tarnwick.Tarnwick.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"
for size in 16 32 48 64 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwick.png" ] || fail "no ${size}px icon"
done
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$desktop"; fi
if command -v appstreamcli > /dev/null; then appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" || { cat "$work/appstream.log"; fail "metainfo does not validate"; }; fi

"$bin" --version | grep -q '^tarnwick ' || fail "--version prints no version"
"$bin" --help > /dev/null || fail "--help fails"

# Run from elsewhere, so nothing is found relative to the working folder.
cd "$work"
"$bin" shot --profile "$work/profile" --seed 7 --frames 2 --out "$work/menu.png" --log debug 2> "$work/err.txt" \
  || { cat "$work/err.txt"; fail "the installed game cannot render"; }
grep -q "data: assets $data/assets" "$work/err.txt" || { cat "$work/err.txt"; fail "the installed game did not read its own data"; }
[ -s "$work/menu.png" ] || fail "no picture written"
echo "install: ok"
