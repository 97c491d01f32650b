#!/usr/bin/env bash
# Runs the commands of README.md's sections "Install" and "Use with
# pkg-config" as they stand there, each ```sh block as one shell script that
# stops at its first failing command, in a fresh environment: a copy of the
# sources as the working directory, an empty HOME, no variable but HOME and
# PATH, and a private mount namespace in which /usr/local is empty, so that
# `sudo cmake --install build` installs there and the pkg-config commands
# read what it installed. A block that configures for /usr installs into a
# DESTDIR instead. Then checks where the files went, and runs the examples
# that the pkg-config commands built (check_tour.sh): the 32-bit command
# both after the 64-bit `export` and alone in a fresh shell.
#
# usage: check_readme.sh
# Needs root or unprivileged user namespaces (unshare); without either it
# says so and passes. Exit status: 0 as written, 1 not, other: broken rig.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} != --inside ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  namespace=(unshare --mount)
  [[ $(id -u) -eq 0 ]] || namespace+=(--map-root-user)
  if ! "${namespace[@]}" true 2>/dev/null; then
    echo "check_readme: skipped: no mount namespace here (${namespace[*]} failed)"
    exit 0
  fi
  bash "$here/copy_sources.sh" "$work/src"
  "${namespace[@]}" bash "$0" --inside "$work"
  exit
fi

work=$2
src=$work/src
log=$work/readme.log
mount -t tmpfs -o mode=0755 tmpfs /usr/local
mkdir -p "$work/home" "$work/shims"
# sudo as the namespace's root runs the command as it is; pkg-config notes
# the search path that each call sees. (-m32 links also where the variable
# misses pkg-config, since ld passes by a 64-bit /usr/local/lib archive and
# finds /usr/local/lib32 by itself: the note tells.)
printf '#!/bin/sh\nexec "$@"\n' >"$work/shims/sudo"
printf '#!/bin/sh\necho "${PKG_CONFIG_PATH:-}" >>"%s"\nexec %s "$@"\n' \
  "$work/pkg-config.calls" "$(command -v pkg-config)" >"$work/shims/pkg-config"
chmod +x "$work/shims/sudo" "$work/shims/pkg-config"

fail=0
bad() { echo "README: $*"; fail=1; }
blocks() { # section dir: writes the section's blocks to dir, prints their count
  mkdir -p "$2"
  awk -v section="$1" -v dir="$2" -f "$here/readme_blocks.awk" "$src/README.md"
}
run() { # directory script [VAR=value ...]: the script in a fresh environment
  local dir=$1 script=$2
  shift 2
  echo "== $script in $dir" >>"$log"
  if ! (cd "$dir" && env -i HOME="$work/home" PATH="$work/shims:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
      "$@" bash -e "$script") >>"$log" 2>&1; then
    echo "README: a command failed:"; cat "$script"; tail -20 "$log"
    return 1
  fi
}
elf_classes() { readelf -h "$1" | sed -n 's/^ *Class: *ELF//p' | sort -u | tr '\n' ' '; }
# layout PREFIX LIBDIR64 LIBDIR32: the installed tree of a two-width build.
layout() {
  local prefix=$1 f
  for f in bin/testquorix bin/testquorix64 include/quorix/quorix.h include/quorix/quorix_version.h \
      share/cmake/Quorix/QuorixConfig.cmake share/man/man1/testquorix.1.gz share/doc/quorix/LICENSE \
      "$2/pkgconfig/quorix-query.pc" "$3/pkgconfig/quorix-query.pc"; do
    [[ -f $prefix/$f ]] || bad "no $prefix/$f"
  done
  [[ -f $prefix/$2/libquorix_query.a && $(elf_classes "$prefix/$2/libquorix_query.a") == "64 " ]] ||
    bad "no 64-bit $prefix/$2/libquorix_query.a"
  [[ -f $prefix/$3/libquorix_query.a && $(elf_classes "$prefix/$3/libquorix_query.a") == "32 " ]] ||
    bad "no 32-bit $prefix/$3/libquorix_query.a"
}

# Install: into /usr/local and $HOME/.local; a block for /usr into a DESTDIR.
n=$(blocks Install "$work/install")
((n >= 2)) || { echo "README: the Install section has $n sh blocks, not 2 or more" >&2; exit 3; }
for ((i = 1; i <= n; i++)); do
  block=$work/install/$i.sh
  # Nothing is written into this machine's /usr.
  if grep -Eq '(CMAKE_INSTALL_PREFIX=|--prefix[ =]"?)/usr([[:space:]"]|$)' "$block"; then
    run "$src" "$block" DESTDIR="$work/destdir" || exit 1
    layout "$work/destdir/usr" lib/x86_64-linux-gnu lib/i386-linux-gnu
    for f in lib/libquorix_query.a lib32/libquorix_query.a; do
      [[ -e $work/destdir/usr/$f ]] && bad "the /usr install put $f in /usr"
    done
  else
    run "$src" "$block" || exit 1
  fi
done
layout /usr/local lib lib32
layout "$work/home/.local" lib lib32

# Use with pkg-config: in the folder of the examples, against /usr/local.
n=$(blocks "Use with pkg-config" "$work/pkg-config")
((n == 2)) || { echo "README: the pkg-config section has $n sh blocks, not 2" >&2; exit 3; }
version=$(bash "$here/project_version.sh")
tour() { # kind program reference
  bash "$here/check_tour.sh" "$1" "$2" "$3" "$version" || bad "$2 disagrees with $3"
}
mkdir "$work/together" "$work/alone"
cp "$here"/examples/* "$work/together/"
cp "$here"/examples/* "$work/alone/"
cat "$work/pkg-config/1.sh" "$work/pkg-config/2.sh" >"$work/together.sh"
calls() { # what pkg-config saw, one search path a call
  tr '\n' ' ' <"$work/pkg-config.calls"
  rm -f "$work/pkg-config.calls"
}
run "$work/together" "$work/together.sh" || exit 1
seen=$(calls)
[[ $seen == "/usr/local/lib/pkgconfig /usr/local/lib/pkgconfig /usr/local/lib32/pkgconfig " ]] ||
  bad "pkg-config saw the search paths '$seen', not lib/pkgconfig twice, then lib32/pkgconfig"
run "$work/alone" "$work/pkg-config/2.sh" || exit 1
seen=$(calls)
[[ $seen == "/usr/local/lib32/pkgconfig " ]] ||
  bad "pkg-config of the 32-bit command alone saw '$seen', not /usr/local/lib32/pkgconfig"
for w in 64 32; do
  for dir in together alone; do
    [[ $w == 64 && $dir == alone ]] && continue
    suffix=$([[ $w == 64 ]] && echo "" || echo 32)
    program=$work/$dir/direct_tour$suffix
    [[ -x $program ]] || { bad "no $program"; continue; }
    [[ $(elf_classes "$program") == "$w " ]] || bad "$program is ELF$(elf_classes "$program")not ELF$w"
    tour direct "$program" "/usr/local/bin/testquorixc$([[ $w == 64 ]] && echo 64)"
  done
done
tour snapshot "$work/together/snapshot_tour" /usr/local/bin/testquorix64

((fail == 0)) && echo "README: the install and pkg-config commands work as written"
exit "$fail"
