#!/usr/bin/env bash
# Times korvan-wp import of a 1 000 000-entry FBB WP.SYS (202-byte records)
# against cp of the same file into the output's directory, and reports the
# peak resident memory of importing WP Update bulletins of 1 000 000 lines,
# once with 100 000 calls updated ten times each and once with 1 000 000
# calls seen once.
#   bench/importers/compare_with_cp.sh BUILD_DIR [RUNS]
# Each time is the median of RUNS runs (default 11) with the page cache
# warm; the import and cp take turns so that both see the same machine
# load. The files are made with perl (bench/support/generators.sh).
# Targets: the import takes at most 2.5 times as long as cp; importing the
# bulletins peaks under 64 MiB.
set -euo pipefail

build=$(cd "${1:?usage: compare_with_cp.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-11}
korvan_wp=$build/korvan-wp
[ -x "$korvan_wp" ] || { echo "missing $korvan_wp: build it first" >&2; exit 2; }
command -v perl > /dev/null || { echo "perl is needed to make the files" >&2; exit 2; }
/usr/bin/time -f %M true > /dev/null 2>&1 ||
  { echo "GNU time (Debian package \"time\") is needed for peak memory" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
entries=1000000

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/timing.sh
. "$here/../support/timing.sh"
# shellcheck source=../support/generators.sh
. "$here/../support/generators.sh"

make_fbb_wp_sys "$entries" > "$work/WP.SYS"
make_bulletins "$entries" 100000 > "$work/repeated.txt"
make_bulletins "$entries" "$entries" > "$work/distinct.txt"

out=$work/out
mkdir "$out"
import_fbb() { "$korvan_wp" import --from fbb --as-of 2025-12-31 -o "$out/WP.DAT" "$work/WP.SYS"; }
copy_fbb() { cp "$work/WP.SYS" "$out/WP.SYS.copy"; }

cat "$work/WP.SYS" > /dev/null
import_fbb 2> "$work/summary"
records=$(( $(stat -c %s "$out/WP.DAT") / 272 ))
[ "$records" = $(( entries + 1 )) ] ||
  { echo "the import wrote $records records: $(cat "$work/summary")" >&2; exit 1; }
: > "$work/import.us"
: > "$work/cp.us"
for ((i = 0; i < runs; i++)); do
  time_us import_fbb 2> /dev/null >> "$work/import.us"
  time_us copy_fbb 2> /dev/null >> "$work/cp.us"
done
k=$(median < "$work/import.us")
c=$(median < "$work/cp.us")
ratio=$(awk -v k="$k" -v c="$c" 'BEGIN { printf "%.2f", k / c }')

peak_kib() {
  /usr/bin/time -f %M -o "$work/rss" "$korvan_wp" import --from bulletin \
    --as-of 2025-12-31 -o "$out/WP.DAT" "$1" 2> /dev/null
  tail -n 1 "$work/rss"
}
rss_repeated=$(for ((i = 0; i < 3; i++)); do peak_kib "$work/repeated.txt"; done | median)
rss_distinct=$(for ((i = 0; i < 3; i++)); do peak_kib "$work/distinct.txt"; done | median)

printf '%-44s %10s\n' "FBB WP.SYS, $entries entries:" "$(awk -v b="$(stat -c %s "$work/WP.SYS")" 'BEGIN { printf "%.1f MiB", b / 1048576 }')"
printf '%-44s %10.1f ms\n' "  korvan-wp import --from fbb" "$(awk -v u="$k" 'BEGIN { print u / 1000 }')"
printf '%-44s %10.1f ms\n' "  cp to the output's directory" "$(awk -v u="$c" 'BEGIN { print u / 1000 }')"
printf '%-44s %10s\n' "  ratio" "$ratio"
printf '%-44s %10d KiB\n' "bulletins, $entries lines, 100000 calls: peak" "$rss_repeated"
printf '%-44s %10d KiB\n' "bulletins, $entries lines, $entries calls: peak" "$rss_distinct"
verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
echo "import <= 2.5 x cp: $(verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 2.5) }')")"
echo "bulletins peak < 64 MiB: $(verdict "$(( rss_repeated < 65536 && rss_distinct < 65536 ))")"
