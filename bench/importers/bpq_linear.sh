#!/usr/bin/env bash
# Times korvan-wp import of LinBPQ's WP.cfg at 25 000 and 100 000 entries,
# against the import of a WP Update bulletin file of the same entries and
# against cp of the WP.cfg into the output's directory.
#   bench/importers/bpq_linear.sh BUILD_DIR [RUNS]
# The WP.cfg is as LinBPQ writes it (make_bpq_files in
# bench/support/generators.sh, with perl). Each time is the median of RUNS
# runs (default 5) with the page cache warm; the runs take turns.
# The same file with a comment before it, which korvan-wp's own reader of
# the plain form declines, is timed too: it is read with libconfig.
# Target: the time grows linearly either way, 4 times the entries at most 5
# times the time.
set -euo pipefail

build=$(cd "${1:?usage: bpq_linear.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
korvan_wp=$build/korvan-wp
[ -x "$korvan_wp" ] || { echo "missing $korvan_wp: build it first" >&2; exit 2; }
command -v perl > /dev/null || { echo "perl is needed to make the files" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/timing.sh
. "$here/../support/timing.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-bpq-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

# shellcheck source=../support/generators.sh
. "$here/../support/generators.sh"
make_files() {
  make_bpq_files "$1" "$work/WP$1.cfg" "$work/wp$1.txt"
  { echo "# read with libconfig"; cat "$work/WP$1.cfg"; } > "$work/WPc$1.cfg"
}

import_bpq() { "$korvan_wp" import --from bpq --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/WP$1.cfg" 2> /dev/null; }
import_libconfig() { "$korvan_wp" import --from bpq --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/WPc$1.cfg" 2> /dev/null; }
import_bulletin() { "$korvan_wp" import --from bulletin --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/wp$1.txt" 2> /dev/null; }
copy_cfg() { cp "$work/WP$1.cfg" "$work/out/WP.cfg.copy"; }

declare -A result
for entries in 25000 100000; do
  make_files "$entries"
  cat "$work/WP$entries.cfg" "$work/wp$entries.txt" > /dev/null
  "$korvan_wp" import --from bpq --as-of 2025-12-31 -o "$work/out/WP.DAT" \
    "$work/WP$entries.cfg" 2> "$work/summary"
  records=$(( $(stat -c %s "$work/out/WP.DAT") / 272 ))
  [ "$records" = $(( entries + 1 )) ] ||
    { echo "the import wrote $records records: $(cat "$work/summary")" >&2; exit 1; }
  : > "$work/bpq.us"; : > "$work/libconfig.us"; : > "$work/bulletin.us"; : > "$work/cp.us"
  for ((i = 0; i < runs; i++)); do
    time_us import_bpq "$entries" >> "$work/bpq.us"
    time_us import_libconfig "$entries" >> "$work/libconfig.us"
    time_us import_bulletin "$entries" >> "$work/bulletin.us"
    time_us copy_cfg "$entries" >> "$work/cp.us"
  done
  for kind in bpq libconfig bulletin cp; do
    result[$kind$entries]=$(median < "$work/$kind.us")
  done
  result[size$entries]=$(stat -c %s "$work/WP$entries.cfg")
done

ms() { awk -v u="$1" 'BEGIN { printf "%.1f ms", u / 1000 }'; }
for entries in 25000 100000; do
  printf '%-44s %12s\n' "WP.cfg, $entries entries:" \
    "$(awk -v b="${result[size$entries]}" 'BEGIN { printf "%.1f MiB", b / 1048576 }')"
  printf '%-44s %12s\n' "  korvan-wp import --from bpq" "$(ms "${result[bpq$entries]}")"
  printf '%-44s %12s\n' "  the same read with libconfig" "$(ms "${result[libconfig$entries]}")"
  printf '%-44s %12s\n' "  korvan-wp import --from bulletin (same)" "$(ms "${result[bulletin$entries]}")"
  printf '%-44s %12s\n' "  cp of the WP.cfg" "$(ms "${result[cp$entries]}")"
done
for kind in bpq libconfig; do
  growth=$(awk -v a="${result[${kind}25000]}" -v b="${result[${kind}100000]}" 'BEGIN { printf "%.2f", b / a }')
  label="4 x the entries: times the time"
  [ "$kind" = libconfig ] && label="$label (libconfig)"
  printf '%-44s %12s\n' "$label" "$growth"
  echo "linear (at most 5 x): $(awk -v g="$growth" 'BEGIN { print (g <= 5) ? "met" : "MISSED" }')"
done
