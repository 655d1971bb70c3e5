#!/usr/bin/env bash
# Builds the Debian packages of tervix from a configured build directory and
# checks them without installing them on the system: lintian, their fields,
# their files, and the unpacked programs listing the shipped example. Also
# checks what `cmake --install --strip` puts under a prefix.
#
# Usage: scripts/check-package.sh BUILD-DIRECTORY   (for instance build/dev)
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD-DIRECTORY (a configured build directory)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
for program in cpack dpkg-deb dpkg-shlibdeps lintian readelf; do
  command -v "$program" >/dev/null || {
    echo "$program is not installed: bash scripts/install-deps.sh --tests" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
check() {
  local description=$1
  shift
  if "$@"; then
    echo "ok - $description"
  else
    echo "not ok - $description"
    failures=$((failures + 1))
  fi
}

# Runs an installed program on the example in a fresh folder: the listing
# must equal examples/colecao.lst, the console stay silent, the status be 0.
lists_the_example() {
  local program=$1 folder
  folder=$(mktemp -d "$work/run.XXXXXX")
  cp "$repository/examples/colecao.dat" "$folder/"
  (cd "$folder" && "$program" listagem.lst SIT BLO CIL MED POL AMO MRN SUS ANI DIR \
    colecao.dat >console 2>&1 </dev/null) &&
    [ ! -s "$folder/console" ] &&
    cmp "$folder/listagem.lst" "$repository/examples/colecao.lst"
}
gives_the_version() {
  [ "$("$1" --version | tr -d '\r')" = "TERVIX $version" ]
}
gives_the_help() {
  "$1" --help | head -n 1 | grep -qx 'tervix - list the data file of a palaeomagnetic collection'
}
# No symbol table: the program was stripped.
stripped() { ! readelf -S "$1" | grep -q '\.symtab'; }
# A manual page compressed as Debian wants it, the same text as the source.
compressed_page() {
  local page=$1 source=$2
  gzip -t "$page" && cmp <(gzip -dc "$page") "$source"
}
same_file() { cmp "$1" "$2"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
cmake --build "$build" >/dev/null

# cmake --install, as the README gives it.
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
echo "cmake --install --strip puts under the prefix:"
(cd "$work/prefix" && find . -type f | sort | sed 's/^/  /')
prefix=$work/prefix
for program in tervix tervix-check tervix-plot; do
  check "the prefix holds bin/$program, stripped" stripped "$prefix/bin/$program"
  check "the prefix holds share/man/man1/$program.1.gz" \
    compressed_page "$prefix/share/man/man1/$program.1.gz" "$repository/doc/$program.1"
  check "the prefix holds the bash completion of $program" \
    same_file "$prefix/share/bash-completion/completions/$program" \
    "$repository/completions/$program"
done
check "the installed program lists the example as expected" \
  lists_the_example "$prefix/bin/tervix"
for document in README.md examples/README.md examples/colecao.dat examples/colecao.lst; do
  check "the prefix holds share/doc/tervix/$document" \
    same_file "$prefix/share/doc/tervix/$document" "$repository/$document"
done
check "the prefix holds share/doc/tervix/copyright" \
  same_file "$prefix/share/doc/tervix/copyright" "$repository/cmake/debian/copyright"
check "every file the README lists is installed, and no other" \
  diff <(sed -n 's|^    ~/\.local/||p' "$repository/README.md" | sort) \
       <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)

# The packages.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; exit 1; }
packages=("$work"/package/tervix_*.deb)
[ -f "${packages[0]}" ] || { echo "cpack made no tervix package" >&2; cat "$work/cpack.log"; exit 1; }
package=${packages[0]}
echo "package: $(basename "$package")"
dpkg-deb --field "$package" Package Version Architecture Maintainer Depends Suggests |
  sed 's/^/  /'
echo "contents:"
dpkg-deb --contents "$package" | awk '{ print "  " $1, $3, $NF }'

# lintian on every package cpack made: no error and no warning. A tag may
# only be passed over by an override that the package carries with its
# reason (cmake/debian/lintian-overrides.in).
all_packages=("$work"/package/*.deb)
lintian_clean() {
  lintian --fail-on error,warning --pedantic --info "${all_packages[@]}" \
    2>&1 | grep -v '^running with root privileges is not recommended!$' | sed 's/^/  /'
  return "${PIPESTATUS[0]}"
}
check "lintian finds no error and no warning in $(cd "$work/package" && echo *.deb)" \
  lintian_clean

check "the package is named tervix" \
  [ "$(dpkg-deb --field "$package" Package)" = tervix ]
check "the package has version $version-1" \
  [ "$(dpkg-deb --field "$package" Version)" = "$version-1" ]
check "the package has a maintainer" \
  [ -n "$(dpkg-deb --field "$package" Maintainer)" ]

dpkg-deb -x "$package" "$work/unpacked"
unpacked=$work/unpacked
# Depends is what dpkg-shlibdeps computes for the programs, and what the
# README says.
shlibdeps() {
  mkdir -p "$work/shlibdeps/debian"
  : >"$work/shlibdeps/debian/control"
  (cd "$work/shlibdeps" &&
    dpkg-shlibdeps -O -e"$unpacked/usr/bin/tervix" -e"$unpacked/usr/bin/tervix-check" 2>/dev/null) |
    sed -n 's/^shlibs:Depends=//p'
}
depends=$(dpkg-deb --field "$package" Depends)
check "Depends is what dpkg-shlibdeps computes ($depends)" \
  [ "$depends" = "$(shlibdeps)" ]
check "README gives the package's Depends as it is" \
  grep -Fq -- "Depends: $depends" "$repository/README.md"

files=$(dpkg-deb --contents "$package" | awk '{ print $NF }')
for file in usr/bin/tervix usr/bin/tervix-check \
  usr/share/man/man1/tervix.1.gz usr/share/man/man1/tervix-check.1.gz \
  usr/share/bash-completion/completions/tervix \
  usr/share/bash-completion/completions/tervix-check \
  usr/share/doc/tervix/copyright usr/share/doc/tervix/changelog.Debian.gz \
  usr/share/doc/tervix/README.md usr/share/doc/tervix/examples/README.md \
  usr/share/doc/tervix/examples/colecao.dat usr/share/doc/tervix/examples/colecao.lst; do
  check "the package holds $file" grep -qx "./$file" <<<"$files"
done
changelog_begins_with() { gzip -dc "$1" | head -n 1 | grep -Fq "tervix ($2) "; }
check "the package's changelog begins with version $version-1" \
  changelog_begins_with "$unpacked/usr/share/doc/tervix/changelog.Debian.gz" "$version-1"

# The unpacked package, not installed on the system.
check "the unpacked program gives its version" gives_the_version "$unpacked/usr/bin/tervix"
check "the unpacked program gives its help" gives_the_help "$unpacked/usr/bin/tervix"
check "the unpacked program lists the example as expected" \
  lists_the_example "$unpacked/usr/bin/tervix"
# The example's compass readings are chosen to show each azimuth rule, so the
# checker warns about them; it finds no error there.
check "the unpacked checker reads the example without errors" \
  "$unpacked/usr/bin/tervix-check" --quiet "$repository/examples/colecao.dat"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the packages $(cd "$work/package" && echo *.deb) are good"
