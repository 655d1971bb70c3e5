#!/usr/bin/env bash
# Installs the build into a scratch home as the README says (cmake --install
# --prefix ~/.local --strip), starts an interactive bash with bash-completion
# in a tmux pane, types the beginnings of tervix, tervix-check and
# tervix-plot command lines followed by a Tab, and reads back the line the
# completion made. The completions are found where bash-completion looks
# for them, ~/.local/share/bash-completion/completions; tervix-plot's comes
# from the source tree when the build has no tervix-plot package.
#
# Usage: tests/completion_test.sh BUILD-DIRECTORY
# Exit status: 0 passed, 1 failed, 77 skipped (tmux, man or bash-completion
# missing).
set -uo pipefail

readonly SKIPPED=77
readonly WAIT_SECONDS=10
readonly BASH_COMPLETION=/usr/share/bash-completion/bash_completion

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/.." && pwd)
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD-DIRECTORY" >&2
  exit 2
fi
build=$1
for name in tmux man; do
  if ! command -v "$name" >/dev/null; then
    echo "SKIP: $name is not installed (Debian packages tmux and man-db)"
    exit $SKIPPED
  fi
done
if [ ! -f "$BASH_COMPLETION" ]; then
  echo "SKIP: bash-completion is not installed (Debian package bash-completion)"
  exit $SKIPPED
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-completion.XXXXXX") || exit 1
socket="tervix-completion-$$-${work##*.}"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

. "$here/tap.sh"

home=$work/home
mkdir -p "$home"
if ! cmake --install "$build" --prefix "$home/.local" --strip >"$work/install.log" 2>&1; then
  fail "cmake --install --prefix ~/.local --strip"
  sed 's/^/# /' "$work/install.log"
  exit 1
fi
pass "cmake --install --prefix ~/.local --strip"
completions=$home/.local/share/bash-completion/completions
if [ ! -f "$completions/tervix-plot" ]; then
  cp "$repository/completions/tervix-plot" "$completions/"
  echo "# tervix-plot's completion from the source tree"
fi

# The folder the person works in: a data file, a listing, a folder.
root=$work/root
mkdir -p "$root/examples" "$root/plots"
cp "$repository/examples/colecao.dat" "$repository/examples/colecao.lst" "$root/examples/"
touch "$root/planilha.txt"

cat >"$work/bashrc" <<EOF
. $BASH_COMPLETION
PS1='<\$?>\$ '
EOF
cat >"$work/pane.sh" <<EOF
cd '$root' || exit 1
exec env -i HOME='$home' PATH='$home/.local/bin:$PATH' TERM="\$TERM" LC_ALL=C \\
  bash --noprofile --rcfile '$work/bashrc' -i
EOF
tmux_ new-session -d -s session -x 200 -y 50 "sh '$work/pane.sh'" ||
  { fail "a tmux session starts"; exit 1; }

# The line the cursor is on.
cursor_line() {
  local y
  y=$(tmux_ display-message -p -t session '#{cursor_y}')
  tmux_ capture-pane -p -t session | sed -n "$((y + 1))p"
}
wait_until() {
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
cursor_line_is() { [ "$(cursor_line)" = "$1" ]; }
dump_screen() {
  echo "# screen:"
  tmux_ capture-pane -p -t session | grep -v '^$' | sed 's/^/# | /'
}

# Types the text and a Tab; the line must then read `completed` (a blank
# at its end is not shown by the terminal). The line is then cleared.
completes() {
  local typed=$1 completed=$2
  tmux_ send-keys -t session -l -- "$typed"
  tmux_ send-keys -t session Tab
  if wait_until cursor_line_is "<0>\$ $completed"; then
    pass "'$typed' and a Tab give '$completed'"
  else
    fail "'$typed' and a Tab give '$completed'"
    echo "# the line reads: $(cursor_line)"
    dump_screen
  fi
  tmux_ send-keys -t session C-u
  wait_until cursor_line_is '<0>$' || { fail "the line is cleared"; dump_screen; }
}

if ! wait_until cursor_line_is '<0>$'; then
  fail "the shell shows its prompt"
  dump_screen
  exit 1
fi
tmux_ send-keys -t session -l -- "type -P tervix"
tmux_ send-keys -t session Enter
if wait_until cursor_line_is '<0>$' &&
   tmux_ capture-pane -p -t session | grep -Fxq "$home/.local/bin/tervix"; then
  pass "tervix is found in ~/.local/bin"
else
  fail "tervix is found in ~/.local/bin"
  dump_screen
fi
tmux_ send-keys -t session C-l

# tervix: the output, PRN or a file; the option words in any letter case,
# those the line holds already no more; the data file.
completes "tervix P" "tervix PRN"
completes "tervix --v" "tervix --version"
completes "tervix listagem.lst si" "tervix listagem.lst SIT"
completes "tervix listagem.lst SIT BLO CIL MED POL AMO M" "tervix listagem.lst SIT BLO CIL MED POL AMO MRN"
completes "tervix listagem.lst SIT BLO examples/colecao.d" "tervix listagem.lst SIT BLO examples/colecao.dat"
completes "tervix listagem.lst SIT exa" "tervix listagem.lst SIT examples/"
# tervix-check: its options, then the data file.
completes "tervix-check --q" "tervix-check --quiet"
completes "tervix-check --quiet examples/colecao.d" "tervix-check --quiet examples/colecao.dat"
# tervix-plot: option values, then the data file and the output folder.
completes "tervix-plot --format s" "tervix-plot --format svg"
completes "tervix-plot --step-unit m" "tervix-plot --step-unit mT"
completes "tervix-plot --st" "tervix-plot --step-unit"
completes "tervix-plot --format png examples/colecao.d" "tervix-plot --format png examples/colecao.dat"
completes "tervix-plot examples/colecao.dat p" "tervix-plot examples/colecao.dat plots/"

# The manual pages are found from the PATH, as man does for ~/.local/bin.
tmux_ send-keys -t session -l -- "man -w tervix tervix-check"
tmux_ send-keys -t session Enter
if wait_until cursor_line_is '<0>$' &&
   tmux_ capture-pane -p -t session | grep -Fxq "$home/.local/share/man/man1/tervix-check.1.gz"; then
  pass "man finds the installed manual pages"
else
  fail "man finds the installed manual pages"
  dump_screen
fi

echo "1..$count"
[ $failures -eq 0 ]
