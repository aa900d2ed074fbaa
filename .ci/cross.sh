#!/usr/bin/env bash
# A cross build for a Debian ARM architecture (arm64 or armhf): configure
# with its toolchain file, build, run the whole test suite under qemu-user,
# and build, install, try and remove its Debian package. As root the one
# build serves both: made by the package check with the architecture's
# hardening flags, tests included, and tested after it.
#   .ci/cross.sh ARCH [BUILD_DIR_PREFIX]
# Needs the architecture added to dpkg (dpkg --add-architecture ARCH), its
# cross compiler (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf),
# qemu-user, and libc6, libstdc++6 and libconfig++-dev of ARCH.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: cross.sh ARCH [BUILD_DIR_PREFIX]}
prefix=${2:-build}
jobs=${KORVAN_JOBS:-$(nproc)}
gnu_type=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
toolchain=cmake/toolchains/$gnu_type.cmake
[ -f "$toolchain" ] || { echo "cross.sh: no toolchain file $toolchain" >&2; exit 2; }

build=$prefix-$arch
if [ "$(id -u)" = 0 ]; then
  # Without debug information, which the package strips anyway: the build
  # takes some 30 % less time.
  DEB_CXXFLAGS_MAINT_STRIP=-g bash packaging/check-package.sh "$build" "$arch" \
    -DKORVAN_BUILD_TESTS=ON -DKORVAN_WERROR=ON
else
  cmake -S . -B "$build" -G Ninja -DKORVAN_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  cmake --build "$build" -j"$jobs"
fi
# Under qemu-user a multithreaded test program that starts many programs at
# once (the load test: 32 runs from 32 threads) was once seen to leave one
# of them hung in the emulator until its limit, on a loaded machine; the
# same test passes at once when run again and never fails natively. A failed
# test is run again, once: a real failure fails both times.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --repeat until-pass:2
