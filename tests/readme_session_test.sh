#!/usr/bin/env bash
# Replays the first session of README.md as a person would: a shell in a
# tmux pane, in a folder laid out like the repository root (build/dev/tervix
# is the program under test), the README's commands typed one by one and the
# screen read back. Each command and the screen lines it gives must also
# stand in the README's transcript, so the README cannot drift from what the
# program shows. Then the manual page is opened with `man -l` as the README
# says. The shell runs as an ordinary user (nobody, when the test runs as
# root), for whom a file without write permission is protected.
#
# Usage: tests/readme_session_test.sh TERVIX-PROGRAM
# Exit status: 0 passed, 1 failed, 77 skipped (tmux or man missing).
set -uo pipefail

readonly SKIPPED=77
readonly WAIT_SECONDS=20
readonly USAGE_LINE='Uso:   TERVIX   PRN|arquivo-de-saida   [SIT] [BLO] [CIL] [MED] [POL] [AMO] [MRN] [SUS] [ANI] [DIR]   arquivo-dos-dados'
readonly EXAMPLE='build/dev/tervix listagem.lst SIT BLO CIL MED POL AMO MRN SUS ANI DIR examples/colecao.dat'
readonly MISSING_DATA='build/dev/tervix listagem.lst SIT examples/colecoes.dat'
readonly PROTECT='chmod a-w examples/colecao.dat'
readonly WRONG_ORDER='build/dev/tervix examples/colecao.dat listagem.lst'
readonly PROMPT_TEXT='Hit any key to return to system'

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/.." && pwd)
readme="$repository/README.md"
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 TERVIX-PROGRAM" >&2
  exit 2
fi
tervix=$(realpath "$1")
for name in tmux man setpriv; do
  if ! command -v "$name" >/dev/null; then
    echo "SKIP: $name is not installed (Debian packages tmux, man-db and util-linux)"
    exit $SKIPPED
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-session.XXXXXX") || exit 1
socket="tervix-session-$$-${work##*.}"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

. "$here/tap.sh"
check() {
  local description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}
dump_screen() {
  echo "# screen:"
  transcript | awk '{ line[NR] = $0; if ($0 != "") last = NR }
                    END { for (i = 1; i <= last; i++) print "# | " line[i] }'
}

# The folder the person works in.
root="$work/root"
mkdir -p "$root/build/dev" "$root/examples" "$root/doc" "$work/home"
cp "$tervix" "$root/build/dev/tervix"
cp "$repository/examples/colecao.dat" "$repository/examples/colecao.lst" \
  "$root/examples/"
cp "$repository/doc/tervix.1" "$root/doc/"
# Root may write any file; the person at the keyboard may not.
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown -R 65534:65534 "$root" "$work/home"
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi

# The pager the manual page is read with: less when there is one.
pager=cat
command -v less >/dev/null && pager=less
# A clean interactive shell whose prompt shows the last exit status.
cat >"$work/pane.sh" <<EOF
cd '$root' || exit 1
exec $as_user env -i HOME='$work/home' PATH='$PATH' TERM="\$TERM" LC_ALL=C \\
  MANPAGER='$pager' MANWIDTH=80 PS1='<\$?>\$ ' bash --norc --noprofile -i
EOF
tmux_ new-session -d -s session -x 250 -y 50 "sh '$work/pane.sh'" ||
  { fail "a tmux session starts"; exit 1; }

# Everything the pane has shown, wrapped lines joined.
transcript() { tmux_ capture-pane -p -J -S - -t session 2>/dev/null; }
# The visible screen only.
visible() { tmux_ capture-pane -p -J -t session 2>/dev/null; }

# The lines a command gave, from the line where it was typed up to the next
# prompt, into $work/output; its status (shown by that prompt) into
# $work/status. Fails while the command has not ended.
output_of() {
  transcript | awk -v command="$1" -v statusFile="$work/status" '
    { line[NR] = $0 }
    END {
      start = 0
      for (i = 1; i <= NR; i++) {
        if (match(line[i], /^<[0-9]+>\$ /) &&
            substr(line[i], RLENGTH + 1) == command) start = i
      }
      if (start == 0) exit 1
      for (end = start + 1; end <= NR; end++) {
        if (line[end] ~ /^<[0-9]+>\$ ?$/) break
      }
      if (end > NR) exit 1
      status = line[end]
      gsub(/[^0-9]/, "", status)
      print status > statusFile
      for (i = start + 1; i < end; i++) print line[i]
    }' >"$work/output"
}
wait_until() {
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
type_line() {
  tmux_ send-keys -t session -l -- "$1"
  tmux_ send-keys -t session Enter
}
first_prompt() { transcript | grep -Eq '^<0>\$ ?$'; }
screen_shows() { transcript | grep -Fq -- "$1"; }
not_ended() { ! output_of "$1"; }
visible_shows() { visible | grep -Fq -- "$1"; }

# The README transcript of a command: "    $ COMMAND", then its screen lines
# indented by four blanks (empty lines stay empty).
readme_holds_transcript() {
  local command=$1 expected_file=$2 fragment
  fragment="    \$ $command"$'\n'
  while IFS= read -r line; do
    if [ -n "$line" ]; then fragment+="    $line"$'\n'; else fragment+=$'\n'; fi
  done <"$expected_file"
  grep -Fqx -- "    \$ $command" "$readme" && readme_contains "$fragment"
}
# Whether README.md holds the text, line ends included.
readme_contains() {
  local readme_text
  readme_text=$(cat "$readme"; printf x)
  [[ "$readme_text" == *"$1"* ]]
}

# Types a command, waits for its end and compares the screen lines and the
# status with the expected ones; the README must show the same.
session_step() {
  local description=$1 command=$2 expected_status=$3
  shift 3
  printf '%s\n' "$@" >"$work/expected"
  [ $# -eq 0 ] && : >"$work/expected"
  check "README shows: $description" readme_holds_transcript "$command" "$work/expected"
  type_line "$command"
  if ! wait_until output_of "$command"; then
    fail "$description: the command ends within $WAIT_SECONDS s"
    dump_screen
    return
  fi
  if cmp -s "$work/output" "$work/expected"; then
    pass "$description: the screen"
  else
    fail "$description: the screen"
    diff "$work/expected" "$work/output" | sed 's/^/# /'
  fi
  check "$description: exit status $expected_status" \
    [ "$(cat "$work/status")" = "$expected_status" ]
}

wait_until first_prompt || { fail "the shell shows its prompt"; dump_screen; exit 1; }

# The lines the README shows below "    $ COMMAND", up to the next command
# or the end of the block, without their indentation.
readme_screen_of() {
  awk -v command="    \$ $1" '
    found && (/^    \$ / || /^[^ ]/) { exit }
    found { sub(/^    /, ""); line[++n] = $0; if ($0 != "") last = n }
    $0 == command { found = 1 }
    END { for (i = 1; i <= last; i++) print line[i] }' "$readme"
}

session_step "tervix alone writes its usage line" \
  "build/dev/tervix" 0 "$USAGE_LINE"
mapfile -t help_lines < <(readme_screen_of "build/dev/tervix --help")
check "README shows the help, beginning with the program's name" \
  [ "${help_lines[0]-}" = "tervix - list the data file of a palaeomagnetic collection" ]
session_step "--help writes the help" "build/dev/tervix --help" 0 "${help_lines[@]}"
session_step "--version writes the version" \
  "build/dev/tervix --version" 0 "TERVIX 1.0.0"
check "README gives the example command on a line of its own" \
  grep -Fqx -- "    $EXAMPLE" "$readme"
session_step "the example run leaves the console silent" "$EXAMPLE" 0
check "the example listing equals examples/colecao.lst" \
  cmp "$root/listagem.lst" "$repository/examples/colecao.lst"
session_step "cmp finds the listing equal to the expected one" \
  "cmp listagem.lst examples/colecao.lst" 0

# A failure in front of a person: the message, the key prompt, and a wait
# for one key that is not echoed.
failure_step() {
  local description=$1 command=$2 message=$3
  local failure_lines=("" "$message" "" "$PROMPT_TEXT")
  printf '%s\n' "${failure_lines[@]}" >"$work/expected"
  check "README shows: $description stops with the key prompt" \
    readme_holds_transcript "$command" "$work/expected"
  type_line "$command"
  if ! wait_until screen_shows_after "$command" "$PROMPT_TEXT"; then
    fail "$description gives the key prompt"
    dump_screen
    return
  fi
  pass "$description gives the key prompt"
  sleep 0.5
  check "$description: the program waits for the key" not_ended "$command"
  tmux_ send-keys -t session x
  if ! wait_until output_of "$command"; then
    fail "$description: one key ends the program"
    dump_screen
    return
  fi
  if cmp -s "$work/output" "$work/expected"; then
    pass "$description: empty line, message, empty line, prompt, no echo"
  else
    fail "$description: empty line, message, empty line, prompt, no echo"
    diff "$work/expected" "$work/output" | sed 's/^/# /'
  fi
  check "$description: after the key the exit status is 1" \
    [ "$(cat "$work/status")" = 1 ]
}
# Whether the text shows on the screen below the line where the command was
# typed last.
screen_shows_after() {
  transcript | awk -v command="$1" -v text="$2" '
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++)
        if (match(line[i], /^<[0-9]+>\$ /) && substr(line[i], RLENGTH + 1) == command) start = i
      for (i = start + 1; start && i <= NR; i++) if (index(line[i], text)) found = 1
      exit !found
    }'
}

# The files in the wrong order: the data file is read-only, so the run
# stops before it is emptied.
session_step "a data file made read-only" "$PROTECT" 0
failure_step "the files in the wrong order" "$WRONG_ORDER" \
  "Path/File access error in module TERVIX   at address 1000:0020"
check "the read-only data file is left as it was" \
  cmp "$root/examples/colecao.dat" "$repository/examples/colecao.dat"
failure_step "a missing data file" "$MISSING_DATA" \
  "File not found in module TERVIX   at address 1000:0010"
check "the failed run left the listing as it was" \
  cmp "$root/listagem.lst" "$repository/examples/colecao.lst"

# The manual page, read before it is installed.
check "README tells how to read the manual page" \
  grep -Fq -- '`man -l doc/tervix.1`' "$readme"
type_line "man -l doc/tervix.1"
if [ "$pager" = less ]; then
  if wait_until visible_shows "SYNOPSIS"; then
    check "the manual page shows NAME" visible_shows "NAME"
    check "the manual page names the program" \
      visible_shows "tervix - list the data file of a palaeomagnetic collection"
    pass "the manual page shows SYNOPSIS"
  else
    fail "the manual page shows SYNOPSIS"
    dump_screen
  fi
  tmux_ send-keys -t session q
fi
if wait_until output_of "man -l doc/tervix.1"; then
  if [ "$pager" = cat ]; then
    check "the manual page shows NAME" grep -q '^NAME' "$work/output"
    check "the manual page shows SYNOPSIS" grep -q '^SYNOPSIS' "$work/output"
  fi
  check "man ends with status 0" [ "$(cat "$work/status")" = 0 ]
else
  fail "man ends"
  dump_screen
fi

echo "1..$count"
[ $failures -eq 0 ]
