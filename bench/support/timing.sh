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

# Times two commands in turns, RUNS pairs, and prints three numbers: the
# median of the pairs' ratios (first / second), then the median wall time of
# each in microseconds. Taking turns lets both see the same machine load;
# the ratio of each pair, not of the medians, keeps a slow moment out of
# the figure. Standard output of both goes to /dev/null. perl starts each
# run itself (fork and exec, no shell), so what a run costs to start is
# what a host pays.
#   paired_times RUNS FIRST-COMMAND... -- SECOND-COMMAND...
paired_times() {
  perl -MTime::HiRes=time -e '
    my $runs = shift;
    my (@a, @b, $in_b);
    for (@ARGV) { if ($_ eq "--" && !$in_b) { $in_b = 1; next; } push @{$in_b ? \@b : \@a}, $_; }
    open(my $out, ">&", \*STDOUT) or die; open(STDOUT, ">", "/dev/null") or die;
    sub run { my $t = time; system { $_[0] } @_; die "$_[0] failed\n" if $?; return (time - $t) * 1e6; }
    sub median { my @v = sort { $a <=> $b } @_; return $v[$#v / 2]; }
    run(@a); run(@b);
    my (@ta, @tb, @r);
    for (1 .. $runs) { my $x = run(@a); my $y = run(@b); push @ta, $x; push @tb, $y; push @r, $x / $y; }
    printf $out "%.3f %.0f %.0f\n", median(@r), median(@ta), median(@tb);
  ' "$@"
}
