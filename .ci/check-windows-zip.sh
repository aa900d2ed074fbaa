#!/usr/bin/env bash
# Checks the Windows zip against what its README points to: the programs
# (each with its version resource), libconfig++'s DLL with its licence and
# source, the sample directories, and every DOC\ file the README names,
# all text in CR LF lines.
#   bash .ci/check-windows-zip.sh ZIP VERSION
set -euo pipefail
zip=$1
version=$2
top=$(basename "$zip" .zip)
listing=$(unzip -Z1 "$zip")
failed=0
fail() {
  echo "check-windows-zip: $*" >&2
  failed=1
}
has() {
  grep -qx -- "$top/$1" <<< "$listing" || fail "$1 is not in the zip"
}

for program in korvan korvan-wp korvan-callbook korvan-session korvan-pg; do
  has "$program.exe"
  unzip -p "$zip" "$top/$program.exe" | strings -e l |
    grep -qx -- "$version" || fail "$program.exe has no version resource $version"
done
grep -qx -- "$top/libconfig++-[0-9]*.dll" <<< "$listing" ||
  fail "no libconfig++ DLL beside the programs"
for entry in LIBCONFIG/COPYING.LIB LIBCONFIG/LIBCONFIG.TXT \
    BBS/KORVAN.CFG BBS/KORVAN.REP BBS/WP.DAT README.TXT LICENSE.TXT; do
  has "$entry"
done
for kind in dsc 'orig.tar.*' 'debian.tar.*'; do
  grep -qx -- "$top/LIBCONFIG/SOURCE/libconfig_.*\.$kind" <<< "$listing" ||
    fail "LIBCONFIG/SOURCE has no .$kind of libconfig's source package"
done

# Every file of DOC\ the README names (a name.txt of its own, not the end
# of a path such as CALLBOOK\callbook.txt), the manual pages among them.
readme=$(unzip -p "$zip" "$top/README.TXT" | tr -d '\r')
named=$(grep -oE '(^|[ ,(])[a-z][a-z0-9-]*\.txt' <<< "$readme" |
  sed 's/^[ ,(]//' | sort -u)
for name in $named; do
  has "DOC/$name"
done
for page in korvan korvan-wp korvan-callbook korvan-session korvan-pg; do
  grep -qx "$page.txt" <<< "$named" || fail "README.TXT does not name $page.txt"
done

# Text for Notepad: no line without its CR.
for entry in $(grep -E "^$top/(DOC/.*|LIBCONFIG/LIBCONFIG|[A-Z]*)\.(TXT|txt)\$" \
    <<< "$listing"); do
  if unzip -p "$zip" "$entry" | grep -q -e $'[^\r]$' -e '^$'; then
    fail "${entry#"$top/"} has lines without CR LF"
  fi
done
[ "$failed" = 0 ] && echo "check-windows-zip: $zip holds what its README names"
exit "$failed"
