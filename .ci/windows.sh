#!/usr/bin/env bash
# The Windows build: libconfig++ built from Debian's source, the programs
# cross-built with MinGW-w64, the unit and end-to-end tests run under wine
# in a prefix of the build tree, and the zip made by CPack and checked.
#   bash .ci/windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${KORVAN_JOBS:-$(nproc)}

# Debian keeps the 64-bit loader out of PATH.
export PATH="$PATH:/usr/lib/wine"
mkdir -p "$build"
build=$(cd "$build" && pwd)
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all

# libconfig++ (korvan-wp's BPQ reader), built once from Debian's source
# package and kept in the build tree (about 10 s the first time).
KORVAN_JOBS=$jobs bash .ci/libconfig-mingw.sh "$build/libconfig"
cmake -S . -B "$build" -G Ninja -DKORVAN_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
  -DKORVAN_BUILD_BENCHMARKS=OFF \
  -DKORVAN_LIBCONFIG_DIR="$build/libconfig/prefix"
cmake --build "$build" -j "$jobs"
# The prefix is made first, with output to /dev/null: the services wine
# starts then stay up and would otherwise hold a test's output open. One
# wine server serves the whole run.
wine64 wineboot --init > /dev/null 2>&1
wineserver -p || true
trap 'wineserver -k || true' EXIT
# A test whose wine server connection breaks ("wine client error ...
# Connection reset by peer", seen once in a loaded two-core run) is run
# again, up to twice; a real failure fails every time.
ctest --test-dir "$build" --output-on-failure -j "$jobs" \
  --repeat until-pass:3
(cd "$build" && cpack -G ZIP)
ls -l "$build"/package/*.zip
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
bash .ci/check-windows-zip.sh "$build"/package/korvan-*-windows-x86_64.zip \
  "$version"
