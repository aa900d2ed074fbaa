#!/usr/bin/env bash
# Builds the Debian package korvan in BUILD_DIR with Debian's hardening
# flags, checks it with lintian (no error, no warning) and that the programs
# are hardened, installs it with dpkg,
# answers a request with the installed korvan against a copy of the
# installed sample BBS directory, checks the manual pages and korvan-wp,
# then removes the package and checks that its files are gone.
#   packaging/check-package.sh BUILD_DIR [ARCH [CMAKE_ARGUMENT...]]
# With ARCH (a Debian architecture, arm64 or armhf) the package is cross
# built for it with the toolchain file named by its GNU type
# (cmake/toolchains/aarch64-linux-gnu.cmake), installed through multiarch
# and its programs run under qemu-user. CMake arguments after ARCH are
# added to the configuration (e.g. -DKORVAN_BUILD_TESTS=ON, for a build
# whose tests run afterwards).
# Runs as root on a Debian machine that does not have korvan installed.
# Needs cmake, a C++ compiler, dpkg-dev, file, man-db, binutils and lintian;
# for ARCH the cross compiler, qemu-user, and libc6, libstdc++6 and
# libconfig++-dev of ARCH (dpkg --add-architecture ARCH).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-package.sh BUILD_DIR [ARCH [CMAKE_ARGUMENT...]]}
arch=${2:-$(dpkg --print-architecture)}
shift $(($# < 2 ? $# : 2))
request='@U7 <Q1ABC> *AT'

fail() {
  echo "check-package: $*" >&2
  exit 1
}
step() { echo "== $*" >&2; }

[ "$(id -u)" = 0 ] || fail "must run as root (it installs with dpkg -i)"
if dpkg-query -W -f='${Status}' korvan 2>/dev/null | grep -q installed; then
  fail "korvan is installed already; remove it first (dpkg -r korvan)"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-package.XXXXXX")
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg --purge korvan >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A package of another architecture is built with its cross toolchain and
# its programs are run through qemu-user (the installed package's loader and
# libraries are the multiarch ones, so no sysroot is named).
cross=()
run=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  gnu_type=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  gnu_cpu=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
  toolchain=$source_dir/cmake/toolchains/$gnu_type.cmake
  [ -f "$toolchain" ] || fail "no toolchain file for $arch: $toolchain"
  cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  case $gnu_cpu in
    aarch64 | arm) run=("qemu-$gnu_cpu") ;;
    *) fail "no emulator known for $arch" ;;
  esac
  command -v "${run[0]}" >/dev/null || fail "${run[0]} is not installed (qemu-user)"
fi

step "building the $arch package in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  if command -v ninja >/dev/null; then generator=(-G Ninja); fi
  # The flags a Debian package build for the architecture takes (fortify,
  # stack protector, relro and bindnow); build type None adds none of
  # CMake's own.
  flags() {
    DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all \
      dpkg-buildflags --get "$1"
  }
  CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
    cmake -S "$source_dir" -B "$build" "${generator[@]}" "${cross[@]}" \
    -DCMAKE_BUILD_TYPE=None -DKORVAN_BUILD_TESTS=OFF \
    -DKORVAN_BUILD_BENCHMARKS=OFF "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
build=$(cd "$build" && pwd)
rm -rf "$build/packages"
# dpkg-shlibdeps is told the architecture whose packages give the libraries.
DEB_HOST_ARCH=$arch \
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/packages" >&2
debs=("$build"/packages/korvan_*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "expected one korvan_*.deb in $build/packages"
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
  fail "the package is for $(dpkg-deb -f "$deb" Architecture), not $arch"
dpkg-deb -I "$deb" >&2
contents=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/korvan$' <<<"$contents" ||
  fail "the package holds no /usr/bin/korvan"
dpkg-deb -f "$deb" Depends | grep -q libc6 ||
  fail "the package declares no library dependencies: $(dpkg-deb -f "$deb" Depends)"

step "lintian"
lintian --fail-on error,warning "$deb" >&2 || fail "lintian finds fault with $(basename "$deb")"

step "hardening of the programs"
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
grep -q -- '-D_FORTIFY_SOURCE=' "$build/compile_commands.json" ||
  fail "the programs were not compiled with _FORTIFY_SOURCE"
for program in "$unpacked"/usr/bin/*; do
  name=$(basename "$program")
  # Whole outputs first: grep -q ending early would fail the pipe.
  segments=$(readelf -lW "$program")
  dynamic=$(readelf -dW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q GNU_RELRO <<<"$segments" || fail "$name: no relro"
  grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$dynamic" || fail "$name: no bindnow"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$name: no stack protector"
done

step "installing $(basename "$deb")"
# A trimmed image may exclude documentation and manual pages from every
# package; the check needs this package's own.
dpkg --path-include='/usr/share/doc/korvan/*' \
  --path-include='/usr/share/man/man1/korvan*' \
  --path-include='/usr/share/man/man8/korvan*' -i "$deb"
installed=yes
dpkg-query -L korvan >"$scratch/files.list"
mapfile -t files < <(while read -r path; do
  [ -d "$path" ] || echo "$path"
done <"$scratch/files.list")
for path in /usr/bin/korvan /usr/bin/korvan-wp /usr/share/man/man8/korvan.8.gz \
  /usr/share/man/man1/korvan-wp.1.gz /usr/share/doc/korvan/README.md \
  /usr/share/doc/korvan/docs/fbb.md /usr/share/doc/korvan/docs/sysop.md \
  /usr/share/doc/korvan/copyright /usr/share/doc/korvan/changelog.gz \
  /usr/share/doc/korvan/examples/bbs/KORVAN.CFG \
  /usr/share/doc/korvan/examples/bbs/WP.DAT \
  /usr/share/doc/korvan/examples/callbook/callbook.txt; do
  [ -f "$path" ] || fail "not installed: $path"
done

step "answering '$request' in a copy of the sample BBS directory"
bbs=$scratch/bbs
cp -R /usr/share/doc/korvan/examples/bbs "$bbs"
# A clean environment, as a host BBS would give it: no callbook is asked.
(cd "$bbs" && env -i PATH=/usr/bin:/bin "${run[@]}" /usr/bin/korvan "$request") \
  2>"$scratch/stderr" || fail "korvan ended with exit code $?"
[ ! -s "$scratch/stderr" ] || fail "korvan said: $(cat "$scratch/stderr")"
[ ! -e "$bbs/ERROR.LOG" ] || fail "korvan logged: $(cat "$bbs/ERROR.LOG")"
[ -f "$bbs/U7.OUT" ] || fail "no reply file U7.OUT"
cat "$bbs/U7.OUT" >&2
# The reply: table lines of cells (a 7-byte address, its count, blanks), the
# summary line, then the sysop note; every line ends with CR LF.
note=$(sed -n '4p' "$bbs/KORVAN.CFG")
mapfile -t lines <"$bbs/U7.OUT"
count=${#lines[@]}
[ "$count" -ge 3 ] || fail "the reply has $count lines"
for ((i = 0; i < count - 2; i++)); do
  [[ ${lines[i]} =~ ^(.......[0-9]+\ *)+$'\r'$ ]] ||
    fail "not a table line: ${lines[i]}"
done
summary='^Q1ABC, Korvan Found  ([0-9]+)  current AT addresses as listed '$'\r''$'
[[ ${lines[count - 2]} =~ $summary ]] ||
  fail "not the summary line: ${lines[count - 2]}"
[ "${BASH_REMATCH[1]}" -gt 0 ] || fail "the listing found nothing"
[ "${lines[count - 1]}" = "$note" ] || fail "no sysop note at the end"

step "manual pages and korvan-wp"
for page in korvan korvan-wp; do
  where=$(man -w "$page") || fail "man -w $page finds nothing"
  grep -qx "$where" <(printf '%s\n' "${files[@]}") ||
    fail "man -w $page gives $where, not the packaged page"
done
[ "$("${run[@]}" /usr/bin/korvan-wp --version)" = "korvan-wp $version" ] ||
  fail "korvan-wp --version says $("${run[@]}" /usr/bin/korvan-wp --version), not $version"
"${run[@]}" /usr/bin/korvan-wp make /usr/share/doc/korvan/examples/bbs/wp.txt \
  >"$scratch/WP.DAT"
cmp -s "$scratch/WP.DAT" /usr/share/doc/korvan/examples/bbs/WP.DAT ||
  fail "the installed WP.DAT is not the one the installed wp.txt makes"
unit=/usr/lib/systemd/system/korvan-callbook@.service
if [ -f "$unit" ]; then
  [ -x /usr/bin/korvan-callbook ] || fail "$unit without korvan-callbook"
  man -w korvan-callbook >/dev/null || fail "man -w korvan-callbook finds nothing"
  if command -v systemd-analyze >/dev/null; then
    cp "$unit" "$scratch/korvan-callbook@root.service"
    systemd-analyze verify --man=no "$scratch/korvan-callbook@root.service" \
      2>"$scratch/verify" || fail "$(cat "$scratch/verify")"
    [ ! -s "$scratch/verify" ] || fail "systemd-analyze: $(cat "$scratch/verify")"
  fi
fi

for program in korvan-mail korvan-pg korvan-session; do
  [ -x "/usr/bin/$program" ] || fail "not installed: /usr/bin/$program"
  man -w "$program" >/dev/null || fail "man -w $program finds nothing"
  [ "$("${run[@]}" "/usr/bin/$program" --version)" = "$program $version" ] ||
    fail "$program --version says $("${run[@]}" "/usr/bin/$program" --version)"
done
socket=/usr/lib/systemd/system/korvan-session.socket
session=/usr/lib/systemd/system/korvan-session@.service
[ -f "$socket" ] && [ -f "$session" ] || fail "the session units are not installed"
grep -qx "ExecStart=/usr/bin/korvan-session" "$session" ||
  fail "$session does not start /usr/bin/korvan-session"
if command -v systemd-analyze >/dev/null; then
  mkdir "$scratch/units"
  cp "$socket" "$scratch/units/"
  cp "$session" "$scratch/units/korvan-session@1.service"
  (cd "$scratch/units" && systemd-analyze verify --man=no \
    korvan-session.socket korvan-session@1.service) 2>"$scratch/verify" ||
    fail "$(cat "$scratch/verify")"
  [ ! -s "$scratch/verify" ] || fail "systemd-analyze: $(cat "$scratch/verify")"
fi

import=/usr/lib/systemd/system/korvan-wp-import@
for kind in service path timer; do
  [ -f "$import.$kind" ] || fail "not installed: $import.$kind"
done
grep -q "^ExecStart=/usr/bin/korvan-wp import " "$import.service" ||
  fail "$import.service does not start /usr/bin/korvan-wp import"
if command -v systemd-analyze >/dev/null; then
  mkdir "$scratch/import"
  for kind in service path timer; do
    cp "$import.$kind" "$scratch/import/korvan-wp-import@root.$kind"
  done
  (cd "$scratch/import" && systemd-analyze verify --man=no \
    korvan-wp-import@root.service korvan-wp-import@root.path \
    korvan-wp-import@root.timer) 2>"$scratch/verify" ||
    fail "$(cat "$scratch/verify")"
  [ ! -s "$scratch/verify" ] || fail "systemd-analyze: $(cat "$scratch/verify")"
fi

step "removing the package"
dpkg -r korvan
for path in "${files[@]}"; do
  [ ! -e "$path" ] || fail "left behind after dpkg -r: $path"
done
dpkg --purge korvan
installed=no
if dpkg-query -W -f='${Status}' korvan 2>/dev/null | grep -q installed; then
  fail "dpkg still lists korvan"
fi
echo "check-package: korvan $version installs, answers and removes cleanly" >&2
