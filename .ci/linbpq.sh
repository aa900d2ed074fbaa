#!/usr/bin/env bash
# LinBPQ, the Linux BPQ node and mail BBS (GPLv3, source beside this
# script), built as a test peer: the linbpq binary and loopback_bind.so, the
# preload that keeps its listeners on 127.0.0.1 and its name lookups (of
# its map and node-API servers) from leaving the machine, in one directory. The
# end-to-end tests find it through KORVAN_LINBPQ=DIR and skip without it.
#   .ci/linbpq.sh DIR
# Needs gcc, make and the development packages of paho-mqtt, jansson,
# miniupnpc, zlib, libconfig and libpcap (.ci/run installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(mkdir -p "$1" && cd "$1" && pwd)"
version=6.0.25.23
tarball=.ci/linbpq/linbpq-$version.tar.gz
jobs="${KORVAN_JOBS:-$(nproc)}"

echo "c7088743d3a8817def6f33618ebdb71764d4c3b5f79dfc701466a8cfc081e57f  $tarball" |
  sha256sum --check --quiet
rm -rf "$out/src"
mkdir -p "$out/src"
tar -xzf "$tarball" -C "$out/src"
# The makefile's last step gives the binary capabilities with sudo, which
# fails here once linbpq is linked; a binary with capabilities would ignore
# the preload anyway. The binary itself tells whether the build worked.
make -C "$out/src/linbpq-$version" -j"$jobs" >"$out/make.log" 2>&1 || true
if [ ! -x "$out/src/linbpq-$version/linbpq" ]; then
  tail -n 30 "$out/make.log" >&2
  echo "linbpq.sh: LinBPQ did not build (whole log: $out/make.log)" >&2
  exit 1
fi
cp "$out/src/linbpq-$version/linbpq" "$out/linbpq"
gcc -shared -fPIC -O2 -o "$out/loopback_bind.so" .ci/linbpq/loopback_bind.c -ldl
rm -rf "$out/src"
echo "LinBPQ $version: $out/linbpq, $out/loopback_bind.so"
