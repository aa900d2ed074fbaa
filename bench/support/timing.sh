# Wall-clock timing for the benchmark scripts (sourced, not run).

# Microseconds since the epoch (bash 5 gives EPOCHREALTIME).
now_us() {
  if [ -n "${EPOCHREALTIME:-}" ]; then
    local t=${EPOCHREALTIME/[.,]/}
    echo "$t"
  else
    echo $(( $(date +%s%N) / 1000 ))
  fi
}

# Wall time of one run of the command, in microseconds.
time_us() {
  local start end
  start=$(now_us)
  "$@" > /dev/null
  end=$(now_us)
  echo $(( end - start ))
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
