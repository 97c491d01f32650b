#!/usr/bin/env bash
# Installs a build tree into an empty prefix and checks what lands there: the
# exact file list, the width of every library and program, the manual pages
# and their links, and one version in the header, the pkg-config files, the
# program banners and the manual pages.
#
# usage: check_install.sh BUILD_DIR [PREFIX]
#   PREFIX must not exist yet; it is left behind for the caller. Without it
#   the install goes to a temporary directory, removed at the end.
# Exit status: 0 as expected, 1 not, other: broken rig.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: check_install.sh BUILD_DIR [PREFIX]}
if (($# > 1)); then
  prefix=$2
else
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  prefix=$scratch/prefix
fi
[[ -f $build/CMakeCache.txt ]] || { echo "no build tree at $build" >&2; exit 3; }
[[ -e $prefix ]] && { echo "$prefix exists already" >&2; exit 3; }
version=$(bash "$here/project_version.sh")

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir_of() { if [[ $1 == 64 ]]; then cache CMAKE_INSTALL_LIBDIR; else cache QUORIX_INSTALL_LIBDIR32; fi; }
suffix_of() { if [[ $1 == 64 ]]; then echo 64; fi; }
includedir=$(cache CMAKE_INSTALL_INCLUDEDIR)
bindir=$(cache CMAKE_INSTALL_BINDIR)
cmakedir=$(cache QUORIX_INSTALL_CMAKEDIR)
# GNUInstallDirs caches an empty MANDIR for its default, DATAROOTDIR/man.
mandir=$(cache CMAKE_INSTALL_MANDIR)
mandir=${mandir:-$(cache CMAKE_INSTALL_DATAROOTDIR)/man}/man1
docdir=$(cache QUORIX_INSTALL_DOCDIR)
programs=$(cache QUORIX_BUILD_PROGRAMS)
[[ $(cache QUORIX_BUILD_TESTS) == ON ]] && programs=ON
widths=()
for w in 32 64; do [[ -d $build/pkgconfig$w ]] && widths+=("$w"); done
((${#widths[@]})) || { echo "$build has no install rules (QUORIX_INSTALL off?)" >&2; exit 3; }
# The report programs of each width, and quorix (64-bit only) where the tree
# builds it.
program_list=()
if [[ $programs == ON ]]; then
  for w in "${widths[@]}"; do
    for p in testquorix testquorixc quorixreplay; do program_list+=("$p$(suffix_of "$w")"); done
  done
  # (Not the trees that tests/packages and tests/windows keep in the build.)
  [[ " ${widths[*]} " == *" 64 "* && -n $(find "$build" \( -path "$build/packages" -o \
    -path "$build/windows" \) -prune -o -name quorix -type f -perm -u+x -print) ]] &&
    program_list+=(quorix)
fi
# The page of each program: its own, or for a 64-bit twin a link to the
# 32-bit name's.
page_of() { if [[ $1 == *64 ]]; then echo "${1%64}"; else echo "$1"; fi; }

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
bad() { echo "install: $*"; fail=1; }

# Every file, and nothing else.
{
  cmake -P "$here/public_headers.cmake" | sed "s|^|$includedir/quorix/|"
  for f in QuorixConfig QuorixConfigVersion QuorixVersionRules; do echo "$cmakedir/$f.cmake"; done
  for w in "${widths[@]}"; do
    libdir=$(libdir_of "$w")
    for l in query direct leaf platform; do echo "$libdir/libquorix_$l.a"; done
    for p in query direct leaf; do echo "$libdir/pkgconfig/quorix-$p.pc"; done
    echo "$cmakedir/QuorixTargets$w.cmake"
    echo "$cmakedir/QuorixTargets$w-CONFIG.cmake"
  done
  for p in "${program_list[@]}"; do
    echo "$bindir/$p"
    echo "$mandir/$p.1.gz"
    echo "$mandir/$(page_of "$p").1.gz"
  done
  echo "$docdir/LICENSE"
} | sort -u >"$prefix.expected"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' |
  sed -E 's/(QuorixTargets(32|64))-[a-z]+\.cmake$/\1-CONFIG.cmake/' | sort) >"$prefix.found"
if ! diff -u --label expected --label installed "$prefix.expected" "$prefix.found"; then
  bad "the installed files differ from the expected ones"
fi
rm -f "$prefix.expected" "$prefix.found"

# The ELF class of every object in an archive, or of a program.
elf_classes() { readelf -h "$1" | sed -n 's/^ *Class: *ELF//p' | sort -u | tr '\n' ' '; }
header_version=$(sed -n 's/^#define QUORIX_VERSION "\(.*\)"$/\1/p' "$prefix/$includedir/quorix/quorix_version.h")
[[ $header_version == "$version" ]] || bad "quorix_version.h says '$header_version', the project $version"

for w in "${widths[@]}"; do
  libdir=$(libdir_of "$w")
  for a in "$prefix/$libdir"/libquorix_*.a; do
    [[ $(elf_classes "$a") == "$w " ]] || bad "$a holds ELF$(elf_classes "$a")objects, not ELF$w"
  done
  export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
  for p in quorix-query quorix-direct quorix-leaf; do
    v=$(pkg-config --modversion "$p") || { bad "pkg-config cannot read $p ($w-bit)"; continue; }
    [[ $v == "$version" ]] || bad "$p ($w-bit) is version $v, the project $version"
    # Every library that the flags name lies in a directory that they name.
    read -ra flags <<<"$(pkg-config --libs "$p")"
    dirs=()
    for f in "${flags[@]}"; do [[ $f == -L* ]] && dirs+=("${f#-L}"); done
    for f in "${flags[@]}"; do
      [[ $f == -l* ]] || continue
      found=0
      for d in "${dirs[@]}"; do [[ -f $d/lib${f#-l}.a ]] && found=1; done
      ((found)) || bad "$p ($w-bit): no lib${f#-l}.a in ${dirs[*]}"
    done
  done
  if [[ $programs == ON ]]; then
    suffix=$(suffix_of "$w")
    for p in testquorix testquorixc quorixreplay; do
      file=$prefix/$bindir/$p$suffix
      [[ $(elf_classes "$file") == "$w " ]] || bad "$file is ELF$(elf_classes "$file")not ELF$w"
    done
    for p in testquorix testquorixc; do
      banner=$("$prefix/$bindir/$p$suffix" | sed -n 1p)
      [[ $banner == "$p v$version (${w}bit)" ]] || bad "$p$suffix prints the banner '$banner'"
    done
  fi
done
# The pages: gzip files of this version, the twins' links to them.
for p in "${program_list[@]}"; do
  page=$prefix/$mandir/$(page_of "$p").1.gz
  if [[ $p != "$(page_of "$p")" ]]; then
    [[ -L $prefix/$mandir/$p.1.gz && $(readlink "$prefix/$mandir/$p.1.gz") == "$(basename "$page")" ]] ||
      bad "$mandir/$p.1.gz is no link to $(basename "$page")"
  fi
  if ! gzip -t "$page" 2>/dev/null; then
    bad "$page is no gzip file"
  elif ! gzip -dc "$page" | grep -q "^\.TH [A-Z0-9]* 1 .*\"QUORIX $version\""; then
    bad "$page is no page of section 1 of QUORIX $version"
  fi
done
cmp -s "$prefix/$docdir/LICENSE" "$here/../../LICENSE" || bad "$docdir/LICENSE is not the LICENSE"
((fail == 0)) && echo "install: ${widths[*]}-bit into $prefix as expected, version $version"
exit "$fail"
