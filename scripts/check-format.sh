#!/usr/bin/env bash
# Fails when a C++ file of the repository is not as clang-format (with the
# repository's .clang-format) writes it. Usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null ||
  { echo "clang-format is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "every C++ file is formatted"
