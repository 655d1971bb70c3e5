#!/usr/bin/env bash
# Installs the Debian packages that building tervix needs, and those that
# the words given ask for besides. Safe to run again: does nothing when
# everything is there.
#
# Usage: scripts/install-deps.sh [--tests] [--fuzz] [--printer] [--plot]
#                                [--bench] [--all]
#
# Without root it installs through sudo; where there is no sudo it prints
# the one apt-get command to run as root and exits with status 1.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/install-deps.sh [--tests] [--fuzz] [--printer] [--plot] [--bench] [--all]

Installs what building tervix and tervix-check needs (a C++20 compiler,
CMake and Ninja), and besides:
  --tests    GoogleTest and the tools the tests drive: tmux, man, mandoc,
             bash-completion, lintian, dpkg-dev, chromium (the plot's
             browser test), time (peak memory), clang-format
  --fuzz     clang with libFuzzer, for the fuzz preset and scripts/run-fuzzers.sh
  --printer  the CUPS scheduler and client: printing on PRN, and its test
  --plot     cairo, pkg-config and the DejaVu fonts, for building tervix-plot
  --bench    Google Benchmark and the tools of bench/run (release preset)
  --all      all of these
EOF
}

# Building the programs.
packages=(g++ cmake ninja-build)
tests=(googletest libgtest-dev tmux util-linux less man-db mandoc bash-completion
       lintian dpkg-dev binutils chromium time clang-format)
fuzz=(clang libclang-rt-14-dev)
printer=(cups-daemon cups-client)
plot=(libcairo2-dev pkg-config fonts-dejavu-core)
bench=(libbenchmark-dev time bc)

for word in "$@"; do
  case $word in
    --tests) packages+=("${tests[@]}") ;;
    --fuzz) packages+=("${fuzz[@]}") ;;
    --printer) packages+=("${printer[@]}") ;;
    --plot) packages+=("${plot[@]}") ;;
    --bench) packages+=("${bench[@]}") ;;
    --all) packages+=("${tests[@]}" "${fuzz[@]}" "${printer[@]}" "${plot[@]}" "${bench[@]}") ;;
    -h | --help) usage; exit 0 ;;
    *) echo "install-deps.sh: unknown word $word" >&2; usage >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" &&
     [[ " ${missing[*]} " != *" $package "* ]]; then
    missing+=("$package")
  fi
done
((${#missing[@]} > 0)) || exit 0

install=(apt-get install --no-install-recommends "${missing[@]}")
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: ${#missing[@]} Debian packages are missing; you are not root"
    echo "and there is no sudo. Run this as root (after apt-get update when the"
    echo "package lists are old), then this script again:"
    echo
    echo "  ${install[*]}"
    exit 1
  fi
  as_root=(sudo)
fi
log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX.log")
echo "install-deps.sh: installing ${missing[*]} (log: $log)"
if ! { "${as_root[@]}" apt-get update -q &&
       "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}" -y -q; } \
       >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "install-deps.sh: apt-get failed; the whole log is $log" >&2
  exit 1
fi
rm -f "$log"
