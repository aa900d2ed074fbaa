#!/usr/bin/env bash
# Times 1 000 requests through one korvan-session against the same 1 000
# requests through 1 000 korvan runs, on a generated white-pages file of
# 10 000 records, with the public programs only.
#   bench/adapters/session_vs_runs.sh BUILD_DIR [RUNS]
# The session reads the call-sign line and the 1 000 request lines from a
# file, as a host would send them; each korvan run is started the way a host
# starts it. The two must give the same replies, byte for byte. Each figure is the median of RUNS (default 5)
# rounds with the page cache warm; the two take turns.
# Target: the session's cost per request at most 1.5 times a korvan run's.
set -euo pipefail

build=$(cd "${1:?usage: session_vs_runs.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
requests=1000
for program in korvan korvan-wp korvan-session; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build it first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-session-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bbs=$work/bbs
mkdir "$bbs"
"$build/korvan-wp" gen --records 10000 --seed 1 > "$bbs/WP.DAT"
printf '.\\\r\nWP.DAT\r\nWP.DAT\r\nBenchmark BBS\r\n' > "$bbs/KORVAN.CFG"

# The requests, in turn: a listing of one type, of TO addresses, of all.
words=("AT U" "TO" "AT")
{
  printf 'Q1ABC-7\r\n'
  for ((i = 0; i < requests; i++)); do printf '%s\r\n' "${words[i % 3]}"; done
  printf 'B\r\n'
} > "$work/session.in"

now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "$t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

session_round() {
  "$build/korvan-session" --bbs "$bbs" < "$work/session.in" > "$work/session.out"
}
# Only the runs are timed; their replies are collected in a pass of their
# own (reading them back would cost a cat a run here, which a host does in
# process).
runs_round() {
  cd "$bbs"
  for ((i = 0; i < requests; i++)); do
    "$build/korvan" "@B <Q1ABC> *${words[i % 3]}"
  done
  cd "$work"
}
runs_replies() {
  : > "$work/runs.out"
  cd "$bbs"
  for ((i = 0; i < requests; i++)); do
    "$build/korvan" "@B <Q1ABC> *${words[i % 3]}"
    cat B.OUT >> "$work/runs.out"
  done
  rm B.OUT
  cd "$work"
}

# The same replies both ways: the session's output is its greeting (the
# hint) followed by the replies.
session_round
runs_replies
tail -c +"$(( $(head -n 1 "$work/session.out" | wc -c) + 1 ))" "$work/session.out" > "$work/session.replies"
cmp -s "$work/session.replies" "$work/runs.out" ||
  { echo "the session's replies differ from korvan's" >&2; exit 1; }

: > "$work/session.us"
: > "$work/runs.us"
for ((r = 0; r < runs; r++)); do
  start=$(now_us); session_round; end=$(now_us)
  echo $(( end - start )) >> "$work/session.us"
  start=$(now_us); runs_round; end=$(now_us)
  echo $(( end - start )) >> "$work/runs.us"
done
s=$(median < "$work/session.us")
k=$(median < "$work/runs.us")
printf '%-34s %12s %14s\n' "" "total ms" "us a request"
printf '%-34s %12.1f %14.1f\n' "1000 requests, one korvan-session" \
  "$(awk -v u="$s" 'BEGIN { print u / 1000 }')" "$(awk -v u="$s" -v n="$requests" 'BEGIN { print u / n }')"
printf '%-34s %12.1f %14.1f\n' "1000 korvan runs" \
  "$(awk -v u="$k" 'BEGIN { print u / 1000 }')" "$(awk -v u="$k" -v n="$requests" 'BEGIN { print u / n }')"
ratio=$(awk -v s="$s" -v k="$k" 'BEGIN { printf "%.3f", s / k }')
echo "session / korvan runs: $ratio"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }'; then
  echo "session <= 1.5 x korvan runs: met"
else
  echo "session <= 1.5 x korvan runs: MISSED"
fi
