#!/usr/bin/env bash
# Answers one request against a copy of the sample BBS directory, the way
# the host BBS would start korvan, and shows the reply file.
#   examples/try-request.sh BUILD_DIR 'REQUEST LINE'
# A cross-built korvan runs through the emulator that KORVAN_EMULATOR names,
# its words separated by spaces, e.g.
#   KORVAN_EMULATOR='qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib'
set -euo pipefail
read -ra emulator <<<"${KORVAN_EMULATOR:-}"
build=$(cd "${1:?usage: try-request.sh BUILD_DIR 'REQUEST LINE'}" && pwd)
request=${2:-'@U7 <Q1ABC> *AT'}
bbs=$(mktemp -d "${TMPDIR:-/tmp}/korvan-bbs.XXXXXX")
trap 'rm -rf "$bbs"' EXIT
cp -R "$(dirname "$0")/bbs/." "$bbs"
cd "$bbs"
echo "korvan $request" >&2
"${emulator[@]}" "$build/korvan" "$request"
# The reply name is the text after "@" in the first word, plus .OUT.
for reply in *.OUT; do
  [ -f "$reply" ] || continue
  echo "--- $reply" >&2
  cat "$reply"
done
if [ -f ERROR.LOG ]; then
  echo "--- ERROR.LOG" >&2
  cat ERROR.LOG
fi
