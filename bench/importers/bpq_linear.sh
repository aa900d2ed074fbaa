#!/usr/bin/env bash
# Times korvan-wp import of LinBPQ's WP.cfg at 25 000 and 100 000 entries,
# against the import of a WP Update bulletin file of the same entries and
# against cp of the WP.cfg into the output's directory.
#   bench/importers/bpq_linear.sh BUILD_DIR [RUNS]
# The WP.cfg is as LinBPQ writes it: top-level groups R0 ... Rn, R0 an empty
# control record, "Rn : " with a trailing blank, every setting, the times
# as int64 with an L. Each time is the median of RUNS runs (default 5) with
# the page cache warm; the runs take turns. The files are made with perl.
# Target: the time grows linearly, 4 times the entries at most 5 times the
# time.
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

# Entry i: a call of six letters and digits, unique for each i, 300 home
# BBSs, dates over the last two years; as a WP.cfg group or a bulletin line.
make_files() {
  local entries=$1
  perl -e '
    sub call { my ($i) = @_; my $c = "";
      for (1 .. 5) { $c = substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", $i % 36, 1) . $c; $i = int($i / 36); }
      return "Q" . $c; }
    my ($entries, $cfg, $txt) = @ARGV;
    open(my $c, ">", $cfg) or die; open(my $t, ">", $txt) or die;
    print $c "R0 : \n{\n  c = \"\";\n  n = \"\";\n  T = 0;\n  ch = 0;\n  s = 0;\n  h = \"\";\n  sh = \"\";\n  z = \"\";\n  sz = \"\";\n  q = \"\";\n  sq = \"\";\n  m = 0L;\n  ls = 0L;\n};\n";
    print $t "SB WP @ WW < Q8BBS\nWP Update\nR:251224/1005Z 1235\@Q9BBS.#23.GBR.EU\n\n";
    for my $i (1 .. $entries) {
      my $seen = 1700000000 + ($i * 7919) % 63072000;
      $seen -= $seen % 86400;
      my $home = sprintf("Q%dB%03d.#%02d.GBR.EU", $i % 10, $i % 300, $i % 50);
      my $call = call($i);
      print $c "R$i : \n{\n  c = \"$call\";\n  n = \"Name\";\n  T = 85;\n  ch = 1;\n  s = 1;\n  h = \"$home\";\n  sh = \"$home\";\n  z = \"12345\";\n  sz = \"12345\";\n  q = \"Anytown \";\n  sq = \"Anytown\";\n  m = ${seen}L;\n  ls = ${seen}L;\n};\n";
      my @d = gmtime($seen);
      printf $t "On %02d%02d%02d %s/U @ %s zip 12345 Name Anytown\n", $d[5] % 100, $d[4] + 1, $d[3], $call, $home;
    }
    print $t "/EX\n";' "$entries" "$work/WP$entries.cfg" "$work/wp$entries.txt"
}

import_bpq() { "$korvan_wp" import --from bpq --as-of 2025-12-31 -o "$work/out/WP.DAT" "$work/WP$1.cfg" 2> /dev/null; }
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
  : > "$work/bpq.us"; : > "$work/bulletin.us"; : > "$work/cp.us"
  for ((i = 0; i < runs; i++)); do
    time_us import_bpq "$entries" >> "$work/bpq.us"
    time_us import_bulletin "$entries" >> "$work/bulletin.us"
    time_us copy_cfg "$entries" >> "$work/cp.us"
  done
  for kind in bpq bulletin cp; do
    result[$kind$entries]=$(median < "$work/$kind.us")
  done
  result[size$entries]=$(stat -c %s "$work/WP$entries.cfg")
done

ms() { awk -v u="$1" 'BEGIN { printf "%.1f ms", u / 1000 }'; }
for entries in 25000 100000; do
  printf '%-44s %12s\n' "WP.cfg, $entries entries:" \
    "$(awk -v b="${result[size$entries]}" 'BEGIN { printf "%.1f MiB", b / 1048576 }')"
  printf '%-44s %12s\n' "  korvan-wp import --from bpq" "$(ms "${result[bpq$entries]}")"
  printf '%-44s %12s\n' "  korvan-wp import --from bulletin (same)" "$(ms "${result[bulletin$entries]}")"
  printf '%-44s %12s\n' "  cp of the WP.cfg" "$(ms "${result[cp$entries]}")"
done
growth=$(awk -v a="${result[bpq25000]}" -v b="${result[bpq100000]}" 'BEGIN { printf "%.2f", b / a }')
printf '%-44s %12s\n' "4 x the entries: times the time" "$growth"
echo "linear (at most 5 x): $(awk -v g="$growth" 'BEGIN { print (g <= 5) ? "met" : "MISSED" }')"
