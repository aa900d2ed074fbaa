#!/usr/bin/env bash
# libconfig++ for the Windows build, which korvan-wp's BPQ reader needs.
# Debian has no MinGW build of it, so it is built here from Debian's own
# source package (bookworm), as a DLL: libconfig is LGPL, and a DLL beside
# the programs is a part the user can replace. The zip carries it with its
# licence and the source package it was built from.
#   bash .ci/libconfig-mingw.sh DIR
# leaves in DIR/prefix:
#   bin/libconfig++-N.dll   the DLL (libgcc, libstdc++ and winpthread linked
#                           in, so it needs no MinGW DLL either)
#   lib/libconfig++.dll.a   its import library
#   include/                libconfig.h++ and libconfig.h
#   COPYING.LIB             its licence
#   source/                 the source package: .dsc, .orig.tar.gz, .debian.tar.xz
# A DIR that holds them already is kept as it is (a second build takes a
# second or less). Needs apt-get and dpkg-source (dpkg-dev); no root: the
# deb-src line and the package lists are kept in DIR/apt, not in the
# machine's own sources.
set -euo pipefail
dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
prefix=$dir/prefix
triplet=x86_64-w64-mingw32
jobs=${KORVAN_JOBS:-$(nproc)}

if [ -f "$prefix/complete" ]; then
  exit 0
fi
rm -rf "$prefix" "$dir/source"

apt=$dir/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt/sources.list"
apt_options=(-q -o "Dir::Etc::SourceList=$apt/sources.list"
  -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$apt/lists"
  -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update
mkdir -p "$dir/source"
(cd "$dir/source" && apt-get "${apt_options[@]}" source libconfig)
tree=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libconfig-*')

# Upstream's own build compiles the sources (configure, then the library's
# make); only the DLL is linked again, with -static: libtool would link it
# against libstdc++'s DLL, which the zip does not carry.
# Its compiler warnings go to DIR/build.log, shown if the build fails.
if ! (cd "$tree" &&
  ./configure -q --host="$triplet" --disable-static --disable-examples \
    CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" &&
  make -s -C lib -j "$jobs" libconfig++.la) > "$dir/build.log" 2>&1; then
  cat "$dir/build.log"
  exit 1
fi
dll=$(sed -n "s/^dlname='\(.*\)'$/\1/p" "$tree/lib/libconfig++.la")
dll=${dll##*/}
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include" "$prefix/source"
"$triplet-g++-posix" -shared -static -s -o "$prefix/bin/$dll" \
  "$tree"/lib/.libs/libconfig___la-*.o \
  -Wl,--out-implib,"$prefix/lib/libconfig++.dll.a"
cp "$tree/lib/libconfig.h++" "$tree/lib/libconfig.h" "$prefix/include/"
cp "$tree/COPYING.LIB" "$prefix/"
cp "$dir"/source/libconfig_*.dsc "$dir"/source/libconfig_*.tar.* \
  "$prefix/source/"
touch "$prefix/complete"
