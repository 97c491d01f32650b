#!/usr/bin/env bash
# The Debian packages end to end, leaving the host as it was. In a fresh copy
# of the sources the commands of README.md's "Debian packages" section run as
# they stand there: the first block builds quorix and libquorix-dev with
# CPack (its `dpkg -i` comes later). Then:
#   - neither package holds a path outside /usr, and lintian checks both
#     (any error fails; every tag is printed, overridden ones too);
# and on a private copy of the system that the host never sees
# (private_system.sh: as root, a mount namespace whose /usr, /etc and /var
# are overlays in memory), after the block's `dpkg -i`:
#   - every installed program runs and prints what its twin in the build tree
#     prints;
#   - the examples build against /usr with find_package and with pkg-config,
#     in both widths, and their lines are checked (check_tour.sh);
#   - every installed manual page, and every page of man/, renders without a
#     warning, and `man -w` finds each program's;
#   - the README's second block uses the packages and removes them; after a
#     purge nothing that they held is left.
# Afterwards the host's dpkg database and log are as they were, and so is
# every path of the packages. On a simulated host that has an older quorix
# of its own, installing and purging the built ones on a private copy leaves
# that quorix installed with its files.
# Where no private copy can be made (not root, no mount namespace, overlayfs
# refused) one line says why, and the packages are only built and checked.
#
# usage: tests/packages/run.sh BUILD_DIR
#   BUILD_DIR  a build tree (test.sh's); the work goes to BUILD_DIR/packages
#              and stays there: the packages, lintian's output, the logs
# (It runs itself with --installed WORK and --host-quorix WORK for its parts
# on a private copy.)
# Exit status: 0 as expected, 1 not, other: broken rig.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
consumers=$root/tests/consumers
packages=(quorix libquorix-dev)
version=$(bash "$consumers/project_version.sh")
fail=0
bad() { echo "packages: $*"; fail=1; }
step() { echo "== $*"; }
installed() { dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qvx not-installed; }
host_state() { # what dpkg knows of the packages, and which of their paths exist
  sha256sum /var/lib/dpkg/status
  if [[ -e /var/log/dpkg.log ]]; then sha256sum /var/log/dpkg.log; fi
  dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true
  local kind path
  while read -r kind path; do
    if [[ -e $path || -L $path ]]; then echo "$kind $path"; fi
  done <"$work/contents"
}
run() { # directory script: the README's commands in a fresh environment
  echo "== $2 in $1" >>"$log"
  if ! (cd "$1" && env -i HOME="$work/home" PATH="$work/shims:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
      bash -e "$2") >>"$log" 2>&1; then
    echo "packages: a README command failed:"; cat "$2"; tail -20 "$log"
    return 1
  fi
}

suffix_of() { if [[ $1 == 64 ]]; then echo 64; fi; }
elf_classes() { readelf -h "$1" | sed -n 's/^ *Class: *ELF//p' | sort -u | tr '\n' ' '; }
tour() { # kind program width
  local reference
  reference=/usr/bin/$([[ $1 == snapshot ]] && echo testquorix || echo testquorixc)$(suffix_of "$3")
  [[ $(elf_classes "$2") == "$3 " ]] || bad "$2 is ELF$(elf_classes "$2")not ELF$3"
  bash "$consumers/check_tour.sh" "$1" "$2" "$reference" "$version" || bad "$2 disagrees"
}
quiet() {
  if ! "$@" >"$work/step.log" 2>&1; then cat "$work/step.log"; bad "failed: $*"; return 1; fi
}

# On the private copy of the system: install, use, remove (after the build).
installed_part() {
  step "README: install the packages (on a private copy of the system)"
  # The directories of /usr before: those that the packages bring are gone
  # after them.
  find /usr -xdev -type d | sort >"$work/directories.before"
  run "$work/src" "$work/readme/install.sh" || exit 1
  local p
  for p in "${packages[@]}"; do
    installed "$p" || bad "$p is not installed after the README's dpkg -i"
  done

  step "the installed programs"
  # Each against its twin of the build tree, on the same processor; the
  # replay tools on a recorded dump.
  local dump=$root/tests/dumps/GenuineIntel00B06D1_LunarLake_04_CPUID.txt
  source "$root/tests/programs/targets.sh"  # first_cpu: a processor this process may use
  local programs program name twin args
  programs=$(awk '$1 == "-" && $2 ~ /^\/usr\/bin\// { print $2 }' "$work/contents")
  [[ -n $programs ]] || bad "the quorix package holds no program"
  for program in $programs; do
    name=$(basename "$program")
    twin=$(find "$work/src/build" -name "$name" -type f -perm -u+x | head -1)
    args=()
    [[ $name == quorixreplay* ]] && args=("$dump")
    if [[ -z $twin ]]; then
      bad "no $name in the build tree"
    elif ! taskset -c "$(first_cpu)" "$program" "${args[@]}" >"$work/installed.out" 2>&1; then
      bad "$program ${args[*]} failed"; head -5 "$work/installed.out"
    else
      taskset -c "$(first_cpu)" "$twin" "${args[@]}" >"$work/twin.out" 2>&1 || true
      if cmp -s "$work/installed.out" "$work/twin.out"; then
        echo "$program: $(wc -l <"$work/installed.out") lines, as the build's"
      else
        bad "$program prints otherwise than $twin"
      fi
    fi
  done

  step "the examples against /usr"
  local w flags dir libs pc_path warnings="-Wall -Wextra -Wpedantic -Werror"
  for w in 64 32; do
    flags="-m$w $warnings"
    # find_package finds the package in /usr with no hint.
    dir=$work/find_package$w
    if quiet cmake -S "$consumers/find_package" -B "$dir" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_CXX_FLAGS="$flags" -DQUORIX_EXPECTED_VERSION="$version" \
        -DQUORIX_EXPECTED_DIR=/usr/share/cmake/Quorix -DQUORIX_SOURCE_DIR="$root" &&
      quiet cmake --build "$dir" -j"$(nproc)"; then
      tour snapshot "$dir/snapshot_tour" "$w"
      tour direct "$dir/direct_tour" "$w"
    fi
    # pkg-config: the 64-bit files without a setting, the 32-bit ones named.
    dir=$work/pkg_config$w
    mkdir -p "$dir"
    pc_path=()
    [[ $w == 32 ]] && pc_path=(PKG_CONFIG_PATH=/usr/lib/i386-linux-gnu/pkgconfig)
    libs=$(env -u PKG_CONFIG_PATH "${pc_path[@]}" pkg-config --cflags --libs quorix-query quorix-direct) ||
      { bad "pkg-config finds no $w-bit quorix-query"; continue; }
    if [[ $w == 32 && $libs != *-L/usr/lib/i386-linux-gnu* ]]; then
      bad "the 32-bit pkg-config flags name no /usr/lib/i386-linux-gnu: $libs"
    fi
    # shellcheck disable=SC2086  # the flags split into words
    quiet cc $flags -std=c99 "$root/tests/consumers/examples/direct_tour.c" -o "$dir/direct_tour" $libs &&
      tour direct "$dir/direct_tour" "$w"
    # shellcheck disable=SC2086
    quiet c++ $flags -std=c++17 "$root/tests/consumers/examples/snapshot_tour.cpp" \
      -o "$dir/snapshot_tour" $libs && tour snapshot "$dir/snapshot_tour" "$w"
  done

  step "the manual pages"
  local page
  for page in $(awk '$2 ~ /^\/usr\/share\/man\/man1\// { print $2 }' "$work/contents"); do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || bad "man cannot render $page"
    [[ -z $warnings ]] && echo "$page: renders without warnings" || { bad "$page:"; echo "$warnings"; }
  done
  # The pages of man/ too, also those of programs that this build lacks.
  for page in "$root"/man/*.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || bad "man cannot render $page"
    [[ -z $warnings ]] || { bad "man/$(basename "$page"):"; echo "$warnings"; }
  done
  for program in $programs; do
    name=$(basename "$program")
    # A twin's link leads man to the page that it names.
    page=$(readlink -f "/usr/share/man/man1/$name.1.gz")
    [[ $(man -w "$name" 2>/dev/null) == "$page" ]] || bad "man -w $name does not find $page"
  done

  step "README: use and remove the packages"
  mkdir "$work/examples"
  cp "$consumers"/examples/* "$work/examples/"
  run "$work/examples" "$work/readme/2.sh" || fail=1
  for p in "${packages[@]}"; do
    installed "$p" && [[ $(dpkg-query -W -f='${db:Status-Status}' "$p") != config-files ]] &&
      bad "$p is still installed after the README's dpkg -r"
  done
  for p in "${packages[@]}"; do
    if installed "$p"; then dpkg --purge "$p" >>"$log" 2>&1 || bad "dpkg --purge $p failed"; fi
  done
  for p in "${packages[@]}"; do installed "$p" && bad "$p is still known to dpkg after the purge"; done
  # Nothing of them is left: no file, and no directory that they brought.
  local left=0 kind path
  while read -r kind path; do
    if [[ $kind == d ]]; then
      [[ -d $path ]] && ! grep -qxF "$path" "$work/directories.before" && { echo "left: $path/"; left=1; }
    elif [[ -e $path || -L $path ]]; then
      echo "left: $path"; left=1
    fi
  done <"$work/contents"
  ((left == 0)) && echo "nothing of the packages is left" || bad "the packages left files behind"
  exit "$fail"
}
# On a simulated host (a private copy itself) that has an older quorix of its
# own, with a file that the built one lacks: the built packages, installed and
# purged on a private copy of that host, leave it as it was.
host_quorix_part() {
  step "a host with a quorix of its own"
  # man-db's index is no matter here; rebuilding it takes most of the time.
  rm -f /var/lib/man-db/auto-update
  local fake=$work/host-quorix
  rm -rf "$fake"
  mkdir -p "$fake/DEBIAN" "$fake/usr/share/doc/quorix"
  printf '%s\n' "Package: quorix" "Version: 0.1" "Architecture: all" \
    "Maintainer: The host <root@localhost>" "Description: the host's own quorix" >"$fake/DEBIAN/control"
  echo "the host's own" >"$fake/usr/share/doc/quorix/host"
  { dpkg-deb --root-owner-group -b "$fake" "$fake.deb" && dpkg -i "$fake.deb"; } >>"$log" 2>&1 ||
    { tail -5 "$log"; echo "packages: no simulated host with a quorix of its own" >&2; exit 3; }
  local before why
  before=$(host_state; dpkg-query -s quorix 2>/dev/null)
  if ! why=$(bash "$here/private_system.sh" "$work" true 2>&1); then
    echo "packages: the host's own quorix: not checked, no private copy of the simulated host: $why"
    exit 0
  fi
  # shellcheck disable=SC2016  # expanded by the inner shell
  bash "$here/private_system.sh" "$work" bash -c 'dpkg -i "$@" &&
    [[ $(dpkg-query -W -f="\${Version}" quorix) == "$0" ]] && dpkg --purge quorix libquorix-dev' \
    "$version" "${debs[@]}" >>"$log" 2>&1 || bad "the built packages did not install and purge over the host's quorix"
  if [[ $(host_state; dpkg-query -s quorix 2>/dev/null) == "$before" && -f /usr/share/doc/quorix/host ]]; then
    echo "the host's own quorix $(dpkg-query -W -f='${Version}' quorix) is installed as before, with its files"
  else
    bad "the host's own quorix changed:"
    diff <(echo "$before") <(host_state; dpkg-query -s quorix 2>/dev/null) || true
  fi
  exit "$fail"
}

if [[ ${1:-} == --installed || ${1:-} == --host-quorix ]]; then
  work=$2
  log=$work/commands.log
  debs=()
  for p in "${packages[@]}"; do debs+=("$work/src/build/${p}_${version}_amd64.deb"); done
  if [[ $1 == --installed ]]; then installed_part; else host_quorix_part; fi
fi

[[ $# -eq 1 && -d $1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 3; }
bash "$root/tests/require-packages.sh" lintian man-db pkg-config cmake g++ g++-multilib cpuid rapidjson-dev
work=$(cd "$1" && pwd)/packages
rm -rf "$work"
mkdir -p "$work/shims" "$work/home"
log=$work/commands.log
printf '#!/bin/sh\nexec "$@"\n' >"$work/shims/sudo"
chmod +x "$work/shims/sudo"

step "README: build the packages"
bash "$consumers/copy_sources.sh" "$work/src"
mkdir "$work/readme"
n=$(awk -v section="Debian packages" -v dir="$work/readme" -f "$consumers/readme_blocks.awk" \
  "$work/src/README.md")
((n == 2)) || { echo "packages: the README's Debian section has $n sh blocks, not 2" >&2; exit 3; }
# The first block's `dpkg -i` runs later, on the private copy.
grep -v '^dpkg -i ' "$work/readme/1.sh" >"$work/readme/build.sh" || true
grep '^dpkg -i ' "$work/readme/1.sh" >"$work/readme/install.sh" || true
[[ -s $work/readme/build.sh && -s $work/readme/install.sh ]] ||
  { echo "packages: the README's first Debian block does not build, then dpkg -i" >&2; exit 3; }
run "$work/src" "$work/readme/build.sh" || exit 1
debs=()
for p in "${packages[@]}"; do
  deb=$work/src/build/${p}_${version}_amd64.deb
  [[ -f $deb ]] || { echo "packages: no $deb" >&2; exit 1; }
  debs+=("$deb")
  printf '%s: %s bytes, installed %s KiB\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
    "$(dpkg-deb -f "$deb" Installed-Size)"
done
for deb in "${debs[@]}"; do
  # Every path, as dpkg-deb lists it: "./usr/bin/x" or "./usr/share/man/.. -> target".
  dpkg-deb -c "$deb" | awk '{ print substr($1, 1, 1), $6 }' | sed 's| \./| /|; s|/$||'
done >"$work/contents"
awk '$2 !~ /^\/usr(\/|$)/ { print "packages: outside /usr: " $2; bad = 1 } END { exit bad }' \
  "$work/contents" || fail=1

step "lintian"
lintian -I --pedantic --show-overrides --fail-on none "${debs[@]}" >"$work/lintian.txt" 2>&1 || {
  cat "$work/lintian.txt"; echo "packages: lintian did not run" >&2; exit 3; }
grep -v '^N:' "$work/lintian.txt" | grep -v 'running with root privileges' || true
errors=$(grep -c '^E:' "$work/lintian.txt" || true)
((errors == 0)) || bad "lintian reports $errors errors"
echo "lintian: $errors errors, $(grep -c '^W:' "$work/lintian.txt" || true) warnings," \
  "$(grep -c '^[IP]:' "$work/lintian.txt" || true) notes, $(grep -c '^O:' "$work/lintian.txt" || true) overridden"

if ! why=$(bash "$here/private_system.sh" "$work" true 2>&1); then
  echo "packages: not installed, used or removed here: ${why:-no private copy of the system}"
  ((fail == 0)) && echo "packages: built and checked as expected"
  exit "$fail"
fi
before=$(host_state)
bash "$here/private_system.sh" "$work" bash "$here/run.sh" --installed "$work" || fail=1
step "the host"
after=$(host_state)
if [[ $after == "$before" ]]; then
  echo "the host's dpkg database and log and the packages' paths are as before"
else
  bad "the host changed:"; diff <(echo "$before") <(echo "$after") || true
fi
bash "$here/private_system.sh" "$work" bash "$here/run.sh" --host-quorix "$work" || fail=1

((fail == 0)) && echo "packages: built, checked, installed, used and removed as expected, the host untouched"
exit "$fail"
