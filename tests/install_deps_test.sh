#!/usr/bin/env bash
# Runs scripts/install-deps.sh with stand-ins for dpkg-query, id, sudo and
# apt-get on a PATH of their own, so that nothing is installed: which
# packages it asks apt-get for, with or without root or sudo, and what it
# says when it can do nothing.
#
# Usage: tests/install_deps_test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
script=$here/../scripts/install-deps.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-install-deps.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

failures=0
count=0
check() {
  local description=$1
  shift
  count=$((count + 1))
  if "$@"; then
    echo "ok $count - $description"
  else
    failures=$((failures + 1))
    echo "not ok $count - $description"
    sed 's/^/# /' "$work/out"
  fi
}

# The stand-ins. FAKE_INSTALLED names the installed packages, FAKE_UID the
# user; apt-get and sudo write what they were asked into $work/calls.
bin=$work/bin
mkdir -p "$bin"
for tool in bash sh grep mktemp tail rm cat env; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/sh
for package in $FAKE_INSTALLED; do
  [ "$package" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
EOF
cat >"$bin/id" <<'EOF'
#!/bin/sh
echo "$FAKE_UID"
EOF
cat >"$work/sudo" <<EOF
#!/bin/sh
echo "sudo" >>'$work/calls'
exec "\$@"
EOF
cat >"$bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>'$work/calls'
EOF
chmod +x "$bin/dpkg-query" "$bin/id" "$work/sudo" "$bin/apt-get"

# Runs the script as user $1 with the packages $2 installed and sudo present
# when $3 is "sudo"; the output goes to $work/out, the status to $status.
run() {
  local uid=$1 installed=$2 with_sudo=$3
  shift 3
  rm -f "$work/calls" "$bin/sudo"
  [ "$with_sudo" = sudo ] && ln -s "$work/sudo" "$bin/sudo"
  FAKE_UID=$uid FAKE_INSTALLED=$installed PATH=$bin TMPDIR=$work \
    "$bin/bash" "$script" "$@" >"$work/out" 2>&1
  status=$?
}
calls() { cat "$work/calls" 2>/dev/null; }
status_is() { [ "$status" = "$1" ]; }
output_has_line() { grep -Fqx -- "$1" "$work/out"; }
no_calls() { [ ! -e "$work/calls" ]; }
calls_are() { [ "$(calls)" = "$1" ]; }
silent() { [ ! -s "$work/out" ]; }

build="g++ cmake ninja-build"

run 1000 "" none --printer
check "without root or sudo: status 1" status_is 1
check "without root or sudo: the one command to run as root" \
  output_has_line "  apt-get install --no-install-recommends $build cups-daemon cups-client"
check "without root or sudo: apt-get is not run" no_calls

run 1000 "$build cups-daemon cups-client" none --printer
check "all there: status 0" status_is 0
check "all there: nothing said" silent
check "all there: apt-get is not run" no_calls

run 1000 "g++" sudo --fuzz
check "with sudo: status 0" status_is 0
check "with sudo: only the missing build and fuzz packages, through sudo" calls_are \
  "sudo
apt-get update -q
sudo
apt-get install --no-install-recommends cmake ninja-build clang libclang-rt-14-dev -y -q"

run 0 "$build" none --plot --plot
check "as root: status 0" status_is 0
check "as root: only the plot packages, once, without sudo" calls_are \
  "apt-get update -q
apt-get install --no-install-recommends libcairo2-dev pkg-config fonts-dejavu-core -y -q"

run 0 "" none
check "no word: the build packages alone" calls_are \
  "apt-get update -q
apt-get install --no-install-recommends $build -y -q"

run 0 "" none --tets
check "an unknown word: status 2" status_is 2
check "an unknown word: apt-get is not run" no_calls

echo "1..$count"
[ $failures -eq 0 ]
