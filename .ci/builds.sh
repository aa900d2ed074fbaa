#!/usr/bin/env bash
# The other compilers and build types CI holds to warnings as errors: an
# optimised Release build with GCC and a build with clang, each running the
# whole test suite.
#   .ci/builds.sh [BUILD_DIR_PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="${1:-build}"
jobs="${KORVAN_JOBS:-$(nproc)}"

build_and_test() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DKORVAN_WERROR=ON \
    -DKORVAN_BUILD_BENCHMARKS=OFF "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

build_and_test "$prefix-release" -DCMAKE_BUILD_TYPE=Release
build_and_test "$prefix-clang" -DCMAKE_CXX_COMPILER=clang++
