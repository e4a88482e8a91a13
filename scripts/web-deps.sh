#!/usr/bin/env bash
# The browser build's tools and libraries. Debian's emscripten has no SDL2 of its own (its ports
# download from outside), so the SDL2 family, freetype, SQLite, zlib and libcrypto are built here from
# Debian's own source packages into a static prefix kept outside the clone, under the cache folder,
# in a folder named by the versions that went into it: a second run finds it and costs nothing.
# Also Debian's Chromium and playwright-core (npm) for `make web-check`.
# Prints the prefix's path as its last line.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${TW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-web}"
playwright_version=1.66.1

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Debian packages: the compiler, the browser, and dpkg-source to unpack the source packages.
bash "$here/install-deps.sh" emscripten chromium dpkg-dev xz-utils python3 make cmake >&2

# The source packages and the binary package whose version names each (source and binary share
# their version for all of these).
sources=(libsdl2:libsdl2-dev libsdl2-image:libsdl2-image-dev libsdl2-ttf:libsdl2-ttf-dev
  libsdl2-mixer:libsdl2-mixer-dev freetype:libfreetype-dev sqlite3:libsqlite3-dev openssl:libssl-dev
  zlib:zlib1g-dev)
candidate() {
  apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ { print $2 }'
}
key="emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
for s in "${sources[@]}"; do
  v="$(candidate "${s#*:}")"
  if [ -z "$v" ] || [ "$v" = "(none)" ]; then
    echo "web-deps: no version of ${s#*:} in the package lists (run apt-get update)" >&2
    exit 1
  fi
  key+=" ${s%%:*}=$v"
done
# The recipe below is part of the key too: changing how a library is built builds it again.
key+=" recipe=$(sed -n '/^# recipe-start/,$p' "$0" | sha256sum | cut -c1-12)"
prefix="$cache_root/$(printf '%s' "$key" | sha256sum | cut -c1-16)"

# playwright-core, pinned, beside the prefixes (its own folder: the libraries' key does not change
# with it).
node_dir="$cache_root/node-playwright-$playwright_version"
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ]; then
  echo "web-deps: installing playwright-core $playwright_version" >&2
  mkdir -p "$node_dir"
  npm install --silent --no-audit --no-fund --prefix "$node_dir" "playwright-core@$playwright_version" >&2
fi

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# recipe-start
echo "web-deps: building the browser libraries into $prefix" >&2
echo "web-deps: $key" >&2
work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-web-src.XXXXXX")"
src_list=/etc/apt/sources.list.d/tarnwick-web-src.sources
cleanup() {
  if [ -f "$src_list" ]; then
    "${sudo_cmd[@]}" rm -f "$src_list"
    "${sudo_cmd[@]}" apt-get update -q >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A source entry for the same Debian archive the machine's binary entries name, in a file of its
# own, removed again on the way out (the trap above), whatever happens in between.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
else
  grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /'
fi > "$work/tarnwick-web-src.sources"
if [ ! -f /etc/apt/sources.list.d/debian.sources ]; then
  src_list=/etc/apt/sources.list.d/tarnwick-web-src.list
fi
"${sudo_cmd[@]}" cp "$work/tarnwick-web-src.sources" "$src_list"
"${sudo_cmd[@]}" apt-get update -q >&2

mkdir -p "$work/src"
cd "$work/src"
for s in "${sources[@]}"; do
  v="$(candidate "${s#*:}")"
  apt-get source -q "${s%%:*}=$v" >&2
done
src_dir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

export NODE_PATH=/usr/share/nodejs
export EM_CACHE_READONLY=1
jobs="${JOBS:-$(nproc)}"
# Built in place (the libraries' CMake and pkg-config files name their prefix); the stamp written
# last tells a finished prefix from one a failed run left.
rm -rf "$prefix"
mkdir -p "$prefix"
p="$prefix"
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$p" -DCMAKE_PREFIX_PATH="$p"
  -DCMAKE_FIND_ROOT_PATH="$p" -DBUILD_SHARED_LIBS=OFF)
build_cmake() {  # source folder, then its options
  local dir="$1"; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" "${cmake_common[@]}" "$@" >&2
  cmake --build "$dir/build-web" -j "$jobs" >&2
  cmake --install "$dir/build-web" >&2
}

# zlib first (the replays' compression, and freetype's compressed fonts): its library sources,
# compiled as they are.
zlib="$(src_dir zlib)"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
  emcc -O2 -DHAVE_UNISTD_H -c "$zlib/$c.c" -o "$work/zlib-$c.o"
done
mkdir -p "$p/lib" "$p/include"
emar rcs "$p/lib/libz.a" "$work"/zlib-*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$p/include/"

build_cmake "$(src_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build_cmake "$(src_dir freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_cmake "$(src_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build_cmake "$(src_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_MINIZ=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG_SAVE=OFF
build_cmake "$(src_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVE=ON

# SQLite: the amalgamation, one thread, no loadable extensions.
sqlite="$(src_dir sqlite3)"
(cd "$sqlite" && ./configure >&2 && make sqlite3.c >&2)
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$sqlite/sqlite3.c" -o "$work/sqlite3.o"
mkdir -p "$p/lib" "$p/include"
emar rcs "$p/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sqlite/sqlite3.h" "$sqlite/sqlite3ext.h" "$p/include/"

# libcrypto only (the cloud save's cipher and digests), generic 32-bit C, no threads.
openssl="$(src_dir openssl)"
(cd "$openssl" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads \
  no-shared no-dso no-engine no-sock no-ui-console no-tests no-afalgeng no-async \
  --prefix="$p" --openssldir="$p/ssl" >&2 && \
  make -j "$jobs" build_generated >&2 && make -j "$jobs" libcrypto.a >&2)
cp "$openssl/libcrypto.a" "$p/lib/"
cp -r "$openssl/include/openssl" "$p/include/"

printf '%s\n' "$key" > "$p/.complete"
echo "$prefix"
