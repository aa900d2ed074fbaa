#!/usr/bin/env bash
# Times a whole korvan listing run against reading the same white-pages file
# with cat, for files of 10 000, 100 000 and 1 000 000 records, and reports
# korvan's peak resident memory.
#   bench/whitepages/compare_with_cat.sh BUILD_DIR [RUNS]
# Each figure is the median of RUNS runs (default 11) with the page cache
# warm; korvan and cat take turns so that both see the same machine load.
# Targets: at 1 000 000 records korvan takes at most 1.25 times as long as
# cat; its peak memory stays within 16 MiB and is no larger at 1 000 000
# records than at 10 000. Peak memory is the median of 5 runs; it wanders by
# some 100 KiB from run to run whatever the file (where the system places
# the stack and the heap), so "no larger" allows 256 KiB for that.
set -euo pipefail

build=$(cd "${1:?usage: compare_with_cat.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-11}
korvan=$build/korvan
korvan_wp=$build/korvan-wp
for program in "$korvan" "$korvan_wp"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

request='@B <Q1ABC> *AT'

source "$(dirname "$0")/../support/timing.sh"
source "$(dirname "$0")/../support/generators.sh"

# Peak resident memory of one korvan run, in KiB. GNU time (Debian package
# "time") reports it exactly; without it VmHWM is watched while korvan runs,
# with shell builtins only, which may miss the last moments of a run and so
# reads at most the true figure.
peak_rss_kib() {
  if /usr/bin/time -f %M true > /dev/null 2>&1; then
    /usr/bin/time -f %M -o "$work/rss" "$korvan" "$request"
    tail -n 1 "$work/rss"
  else
    local pid hwm=0 key value
    "$korvan" "$request" &
    pid=$!
    while [ -e "/proc/$pid/status" ]; do
      while read -r key value _; do
        [ "$key" = VmHWM: ] && hwm=$value
      done < "/proc/$pid/status" 2> /dev/null || true
    done
    wait "$pid"
    echo "$hwm"
  fi
}

printf '%10s %9s %11s %11s %7s %12s\n' records MiB 'korvan ms' 'cat ms' ratio 'peak RSS KiB'
declare -A ratio rss
for records in 10000 100000 1000000; do
  bbs=$work/bbs-$records
  make_listing_bbs "$korvan_wp" "$bbs" "$records"
  cd "$bbs"
  cat WP.DAT > /dev/null
  "$korvan" "$request"
  grep -q 'Korvan Found' B.OUT || { echo "korvan gave no listing" >&2; exit 1; }

  : > "$work/korvan.us"
  : > "$work/cat.us"
  for ((i = 0; i < runs; i++)); do
    time_us "$korvan" "$request" >> "$work/korvan.us"
    time_us cat WP.DAT >> "$work/cat.us"
  done
  k=$(median < "$work/korvan.us")
  c=$(median < "$work/cat.us")
  ratio[$records]=$(awk -v k="$k" -v c="$c" 'BEGIN { printf "%.3f", k / c }')
  rss[$records]=$(for ((i = 0; i < 5; i++)); do peak_rss_kib; done | median)
  printf '%10d %9.1f %11.2f %11.2f %7.3f %12d\n' "$records" \
    "$(awk -v b="$(stat -c %s WP.DAT)" 'BEGIN { print b / 1048576 }')" \
    "$(awk -v u="$k" 'BEGIN { print u / 1000 }')" \
    "$(awk -v u="$c" 'BEGIN { print u / 1000 }')" \
    "${ratio[$records]}" "${rss[$records]}"
  cd "$work"
done

if ! /usr/bin/time -f %M true > /dev/null 2>&1; then
  echo "peak RSS watched from /proc (approximate, low at 10 000 records):" \
    "install GNU time for exact figures"
fi
verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
echo "korvan <= 1.25 x cat at 1 000 000 records: $(verdict "$(awk -v r="${ratio[1000000]}" 'BEGIN { print (r <= 1.25) }')")"
echo "peak RSS <= 16 MiB: $(verdict "$(( rss[10000] <= 16384 && rss[100000] <= 16384 && rss[1000000] <= 16384 ))")"
echo "peak RSS at 1 000 000 no larger than at 10 000: $(verdict "$(( rss[1000000] <= rss[10000] + 256 ))")"
