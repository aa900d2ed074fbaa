#!/usr/bin/env bash
# The optimised Release build with GCC, held to warnings as errors and
# running the whole test suite, then the benchmark runner's table (clang
# builds the sanitizer and fuzz builds, .ci/sanitize.sh and .ci/fuzz.sh, so
# a clang build runs the suite there).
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
# The speed and memory figures of the Release build, as a table; a figure
# that misses its goal is printed, not failed (CI's machines are noisy).
bash bench/run.sh "$prefix-release"
