#!/usr/bin/env bash
# Times korvan on each target it is built for, next to programs of the same
# target under the same emulator: the listing of a 1 000 000-record file
# against cat of that file, and a What reply (a request without a command
# word) against true. Each build directory is one target: a native build
# runs as it is, a cross build through its toolchain file's emulator
# (qemu-user), with cat and true taken from the target's coreutils package
# (fetched with apt-get download, as it cannot be installed beside the
# build machine's).
#   bench/platforms/compare_targets.sh BUILD_DIR... [-- RUNS]
#   e.g. compare_targets.sh build build-arm64 build-armhf
# Each figure is the median of RUNS runs (default 11) with the page cache
# warm; the programs take turns so that all see the same machine load. The
# reply files of every target are compared too: they must be the same bytes.
# Under emulation the ratios say little about real hardware; no target is
# set for them.
set -euo pipefail

builds=()
runs=11
while [ $# -gt 0 ]; do
  case $1 in
    --) runs=${2:?RUNS after --}; shift 2 ;;
    *) builds+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[ ${#builds[@]} -gt 0 ] ||
  { echo "usage: compare_targets.sh BUILD_DIR... [-- RUNS]" >&2; exit 2; }

source "$(dirname "$0")/../support/timing.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-targets.XXXXXX")
trap 'rm -rf "$work"' EXIT

listing='@B <Q1ABC> *AT'
what='@W <Q1ABC> *'

cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# The target's Debian architecture and emulator command line (one word a
# line), as the build's toolchain file gives them; nothing for a native
# build.
describe_target() {
  local toolchain
  toolchain=$(cache_value "$1" CMAKE_TOOLCHAIN_FILE)
  if [ -z "$toolchain" ]; then
    dpkg --print-architecture
    return
  fi
  cat > "$work/describe.cmake" <<CMAKE
include("$toolchain")
message("\${KORVAN_TARGET_DEBIAN_ARCHITECTURE}")
foreach(word \${CMAKE_CROSSCOMPILING_EMULATOR})
  message("\${word}")
endforeach()
CMAKE
  cmake -P "$work/describe.cmake" 2>&1
}

# The directory holding cat and true of the architecture.
target_tools() {
  local arch=$1
  if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    echo /bin
    return
  fi
  local dir=$work/coreutils-$arch
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    (cd "$dir" && apt-get download -q "coreutils:$arch" >/dev/null 2>&1) ||
      { echo "cannot fetch coreutils:$arch with apt-get download" >&2; exit 1; }
    dpkg-deb -x "$dir"/coreutils_*.deb "$dir/root"
  fi
  echo "$dir/root/bin"
}

korvan_wp=
for build in "${builds[@]}"; do
  [ -x "$build/korvan" ] || { echo "missing $build/korvan: build it first" >&2; exit 2; }
  if [ -z "$(cache_value "$build" CMAKE_TOOLCHAIN_FILE)" ]; then
    korvan_wp=$build/korvan-wp
  fi
done

# One white-pages file for every target, made by a native korvan-wp when one
# is among the builds, else by the first build's under its emulator.
bbs=$work/bbs
mkdir "$bbs"
if [ -n "$korvan_wp" ]; then
  "$korvan_wp" gen --records 1000000 --seed 1 > "$bbs/WP.DAT"
else
  mapfile -t first < <(describe_target "${builds[0]}")
  "${first[@]:1}" "${builds[0]}/korvan-wp" gen --records 1000000 --seed 1 > "$bbs/WP.DAT"
fi
printf '.\\\r\nWP.DAT\r\nWP.DAT\r\nBenchmark BBS\r\n' > "$bbs/KORVAN.CFG"
cd "$bbs"
cat WP.DAT > /dev/null

ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf 'white pages: 1 000 000 records, %.1f MiB; median of %d runs\n' \
  "$(awk -v b="$(stat -c %s WP.DAT)" 'BEGIN { print b / 1048576 }')" "$runs"
printf '%-8s %12s %9s %7s %10s %9s %7s\n' target 'listing ms' 'cat ms' ratio \
  'What ms' 'true ms' ratio
same=yes
for build in "${builds[@]}"; do
  mapfile -t target < <(describe_target "$build")
  arch=${target[0]}
  emulator=("${target[@]:1}")
  tools=$(target_tools "$arch")
  korvan=("${emulator[@]}" "$build/korvan")
  rm -f B.OUT W.OUT
  "${korvan[@]}" "$listing"
  "${korvan[@]}" "$what"
  grep -q 'Korvan Found' B.OUT || { echo "$arch: korvan gave no listing" >&2; exit 1; }
  if [ -f "$work/B.OUT" ]; then
    cmp -s B.OUT "$work/B.OUT" && cmp -s W.OUT "$work/W.OUT" || same=no
  else
    cp B.OUT W.OUT "$work/"
  fi
  for name in listing cat what true; do : > "$work/$name.us"; done
  for ((i = 0; i < runs; i++)); do
    time_us "${korvan[@]}" "$listing" >> "$work/listing.us"
    time_us "${emulator[@]}" "$tools/cat" WP.DAT >> "$work/cat.us"
    time_us "${korvan[@]}" "$what" >> "$work/what.us"
    time_us "${emulator[@]}" "$tools/true" >> "$work/true.us"
  done
  l=$(median < "$work/listing.us")
  c=$(median < "$work/cat.us")
  w=$(median < "$work/what.us")
  t=$(median < "$work/true.us")
  printf '%-8s %12s %9s %7s %10s %9s %7s\n' "$arch" "$(ms "$l")" "$(ms "$c")" \
    "$(ratio "$l" "$c")" "$(ms "$w")" "$(ms "$t")" "$(ratio "$w" "$t")"
done
echo "the same reply bytes on every target: $same"
