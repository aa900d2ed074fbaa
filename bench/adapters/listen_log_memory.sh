#!/usr/bin/env bash
# The resident memory of korvan-session --listen and the lines it logs while
# one connection asks REQUESTS times for what fails (a BBS directory without
# KORVAN.CFG), measured after a tenth of them and at the end: a session's
# reports go to the log as they come, and a trouble told once is counted.
#   bench/adapters/listen_log_memory.sh BUILD_DIR [REQUESTS]
# REQUESTS defaults to 100000.
# Target: the resident memory at the end within 1 MB of that after a tenth;
# the log three lines beyond the listening line and the stop (the trouble,
# its count, the session's end is not told).
set -euo pipefail

build=$(cd "${1:?usage: listen_log_memory.sh BUILD_DIR [REQUESTS]}" && pwd)
requests=${2:-100000}
[ -x "$build/korvan-session" ] || { echo "missing $build/korvan-session: build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-listen-bench.XXXXXX")
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bbs"

"$build/korvan-session" --listen 127.0.0.1:0 --bbs "$work/bbs" 2> "$work/log" &
server=$!
until grep -q 'listening on port' "$work/log"; do
  kill -0 "$server" || { cat "$work/log" >&2; exit 1; }
  sleep 0.05
done
port=$(sed -n 's/.*listening on port //p' "$work/log")
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$server/status"; }
answers() { grep -c 'not available' "$work/replies" || true; }

exec 3<> "/dev/tcp/127.0.0.1/$port"
cat <&3 > "$work/replies" &
reader=$!
# Waits until the user has read count answers.
answered() {
  until [ "$(answers)" -ge "$1" ]; do sleep 0.05; done
}
printf 'Q1ABC\r\n' >&3
tenth=$((requests / 10))
for ((i = 0; i < tenth; i++)); do printf 'AT U\r\n'; done >&3
answered "$tenth"
early=$(resident)
for ((i = tenth; i < requests; i++)); do printf 'AT U\r\n'; done >&3
answered "$requests"
late=$(resident)
printf 'B\r\n' >&3
wait "$reader"
exec 3>&-
kill "$server"
wait "$server" || true
server=
lines=$(wc -l < "$work/log")
echo "korvan-session --listen: ${early} KB resident after ${tenth} failing requests, ${late} KB after ${requests}; ${lines} log lines"
if [ "$late" -gt "$((early + 1024))" ] || [ "$lines" -gt 4 ]; then
  echo "over the target: memory grew by more than 1 MB or the log by a line a request" >&2
  cat "$work/log" >&2
  exit 1
fi
