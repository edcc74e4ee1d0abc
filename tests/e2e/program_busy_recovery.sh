#!/usr/bin/env bash
# The real program started on a data file whose lock another process holds, as another window of
# the program holds it: driven through WebKitGTK's remote inspector, the recovery screen offers to
# try the file again, to open another one and to start a new one, and the page starts on the file once the holder has
# let go and it is tried again. Run inside tests/e2e/headless; with a SCREENSHOT_FOLDER the screen
# is written there at 1360×900 and 960×600.
# Usage: program_busy_recovery.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

data="$tmp/books.sqlite3"
sqlite3 "$data" "PRAGMA user_version = 0" || exit 1
# The holder takes the lock file as the program does (flock) and keeps it until it is ended.
python3 -c 'import fcntl, sys, time
held = open(sys.argv[1], "a")
fcntl.flock(held, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(3600)' "$tmp/books.lock" "$tmp/held" &
holder=$!
trap 'kill "$holder" 2>/dev/null; finish' EXIT
wait_for '[ -f "$tmp/held" ]' || { echo "the holder did not take the lock"; exit 1; }

start_inspected "$program" "$data" boot_failed || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programRecovery.ts "$port" "$holder" $shots)
status=$?
if ((status == 0)) && ! wait_for 'grep -q "^PERF {\"label\":\"boot\"" "$tmp/out"'; then
  echo "FAIL the page did not start on the file once it was free"
  status=1
fi
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
