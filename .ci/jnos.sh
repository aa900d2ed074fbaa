#!/usr/bin/env bash
# JNOS 2.0o.2, a NOS-family TCP/IP stack with a mailbox BBS, built headless
# as a test peer: the jnos binary in DIR. Its licence is non-commercial, so
# its source is not part of this repository: it is read from
# KORVAN_JNOS_SOURCE (by default ../shared/hosts/jnos beside the clone, or
# else /work/shared/hosts/jnos, where this project's machines keep the
# shared folder when the clone stands elsewhere), checked against the
# SHA256SUMS there. Without that source nothing is built
# and the end-to-end tests that need JNOS skip, saying so.
#   .ci/jnos.sh DIR
# Needs gcc, make, libncurses-dev and libssl-dev (.ci/run installs them);
# the tests that run it need root, iproute2 and /dev/net/tun.
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(mkdir -p "$1" && cd "$1" && pwd)"
source_dir="${KORVAN_JNOS_SOURCE:-}"
if [ -z "$source_dir" ]; then
  source_dir="$PWD/../shared/hosts/jnos"
  for candidate in "$source_dir" /work/shared/hosts/jnos; do
    if [ -f "$candidate/SHA256SUMS" ]; then
      source_dir="$candidate"
      break
    fi
  done
fi
version=2.0o.2
jobs="${KORVAN_JOBS:-$(nproc)}"

rm -f "$out/jnos"
if [ ! -f "$source_dir/jnos-$version.tar.gz" ]; then
  echo "jnos.sh: no JNOS source in $source_dir (set KORVAN_JNOS_SOURCE):" \
    "JNOS not built, its tests will skip" >&2
  exit 0
fi
(cd "$source_dir" && sha256sum --check --quiet SHA256SUMS)
rm -rf "$out/src"
mkdir -p "$out/src"
tar -xzf "$source_dir/jnos-$version.tar.gz" -C "$out/src"
tree="$out/src/jnos-$version"
cp "$tree/config.h.default" "$tree/config.h"
# No curses console: the curses build exits at once without a terminal.
sed -i 's/^#undef HEADLESS\b/#define HEADLESS/' "$tree/config.h"
grep -q '^#define HEADLESS' "$tree/config.h"
# Every outgoing connection after the first (the mailbox's T) fails while
# one is in TIME-WAIT without it.
patch -s -d "$tree" -p0 <"$source_dir/tcpuser-ipver.patch"
if ! (cd "$tree" && ./configure && make -j"$jobs") >"$out/make.log" 2>&1 ||
  [ ! -x "$tree/jnos" ]; then
  tail -n 30 "$out/make.log" >&2
  echo "jnos.sh: JNOS did not build (whole log: $out/make.log)" >&2
  exit 1
fi
cp "$tree/jnos" "$out/jnos"
rm -rf "$out/src"
echo "JNOS $version: $out/jnos"
