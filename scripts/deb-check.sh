#!/usr/bin/env bash
# Installs the Debian package into a fresh, minimal Debian 12 root and checks that it stands on its
# own there: apt resolves its dependencies from Debian's archive, `tarnwick --version`/`--help`
# print and exit 0, a headless run plays and keeps its profile under the XDG data folder, and the
# desktop entry's command opens the game's window (from the menu's point of view: its Exec line,
# run inside the root on a virtual display) with the icon it names in the hicolor theme.
#
#   scripts/deb-check.sh [BUILD_DIR]      (as root; needs the network to Debian's archive)
#
# The first run builds the Debian root with debootstrap (a few minutes) and keeps it, untouched,
# in $TW_DEB_ROOT (default /var/tmp/tarnwick-deb12/pristine); every check works on a fresh copy.
# Not part of `make test` or CI: it needs root, debootstrap and the archive.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
pristine="${TW_DEB_ROOT:-/var/tmp/tarnwick-deb12/pristine}"
mirror="${TW_DEB_MIRROR:-http://deb.debian.org/debian}"
say() { echo "deb-check: $*"; }
fail() { echo "deb-check: FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"
for tool in debootstrap Xvfb; do
  if ! command -v "$tool" > /dev/null; then
    say "installing $tool"
    package=$tool
    [ "$tool" = Xvfb ] && package=xvfb
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package" > /dev/null
  fi
done

# The package, from the release build.
say "making the package in $build"
(cd "$build" && cpack -G DEB > cpack.log) || { cat "$build/cpack.log"; fail "cpack"; }
deb="$(ls -t "$build"/tarnwick_*.deb | head -n 1)"
say "package $(basename "$deb") ($(du -h "$deb" | cut -f1))"

if [ ! -e "$pristine/.tarnwick-complete" ]; then
  say "building a minimal Debian 12 root in $pristine (once)"
  rm -rf "$pristine"
  mkdir -p "$(dirname "$pristine")"
  debootstrap --variant=minbase bookworm "$pristine" "$mirror" > "$(dirname "$pristine")/debootstrap.log" 2>&1 \
    || { tail -n 20 "$(dirname "$pristine")/debootstrap.log"; fail "debootstrap"; }
  touch "$pristine/.tarnwick-complete"
fi

root="$(mktemp -d /var/tmp/tarnwick-deb12/check.XXXXXX)"
mounted=()
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2> /dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
cp -a "$pristine/." "$root/"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "deb $mirror bookworm main" > "$root/etc/apt/sources.list"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root LANG=C.UTF-8 "$@"; }

say "apt-get install ./$(basename "$deb") in the fresh root"
cp "$deb" "$root/tmp/"
in_root apt-get update -q > "$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log"; fail "apt-get update"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" >> "$root/tmp/apt.log" 2>&1 \
  || { tail -n 30 "$root/tmp/apt.log"; fail "apt-get install of the package"; }
say "installed with $(grep -c '^Setting up' "$root/tmp/apt.log") packages set up"
[ -s "$root/usr/share/doc/tarnwick/copyright" ] || fail "no /usr/share/doc/tarnwick/copyright"

version="$(in_root tarnwick --version)" || fail "tarnwick --version exits non-zero"
echo "$version" | grep -q '^tarnwick [0-9]' || fail "--version printed: $version"
in_root tarnwick --help > /dev/null || fail "tarnwick --help exits non-zero"
say "$version; --help ok"

# A headless run, with the profile where SDL's preference path puts it.
in_root tarnwick sim --seconds 30 --seed 3 > "$root/tmp/sim.json" 2> "$root/tmp/sim.err" \
  || { cat "$root/tmp/sim.err"; fail "tarnwick sim"; }
grep -q '^timeElased: 29\.' "$root/tmp/sim.json" || { cat "$root/tmp/sim.json"; fail "sim printed no summary"; }
[ -d "$root/root/.local/share/Tarnwick" ] || fail "no profile under \$HOME/.local/share/Tarnwick"
in_root env XDG_DATA_HOME=/tmp/xdg tarnwick sim --seconds 2 --seed 3 > /dev/null 2>&1 || fail "sim with XDG_DATA_HOME"
[ -d "$root/tmp/xdg/Tarnwick" ] || fail "XDG_DATA_HOME was not used for the profile"
say "headless run ok; profile in ~/.local/share/Tarnwick and under \$XDG_DATA_HOME"

# The menu entry: valid, its icon installed in the theme, its command on PATH.
entry="$root/usr/share/applications/com.tarnwick.Tarnwick.desktop"
[ -f "$entry" ] || fail "no desktop entry in /usr/share/applications"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry" || fail "desktop entry"; fi
icon="$(sed -n 's/^Icon=//p' "$entry")"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
for size in 16 32 48 64 128 256 512; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon named $icon"
done
in_root sh -c "command -v ${exec_line%% *}" > /dev/null || fail "the entry's command ${exec_line%% *} is not on PATH"

# Start it as the menu would, in a window on a virtual display shared into the root, for a few
# seconds: it must still be running (no missing library, data or font), then it is closed.
say "starting \"$exec_line\" from the desktop entry on a virtual display"
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted+=("$root/tmp/.X11-unix")
in_root env DISPLAY=":$display" SDL_AUDIODRIVER=dummy sh -c "cd /root && timeout 8 $exec_line --log debug" \
  > "$root/tmp/window.log" 2>&1 &
game=$!
sleep 5
# A picture of the screen for the record, when the X tools are at hand (x11-apps, netpbm).
if command -v xwd > /dev/null && command -v xwdtopnm > /dev/null && command -v pnmtopng > /dev/null; then
  xwd -root -silent -display ":$display" | xwdtopnm 2> /dev/null | pnmtopng > "$build/deb-check-window.png" || true
  say "screen while the game ran: $build/deb-check-window.png"
fi
set +e
wait "$game"
rc=$?
set -e
kill "$xvfb" 2> /dev/null || true
wait "$xvfb" 2> /dev/null || true
xvfb=""
# timeout's 124: still running after eight seconds, as a game should be.
[ "$rc" -eq 124 ] || { cat "$root/tmp/window.log"; fail "the game did not stay open from the menu entry (exit $rc)"; }
grep -q "data: assets /usr/share/tarnwick/assets" "$root/tmp/window.log" \
  || { cat "$root/tmp/window.log"; fail "the windowed game did not read /usr/share/tarnwick"; }
say "the window stayed open until closed"
say "ok: $(basename "$deb") installs and runs on a fresh Debian 12"
