#!/usr/bin/env bash
# The peak memory of korvan-mail answering one message whose request (in the
# title) is followed by SIZE megabytes of empty lines, against the same for
# a message of a few lines: a server file is read only up to its request.
#   bench/adapters/mail_memory.sh BUILD_DIR [SIZE]
# SIZE defaults to 50. Needs GNU time (/usr/bin/time).
# Target: the large message's peak within 2 MB of the small one's.
set -euo pipefail

build=$(cd "${1:?usage: mail_memory.sh BUILD_DIR [SIZE]}" && pwd)
size=${2:-50}
for program in korvan-mail korvan-wp; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build it first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-mail-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bbs"
"$build/korvan-wp" gen --records 1000 --seed 1 > "$work/bbs/WP.DAT"
printf '.\\\r\nWP.DAT\r\nWP.DAT\r\nBenchmark BBS\r\n' > "$work/bbs/KORVAN.CFG"

# Peak resident kilobytes of one korvan-mail run on the server file.
peak() {
  rm -f "$work/mail.in"
  /usr/bin/time -f %M -o "$work/peak" \
    "$build/korvan-mail" --bbs "$work/bbs" --mail-in "$work/mail.in" "$1"
  [ -s "$work/mail.in" ] || { echo "no reply for $1" >&2; exit 1; }
  cat "$work/peak"
}

printf 'SP KORVAN < Q1ABC\nAT U\nplease\n/EX\n' > "$work/small.in"
small=$(peak "$work/small.in")
{
  printf 'SP KORVAN < Q1ABC\nAT U\n'
  head -c "$((size * 1024 * 1024))" /dev/zero | tr '\0' '\n'
  printf '/EX\n'
} > "$work/large.in"
large=$(peak "$work/large.in")
echo "korvan-mail peak memory: ${small} KB for a short message, ${large} KB for ${size} MB of empty lines"
if [ "$large" -gt "$((small + 2048))" ]; then
  echo "over the target: the large message takes more than 2 MB beyond the short one's" >&2
  exit 1
fi
