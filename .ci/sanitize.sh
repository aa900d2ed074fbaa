#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build directory of its own (default build-asan). Any sanitizer report
# aborts the process that made it, so it fails the test that ran it.
#   .ci/sanitize.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-asan}"
jobs="${KORVAN_JOBS:-$(nproc)}"

# The end-to-end tests run the sanitized korvan as a child: its reports must
# end it with a failure status too, and leaks count.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Built with clang: this is also the build that holds clang to warnings as
# errors over the whole tree and runs the suite with it.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVAN_WERROR=ON -DKORVAN_SANITIZE=ON \
  -DKORVAN_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" -j"$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
