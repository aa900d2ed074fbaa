#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) from a copy of its seed corpus in
# fuzz/corpus/<name> (the target's name without "fuzz_"). Any crash, leak,
# sanitizer report, broken invariant or hang fails the script; the input
# that did it is kept in <build dir>/fuzz-artifacts/<target>/.
#   .ci/fuzz.sh [BUILD_DIR] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"

build_dir="${1:-build-fuzz}"
shift || true
seconds="${FUZZ_SECONDS:-60}"
jobs="${KORVAN_JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -G Ninja -DKORVAN_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVAN_FUZZ=ON -DKORVAN_BUILD_TESTS=OFF -DKORVAN_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" -j"$jobs"
build_dir="$(cd "$build_dir" && pwd)"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for program in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

# The targets write their files below TMPDIR; all of it goes at the end.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

# Inputs larger than libFuzzer's default 4096 bytes where a file of many
# records is the point.
max_len_for() {
  case "$1" in
    fuzz_search) echo 131072 ;;
    fuzz_configuration | fuzz_text_lines) echo 70000 ;;
    # Two files of 19 594 bytes: the length where both FBB record sizes fit.
    fuzz_fbb_reader) echo 40000 ;;
    *) echo 4096 ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  corpus="$work/corpus-$name"
  artifacts="$build_dir/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$source_dir/fuzz/corpus/$name" ]; then
    cp -R "$source_dir/fuzz/corpus/$name/." "$corpus/"
  fi
  echo "== $target: ${seconds}s from $(ls "$corpus" | wc -l) seeds"
  if "$build_dir/fuzz/$target" "$corpus" \
      -max_total_time="$seconds" -max_len="$(max_len_for "$target")" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" >"$work/$target.log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" \
      "$work/$target.log" || true
  else
    echo "!! $target failed; its input is in $artifacts" >&2
    tail -n 40 "$work/$target.log" >&2
    failed+=("$target")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "all ${#targets[@]} fuzz targets ran ${seconds}s each without a finding"
