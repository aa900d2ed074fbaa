#!/usr/bin/env bash
# Times korvan.exe under wine next to what the same machine does anyway: the
# listing of a 1,000,000-record white-pages file (*AT) and a What reply
# (a request without a command word), next to `cmd /c type` of that file into
# NUL and a trivial program (`cmd /c exit`), each the best of RUNS runs. A measurement, not a test:
# under emulation the figures say little about a real Windows machine.
#   bench/platforms/windows.sh WINDOWS_BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: windows.sh WINDOWS_BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
source=$(cd "$(dirname "$0")/../.." && pwd)
export PATH="$PATH:/usr/lib/wine"
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}" WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine)

bbs=$(mktemp -d "${TMPDIR:-/tmp}/korvan-bench-win.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$bbs"' EXIT
cp -R "$source/examples/bbs/." "$bbs"
cd "$bbs"
"$wine" "$build/korvan-wp.exe" gen --records 1000000 --seed 7 > WP.DAT
wineserver -p || true  # one wine server for every run, as on a machine that is up

# The best wall-clock time of the command, in seconds.
best() {
  local fastest=""
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$fastest" ] || [ "$(echo "$took < $fastest" | bc -l)" = 1 ]; then
      fastest=$took
    fi
  done
  printf '%.3f' "$fastest"
}

listing=$(best "$wine" "$build/korvan.exe" '@U7 <Q1ABC> *AT')
what=$(best "$wine" "$build/korvan.exe" '@U7 <Q1ABC> *')
# Into NUL inside cmd: a console pipe through wine would be timed instead.
type=$(best "$wine" cmd /c 'type WP.DAT > NUL')
trivial=$(best "$wine" cmd /c exit 0)
ratio() { printf '%.3g' "$(echo "$1 / $2" | bc -l)"; }
echo "records           1000000 ($(stat -c %s WP.DAT) bytes), best of $runs"
echo "listing *AT       $listing s  = $(ratio "$listing" "$type") x type of the file"
echo "What reply *      $what s  = $(ratio "$what" "$trivial") x a trivial program"
echo "cmd /c type > NUL $type s"
echo "cmd /c exit 0     $trivial s"
