#!/usr/bin/env bash
# Prints through a real print spooler: starts a private CUPS scheduler that
# listens on a local socket only, gives it one queue that writes its jobs to
# a file, makes that queue the default destination, and runs tervix with the
# output PRN, which hands the listing to `lp`.
#
#   1. The shipped example printed on PRN: exit status 0, nothing on the
#      console, and the printed bytes are the listing the same command writes
#      to a file.
#   2. The queue refuses jobs: lp takes nothing and ends with an error, so
#      the printer fails when it is closed ("Device I/O error" at 3000:0040),
#      exit status 1.
#   3. The queue refuses jobs and the listing is larger than a pipe holds:
#      the write to the printer fails first (3000:0030), then its close
#      (3000:0040), exit status 1.
#   4. A termination signal while the listing is being printed: status 143,
#      and nothing of the cut listing reaches the device.
#
# Usage: tests/spooler/run_spooler_test.sh TERVIX-PROGRAM
# Exit status: 0 passed, 1 failed, 77 skipped (scheduler or client missing).
set -uo pipefail

readonly SKIPPED=77
readonly WAIT_SECONDS=20
readonly QUEUE=tervix
readonly OPTIONS=(SIT BLO CIL MED POL AMO MRN SUS ANI DIR)

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 TERVIX-PROGRAM" >&2
  exit 2
fi
tervix=$(realpath "$1")

# The administration programs live in sbin, which a user's PATH may lack.
program() { PATH="$PATH:/usr/sbin:/sbin" command -v "$1"; }
for name in cupsd lpadmin lp lpstat cupsreject; do
  if ! program "$name" >/dev/null; then
    echo "SKIP: $name is not installed (Debian packages cups-daemon and cups-client)"
    exit $SKIPPED
  fi
done
cupsd=$(program cupsd)
lpadmin=$(program lpadmin)
cupsreject=$(program cupsreject)
# tervix finds lp on PATH, as a user's shell would.
PATH="$(dirname "$(program lp)"):$PATH"
export PATH

# Run as root, the scheduler runs the filter as its own user (lp), who must
# be able to reach it: the folder is readable by all and lies in /tmp.
base=${TMPDIR:-/tmp}
[ "$(id -u)" -eq 0 ] && base=/tmp
work=$(mktemp -d "$base/tervix-spooler.XXXXXX") || exit 1
# A local socket's path is limited to about a hundred bytes.
if [ ${#work} -gt 80 ]; then
  rmdir "$work"
  work=$(mktemp -d /tmp/tervix-spooler.XXXXXX) || exit 1
fi
chmod 755 "$work"

scheduler=""
stop_scheduler() {
  [ -n "$scheduler" ] || return 0
  kill -TERM "$scheduler" 2>/dev/null
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    kill -0 "$scheduler" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$scheduler" 2>/dev/null
  wait "$scheduler" 2>/dev/null
  scheduler=""
}
cleanup() {
  stop_scheduler
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

. "$here/../tap.sh"
show_logs() {
  echo "--- scheduler log (last lines) ---"
  tail -n 40 "$work/log/error_log" 2>/dev/null
  tail -n 20 "$work/log/cupsd.out" 2>/dev/null
  echo "--- lp and tervix error output ---"
  cat "$work/errors" 2>/dev/null
}
# Ends the test at once when a step it builds on failed.
give_up() {
  fail "$1"
  show_logs
  exit 1
}

mkdir -p "$work"/{conf,spool,cache,state,tmp,log,filter,run,client,home}
for template in cupsd.conf cups-files.conf; do
  sed "s|@WORK@|$work|g" "$here/$template.in" >"$work/conf/$template"
done
sed "s|@WORK@|$work|g" "$here/listing.ppd.in" >"$work/listing.ppd"
install -m 755 "$here/copy-filter.sh" "$work/filter/copy"

"$cupsd" -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" \
  >"$work/log/cupsd.out" 2>&1 </dev/null &
scheduler=$!

# The clients talk to this scheduler alone and see no settings of the
# machine or of the user (no client.conf, no lpoptions, no LPDEST).
export CUPS_SERVER="$work/cups.sock"
export CUPS_SERVERROOT="$work/client"
export HOME="$work/home"
export LC_ALL=C
unset LPDEST PRINTER

running=no
for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
  kill -0 "$scheduler" 2>/dev/null || break
  if [ -S "$CUPS_SERVER" ] && lpstat -r 2>/dev/null | grep -q "is running"; then
    running=yes
    break
  fi
  sleep 0.1
done
[ $running = yes ] || give_up "the private scheduler starts"
pass "the private scheduler starts on $CUPS_SERVER"

# CUPS 2.4 accepts raw queues (-m raw) but, with the daemon package alone,
# which ships no filters, writes nothing of their jobs to a file: device. A
# queue with a pass-through filter delivers the bytes exactly as sent.
"$lpadmin" -p "$QUEUE" -E -v "file://$work/printed.prn" -P "$work/listing.ppd" \
  2>"$work/errors" || give_up "the queue is created"
"$lpadmin" -d "$QUEUE" 2>>"$work/errors" || give_up "the queue is made the default"
[ "$(lpstat -d)" = "system default destination: $QUEUE" ] ||
  give_up "the queue is the default destination"
pass "queue $QUEUE writes to a file and is the default destination"

# Runs tervix in the run folder; sets $status and leaves the console (its
# standard output) in $work/console and its error output (lp's) in
# $work/errors.
run_tervix() {
  (cd "$work/run" && "$tervix" "$@" >"$work/console" 2>"$work/errors" \
    </dev/null)
  status=$?
}
jobs_in() { lpstat -W "$1" -o "$QUEUE" 2>/dev/null | grep -c "^$QUEUE-"; }
expect_console() {
  local description=$1 expected=$2
  if cmp -s "$work/console" <(printf '%b' "$expected"); then
    pass "$description"
  else
    fail "$description"
    echo "# console was:"
    od -c "$work/console" | sed 's/^/# /'
    show_logs
  fi
}
expect_status() {
  if [ "$status" -eq "$1" ]; then pass "$2"; else fail "$2 (status $status)"; fi
}

# 1. The example on the printer.
cp "$repository/examples/colecao.dat" "$work/run/colecao.dat"
run_tervix PRN "${OPTIONS[@]}" colecao.dat
expect_status 0 "printing the example ends with status 0"
expect_console "printing the example leaves the console silent" ""

completed=no
for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
  if [ "$(jobs_in not-completed)" -eq 0 ] && [ "$(jobs_in completed)" -eq 1 ]; then
    completed=yes
    break
  fi
  sleep 0.1
done
[ $completed = yes ] || give_up "the print job completes within $WAIT_SECONDS s"
pass "the print job completes"

run_tervix listagem.lst "${OPTIONS[@]}" colecao.dat
[ "$status" -eq 0 ] || give_up "the same command with a file output runs"
if cmp "$work/printed.prn" "$work/run/listagem.lst"; then
  pass "the printed bytes are the listing written to a file"
else
  fail "the printed bytes are the listing written to a file"
  show_logs
fi
if cmp "$work/printed.prn" "$repository/examples/colecao.lst"; then
  pass "the printed bytes are the expected listing of the example"
else
  fail "the printed bytes are the expected listing of the example"
fi

# 2. A queue that refuses jobs: lp ends with an error before it reads the
# listing, which fits in the pipe, so the failure shows at the close.
"$cupsreject" "$QUEUE" 2>>"$work/errors" || give_up "the queue is set to refuse jobs"
jobs_before=$(jobs_in all)
run_tervix PRN "${OPTIONS[@]}" colecao.dat
expect_status 1 "a refused job ends with status 1"
expect_console "a refused job gives Device I/O error at the printer close" \
  '\r\nDevice I/O error in module TERVIX   at address 3000:0040\r\n'
if grep -q "not accepting jobs" "$work/errors"; then
  pass "lp reports that the queue does not accept jobs"
else
  fail "lp reports that the queue does not accept jobs"
  cat "$work/errors"
fi
if [ "$(jobs_in all)" -eq "$jobs_before" ]; then
  pass "the refused listing makes no job"
else
  fail "the refused listing makes no job"
fi

# 3. The same refusal with a listing much larger than a pipe holds: the write
# that finds lp gone fails, then the close reports lp's error too.
for ((i = 0; i < 400; i++)); do cat "$work/run/colecao.dat"; done \
  >"$work/run/grande.dat"
run_tervix PRN "${OPTIONS[@]}" grande.dat
expect_status 1 "a refused large listing ends with status 1"
expect_console "a refused large listing fails at a printer write, then at its close" \
  '\r\nDevice I/O error in module TERVIX   at address 3000:0030\r\n\r\nDevice I/O error in module TERVIX   at address 3000:0040\r\n'

if cmp -s "$work/printed.prn" "$repository/examples/colecao.lst"; then
  pass "the refused listings did not reach the device"
else
  fail "the refused listings did not reach the device"
fi

# 4. A termination signal while the listing is being printed: lp is ended
# before it sees the end of its input, so that no part of the listing is
# printed, and tervix ends as the signal would (128 + 15).
cupsaccept=$(program cupsaccept)
"$cupsaccept" "$QUEUE" 2>>"$work/errors" || give_up "the queue accepts jobs again"
printed_before=$(cksum <"$work/printed.prn")
mkfifo "$work/run/fila.dat"
exec 7<>"$work/run/fila.dat"
(cd "$work/run" && exec "$tervix" PRN "${OPTIONS[@]}" fila.dat \
  >"$work/console" 2>"$work/errors" </dev/null) &
running_tervix=$!
head -c 40000 "$work/run/grande.dat" >&7
# Until tervix has read all that was fed (its count of bytes read).
for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
  read_bytes=$(awk '$1 == "rchar:" { print $2 }' "/proc/$running_tervix/io" 2>/dev/null)
  [ "${read_bytes:-0}" -ge 40000 ] && break
  sleep 0.1
done
kill -TERM "$running_tervix"
wait "$running_tervix"
status=$?
exec 7>&-
expect_status 143 "a signal during a printer run ends tervix as the signal would"
# Whatever became of the job, nothing of it reaches the device.
for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
  [ "$(jobs_in not-completed)" -eq 0 ] && break
  sleep 0.1
done
lpstat -W all -o "$QUEUE" >>"$work/errors" 2>&1
if [ "$(cksum <"$work/printed.prn")" = "$printed_before" ]; then
  pass "a listing cut by a signal is not printed"
else
  fail "a listing cut by a signal is not printed"
  show_logs
fi

echo "1..$count"
[ $failures -eq 0 ]
