# The generated host files the benchmark scripts time (sourced, not run).
# Each is made with perl and is the same bytes on every machine.

# Call number i as a call sign of six letters and digits, unique for each i.
perl_calls='
sub call { my ($i) = @_; my $c = "";
  for (1 .. 5) { $c = substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", $i % 36, 1) . $c; $i = int($i / 36); }
  return "Q" . $c; }'

# FBB WP.SYS of ENTRIES entries on standard output: the host structure with
# 8-byte longs, 300 home BBSs, dates over the last two years.
#   make_fbb_wp_sys ENTRIES > WP.SYS
make_fbb_wp_sys() {
  perl -e "$perl_calls"'
    binmode STDOUT;
    for my $i (0 .. '"$1"' - 1) {
      my $seen = 1700000000 + ($i * 7919) % 63072000;
      my $home = sprintf("Q%dB%03d.#%02d.GBR.EU", $i % 10, $i % 300, $i % 50);
      print pack("Z7 Z13 C C v q< q< Z41 Z41 Z9 Z9 Z31 Z31",
                 call($i), "Name", 0, 0, 1, $seen, $seen, $home, $home,
                 "12345", "", "Anytown", "");
    }'
}

# WP Update bulletins of ENTRIES lines on standard output, messages of 100
# lines each with their headers, the lines naming CALLS distinct calls in
# turn.
#   make_bulletins ENTRIES CALLS > bulletins.txt
make_bulletins() {
  perl -e "$perl_calls"'
    for my $i (0 .. '"$1"' - 1) {
      print "SB WP @ WW < Q8BBS\nWP Update\nR:231224/1005Z 1235\@Q9BBS.#23.GBR.EU\n" if $i % 100 == 0;
      my $c = $i % '"$2"';
      my @t = gmtime(1700000000 + ($i * 7919) % 63072000);
      printf("On %02d%02d%02d %s/U @ Q%dB%03d.#23.GBR.EU zip 12345 Name Anytown\n",
             $t[5] % 100, $t[4] + 1, $t[3], call($c), $c % 10, $c % 300);
      print "/EX\n" if $i % 100 == 99;
    }'
}

# LinBPQ's WP.cfg of ENTRIES entries as LinBPQ writes it (top-level groups
# R0 ... Rn, R0 an empty control record, "Rn : " with a trailing blank,
# every setting, the times as int64 with an L), and a WP Update bulletin of
# the same entries: entry i a call of six letters and digits, unique for
# each i, 300 home BBSs, dates over the last two years.
#   make_bpq_files ENTRIES WP.cfg bulletin.txt
make_bpq_files() {
  perl -e "$perl_calls"'
    my ($entries, $cfg, $txt) = @ARGV;
    open(my $c, ">", $cfg) or die; open(my $t, ">", $txt) or die;
    print $c "R0 : \n{\n  c = \"\";\n  n = \"\";\n  T = 0;\n  ch = 0;\n  s = 0;\n  h = \"\";\n  sh = \"\";\n  z = \"\";\n  sz = \"\";\n  q = \"\";\n  sq = \"\";\n  m = 0L;\n  ls = 0L;\n};\n";
    print $t "SB WP @ WW < Q8BBS\nWP Update\nR:251224/1005Z 1235\@Q9BBS.#23.GBR.EU\n\n";
    for my $i (1 .. $entries) {
      my $seen = 1700000000 + ($i * 7919) % 63072000;
      $seen -= $seen % 86400;
      my $home = sprintf("Q%dB%03d.#%02d.GBR.EU", $i % 10, $i % 300, $i % 50);
      my $call = call($i);
      print $c "R$i : \n{\n  c = \"$call\";\n  n = \"Name\";\n  T = 85;\n  ch = 1;\n  s = 1;\n  h = \"$home\";\n  sh = \"$home\";\n  z = \"12345\";\n  sz = \"12345\";\n  q = \"Anytown \";\n  sq = \"Anytown\";\n  m = ${seen}L;\n  ls = ${seen}L;\n};\n";
      my @d = gmtime($seen);
      printf $t "On %02d%02d%02d %s/U @ %s zip 12345 Name Anytown\n", $d[5] % 100, $d[4] + 1, $d[3], $call, $home;
    }
    print $t "/EX\n";' "$1" "$2" "$3"
}

# A BBS directory DIR for listings: KORVAN.CFG naming WP.DAT, and a WP.DAT
# of RECORDS generated records (korvan-wp gen, seed 1).
#   make_listing_bbs KORVAN_WP DIR RECORDS
make_listing_bbs() {
  mkdir -p "$2"
  "$1" gen --records "$3" --seed 1 > "$2/WP.DAT"
  printf '.\\\r\nWP.DAT\r\nWP.DAT\r\nBenchmark BBS\r\n' > "$2/KORVAN.CFG"
}
