#!/usr/bin/env bash
# Every speed and memory figure korvan is held to, one row each: what was
# measured, the figure, the goal, and whether it is met.
#   bench/run.sh BUILD_DIR
# With public tools only: bash, perl, GNU time and taskset (strace, where
# installed, adds the system calls of a start). Each time is the median of
# paired runs (bench/support/timing.sh) with the page cache warm, every run
# pinned by taskset to the CPUs of KORVAN_BENCH_CPUS (a taskset list, by
# default the last four this shell may use): the one-core rows to its first
# CPU, the four-core row to four of them, or the row says it had fewer.
# Under CI=true the runs are fewer (the machines are small and shared; the
# sizes stay those of the goals), and the runner says so. It never fails on
# a figure: it exits non-zero only when it cannot measure.
set -euo pipefail

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
for program in korvan korvan-wp; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build it first" >&2; exit 2; }
done
for tool in perl taskset; do
  command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 2; }
done
/usr/bin/time -f %M true > /dev/null 2>&1 ||
  { echo "GNU time (Debian package \"time\") is needed for peak memory" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/timing.sh
. "$here/support/timing.sh"
# shellcheck source=support/generators.sh
. "$here/support/generators.sh"

if [ "${CI:-}" = true ]; then
  start_runs=100 listing_runs=5 import_runs=3
  echo "CI=true: fewer runs (start-up $start_runs pairs, listings $listing_runs, imports $import_runs)"
else
  start_runs=300 listing_runs=11 import_runs=11
fi

# The CPUs the runs are pinned to.
if [ -n "${KORVAN_BENCH_CPUS:-}" ]; then
  cpu_list=$KORVAN_BENCH_CPUS
else
  allowed=$(taskset -cp $$ | sed 's/.*: //')
  cpu_list=$(perl -e 'my @c; for (split /,/, $ARGV[0]) { my ($a, $b) = split /-/; push @c, $a .. ($b // $a); }
                      print join(",", @c[($#c > 3 ? $#c - 3 : 0) .. $#c]);' "$allowed")
fi
one_cpu=${cpu_list%%,*}
four_cpus=$(echo "$cpu_list" | cut -d, -f1-4)
four_count=$(echo "$four_cpus" | tr , '\n' | wc -l)

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

korvan=$build/korvan
korvan_wp=$build/korvan-wp
row() { printf '%-46s %-30s %-22s %s\n' "$1" "$2" "$3" "$4"; }
verdict() { if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; then echo met; else echo MISSED; fi; }
ms() { awk -v u="$1" 'BEGIN { printf "%.2f ms", u / 1000 }'; }

# Start-up: the What reply (*W) in the sample BBS directory, next to
# /bin/true; the system calls and minor faults of one run of each.
start_up() {
  local bbs=$work/start
  cp -r "$here/../examples/bbs" "$bbs"
  cd "$bbs"
  local figures ratio
  figures=$(taskset -c "$one_cpu" bash -c '. "$0"; paired_times "$@"' \
    "$here/support/timing.sh" "$start_runs" "$korvan" '@U7 <Q1ABC> *W' -- /bin/true)
  ratio=${figures%% *}
  row "What reply (*W), start-up" "$ratio x /bin/true" "<= 1.25 x" "$(verdict "$ratio" 1.25)"
  local faults true_faults
  faults=$(/usr/bin/time -f %R "$korvan" '@U7 <Q1ABC> *W' 2>&1 >/dev/null | tail -n 1)
  true_faults=$(/usr/bin/time -f %R /bin/true 2>&1 | tail -n 1)
  row "  minor faults" "$faults (/bin/true $true_faults)" "" ""
  if command -v strace > /dev/null; then
    local calls true_calls
    calls=$(strace -f -c -o "$work/calls" "$korvan" '@U7 <Q1ABC> *W' && awk '$NF == "total" { print $4 }' "$work/calls")
    true_calls=$(strace -f -c -o "$work/calls" /bin/true && awk '$NF == "total" { print $4 }' "$work/calls")
    row "  system calls" "$calls (/bin/true $true_calls)" "" ""
  fi
  cd "$work"
}

listing=('@B <Q1ABC> *AT')
# The smaller listings are held to what they took before the scan was split
# (1.1.0, the median of three runs of this runner on one pinned core of a
# loaded machine): no worse.
declare -A before=([10000]=1.70 [100000]=1.49)
declare -A label=([10000]="10 000" [100000]="100 000")
# The listing of RECORDS generated records, pinned to CPUS, next to cat of
# the file to /dev/null; prints the ratio.
listing_against_cat() {
  local records=$1 cpus=$2
  cd "$work/bbs-$records"
  local figures
  figures=$(taskset -c "$cpus" bash -c '. "$0"; paired_times "$@"' \
    "$here/support/timing.sh" "$listing_runs" "$korvan" "${listing[@]}" -- cat WP.DAT)
  cd "$work"
  echo "${figures%% *}"
}

listings() {
  for records in 10000 100000 1000000; do
    make_listing_bbs "$korvan_wp" "$work/bbs-$records" "$records"
    (cd "$work/bbs-$records" && cat WP.DAT > /dev/null && "$korvan" "${listing[@]}" &&
       grep -q 'Korvan Found' B.OUT) || { echo "korvan gave no listing" >&2; exit 1; }
  done
  local ratio
  ratio=$(listing_against_cat 1000000 "$one_cpu")
  row "AT listing, 1 000 000 records, one core" "$ratio x cat > /dev/null" "<= 1.0 x" "$(verdict "$ratio" 1.0)"
  ratio=$(listing_against_cat 1000000 "$four_cpus")
  if [ "$four_count" -ge 4 ]; then
    row "AT listing, 1 000 000 records, four cores" "$ratio x cat > /dev/null" "<= 0.6 x" "$(verdict "$ratio" 0.6)"
  else
    row "AT listing, 1 000 000 records, $four_count cores" "$ratio x cat > /dev/null" "<= 0.6 x on four" "not judged: $four_count cores"
  fi
  for records in 10000 100000; do
    ratio=$(listing_against_cat "$records" "$one_cpu")
    row "AT listing, ${label[$records]} records, one core" "$ratio x cat > /dev/null" \
      "<= ${before[$records]} x (no worse)" "$(verdict "$ratio" "${before[$records]}")"
  done
  local peak
  cd "$work/bbs-1000000"
  peak=$(for ((i = 0; i < 5; i++)); do
           /usr/bin/time -f %M -o "$work/rss" taskset -c "$four_cpus" "$korvan" "${listing[@]}"
           tail -n 1 "$work/rss"
         done | median)
  cd "$work"
  row "  peak memory, 1 000 000 records" "$peak KiB" "<= 16384 KiB" "$(verdict "$peak" 16384)"
  rm -rf "$work"/bbs-*
}

imports() {
  mkdir "$work/out"
  make_fbb_wp_sys 1000000 > "$work/WP.SYS"
  cat "$work/WP.SYS" > /dev/null
  local figures ratio
  figures=$(taskset -c "$one_cpu" bash -c '. "$0"; paired_times "$@"' "$here/support/timing.sh" "$import_runs" \
    "$korvan_wp" import --from fbb --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/WP.SYS" -- \
    cp "$work/WP.SYS" "$work/out/WP.SYS.copy" 2> /dev/null)
  ratio=${figures%% *}
  row "import --from fbb, 1 000 000 entries" "$ratio x cp" "<= 2.0 x" "$(verdict "$ratio" 2.0)"
  rm -f "$work/WP.SYS" "$work/out"/*
  make_bpq_files 25000 "$work/WP.cfg" "$work/wp.txt"
  figures=$(taskset -c "$one_cpu" bash -c '. "$0"; paired_times "$@"' "$here/support/timing.sh" "$import_runs" \
    "$korvan_wp" import --from bpq --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/WP.cfg" -- \
    "$korvan_wp" import --from bulletin --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/wp.txt" 2> /dev/null)
  ratio=${figures%% *}
  row "import --from bpq, 25 000 entries" "$ratio x the bulletin" "<= 3.0 x" "$(verdict "$ratio" 3.0)"
}

echo "pinned to CPU $one_cpu (one core) and $four_cpus ($four_count cores)"
row work figure goal verdict
start_up
listings
imports
