#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run
# again; does nothing when everything is there.
set -euo pipefail

packages=(g++ clang libclang-rt-14-dev cmake ninja-build googletest libgtest-dev
          libbenchmark-dev
          tmux util-linux time bc mandoc man-db cups-daemon cups-client)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q \
    --no-install-recommends "${missing[@]}"
fi
