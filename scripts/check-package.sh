#!/usr/bin/env bash
# Builds the Debian package of tervix from a configured build directory and
# checks it without installing it on the system: its fields, its files, and
# the unpacked program listing the shipped example. Also checks what
# `cmake --install` puts under a prefix.
#
# Usage: scripts/check-package.sh BUILD-DIRECTORY   (for instance build/dev)
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD-DIRECTORY (a configured build directory)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
for program in cpack dpkg-deb; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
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

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
cmake --build "$build" --target tervix tervix-check >/dev/null

# cmake --install.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
echo "cmake --install puts under the prefix:"
(cd "$work/prefix" && find . -type f | sort | sed 's/^/  /')
check "the prefix holds bin/tervix" test -x "$work/prefix/bin/tervix"
check "the prefix holds bin/tervix-check" test -x "$work/prefix/bin/tervix-check"
check "the prefix holds share/man/man1/tervix.1" \
  cmp "$work/prefix/share/man/man1/tervix.1" "$repository/doc/tervix.1"

# The package.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; exit 1; }
packages=("$work"/package/tervix_*.deb)
[ -f "${packages[0]}" ] || { echo "cpack made no tervix package" >&2; cat "$work/cpack.log"; exit 1; }
package=${packages[0]}
echo "package: $(basename "$package")"
dpkg-deb --field "$package" Package Version Architecture Maintainer Depends Suggests |
  sed 's/^/  /'
echo "contents:"
dpkg-deb --contents "$package" | sed 's/^/  /'

check "the package is named tervix" \
  [ "$(dpkg-deb --field "$package" Package)" = tervix ]
check "the package has version $version" \
  [ "$(dpkg-deb --field "$package" Version)" = "$version" ]
check "the package has a maintainer" \
  [ -n "$(dpkg-deb --field "$package" Maintainer)" ]
# Every dependency is one of the C and C++ runtime libraries.
depends_on_runtime_only() {
  local depends name
  depends=$(dpkg-deb --field "$package" Depends)
  [ -n "$depends" ] || return 1
  while read -r name; do
    case $name in
      libc6 | libstdc++6 | libgcc-s1) ;;
      *) echo "  unexpected dependency: $name"; return 1 ;;
    esac
  done < <(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
}
check "the package depends on the C and C++ runtime only" depends_on_runtime_only
files=$(dpkg-deb --contents "$package" | awk '{ print $NF }')
check "the package holds usr/bin/tervix" grep -qx './usr/bin/tervix' <<<"$files"
check "the package holds usr/bin/tervix-check" \
  grep -qx './usr/bin/tervix-check' <<<"$files"
check "the package holds usr/share/man/man1/tervix-check.1" \
  grep -Eqx './usr/share/man/man1/tervix-check\.1(\.gz)?' <<<"$files"
check "the package holds usr/share/man/man1/tervix.1" \
  grep -Eqx './usr/share/man/man1/tervix\.1(\.gz)?' <<<"$files"

# The unpacked package, not installed on the system.
dpkg-deb -x "$package" "$work/unpacked"
check "the unpacked program gives its version" gives_the_version "$work/unpacked/usr/bin/tervix"
check "the unpacked program lists the example as expected" \
  lists_the_example "$work/unpacked/usr/bin/tervix"
# The example's compass readings are chosen to show each azimuth rule, so the
# checker warns about them; it finds no error there.
check "the unpacked checker reads the example without errors" \
  "$work/unpacked/usr/bin/tervix-check" --quiet "$repository/examples/colecao.dat"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package $(basename "$package") is good"
