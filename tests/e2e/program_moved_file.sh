#!/usr/bin/env bash
# A data file moved while the real program has it open (programMovedFile.ts drives the page): the
# next save is refused in words with the offer to save the books where the person chooses. First
# the file is renamed and the offer declined: once the window is closed as a window manager closes
# it, the file under its new name holds what was saved. Then it is moved to another folder and the
# offer taken: the copy holds everything saved, the entry made in it after, and the moved file what
# was saved in it. Run inside tests/e2e/headless; with a SCREENSHOT_FOLDER the offer and the copy
# are written there.
# Then a file is moved to another disk (a tmpfs) and the offer declined: the moved file holds what
# was saved, and the books are written back into the old folder when the window closes; the next
# start says so over the window. Moved there once more, its old folder removed, the books cannot be
# written back: closing the window asks where to keep them, and they are kept there. Last the
# program is killed after a save, started on a second name (a hard link) of the file, which shows
# the save, killed again after another, and the first name holds both.
# Usage: program_moved_file.sh PROGRAM HOST_PIPE CLOSE_WINDOW [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
host_pipe="$(realpath "$2")"
close_window="$(realpath "$3")"
shots="${4:+$(realpath "$4")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# payees FILE: the payees of the file's entries typed here, one an entry, sorted.
payees() { sqlite3 "$1" "SELECT p.name FROM transactions t JOIN payees p ON p.id = t.payee_id WHERE p.name IN ('Before move', 'After move', 'In the copy') ORDER BY p.name"; }

# books DATA_FILE: writes the test's books into a new data file.
books() {
  (cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$1") || { echo "the books of $1 were not written (status $?)"; return 1; }
}

# run_round DATA_FILE MOVED_TO ANSWER: the program on the file (empty: the recent list's) until its window
# is closed.
run_round() {
  start_inspected "$program" "$1" || return 1
  (cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programMovedFile.ts "$port" "${1:--}" "$2" "$3" "$close_window" $shots) ||
    { echo "the page's run ($3) ended with status $?"; return 1; }
  wait_for '! kill -0 "$pid" 2>/dev/null' || { echo "the program did not end when its window was closed"; return 1; }
  pid=""
}

books "$tmp/books.sorvik" || exit 1

run_round "$tmp/books.sorvik" "$tmp/Renamed.sorvik" decline || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "the renamed file holds the entry saved before the move" '[ "$(payees "$tmp/Renamed.sorvik")" = "Before move" ]'
check "nothing is left to replay under the old name" '[ ! -s "$tmp/books.sorvik-wal" ] && [ ! -e "$tmp/books.sorvik" ]'

mkdir "$tmp/archive"
run_round "$tmp/Renamed.sorvik" "$tmp/archive/Moved.sorvik" "accept:$tmp/Copy.sorvik" || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "the copy holds every entry saved and the one made in it" \
  '[ "$(payees "$tmp/Copy.sorvik")" = "$(printf "Before move\nBefore move\nIn the copy")" ]'
check "the moved file holds what was saved in it" '[ "$(payees "$tmp/archive/Moved.sorvik")" = "$(printf "Before move\nBefore move")" ]'
# Another disk: a tmpfs where there is one that is not the temporary folder's.
disk="$(mktemp -d -p /dev/shm 2>/dev/null)"
if [ -n "$disk" ] && [ "$(stat -c %d "$disk")" != "$(stat -c %d "$tmp")" ]; then
  trap 'rm -rf "$disk"; finish' EXIT
  books "$tmp/Usb.sorvik" || exit 1
  run_round "$tmp/Usb.sorvik" "$disk/Usb.sorvik" decline || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
  check "the file moved to another disk holds the entry saved before the move" '[ "$(payees "$disk/Usb.sorvik")" = "Before move" ]'
  check "the books are written back into the old folder" '[ "$(payees "$tmp/Usb.sorvik")" = "Before move" ] && [ ! -s "$tmp/Usb.sorvik-wal" ]'
  check "nothing of the gone file is left beside them" '[ ! -e "$tmp/Usb.sorvik-shm" ] && [ ! -e "$tmp/Usb.lock" ]'
  # The next start, on the recent list, opens the books written back and says where they are.
  run_round "" - notice || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
  check "the start's message is said once" '[ -z "$(ls -A "$XDG_DATA_HOME/com.bramloft.app/start-notices")" ]'

  mkdir "$tmp/home"
  books "$tmp/home/Lost.sorvik" || exit 1
  run_round "$tmp/home/Lost.sorvik" "$disk/Lost.sorvik" "keep:$tmp/Kept.sorvik" || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
  check "the books that could not be written back are kept where the person said" \
    '[ "$(payees "$tmp/Kept.sorvik")" = "Before move" ] && [ ! -e "$tmp/home" ]'
fi

# crash_round DATA_FILE SHOWN: the program saves an entry with SHOWN already shown, and is killed.
crash_round() {
  start_inspected "$program" "$1" || return 1
  (cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programMovedFile.ts "$port" "$1" - "crash:$2" "$close_window") ||
    { echo "the page's run (crash:$2) ended with status $?"; return 1; }
  kill -9 "$pid" && wait "$pid" 2>/dev/null
  pid=""
}
books "$tmp/Finances.sorvik" || exit 1
mkdir "$tmp/other"
crash_round "$tmp/Finances.sorvik" 0 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
ln "$tmp/Finances.sorvik" "$tmp/other/Hard2.sorvik"
crash_round "$tmp/other/Hard2.sorvik" 1 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "the first name holds both saves" '[ "$(payees "$tmp/Finances.sorvik")" = "$(printf "Before move\nBefore move")" ]'
crash_round "$tmp/Finances.sorvik" 2 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "after a kill under the first name too, both names hold all three saves" \
  '[ "$(payees "$tmp/other/Hard2.sorvik" | wc -l)" = 3 ] && [ ! -s "$tmp/Finances.sorvik-wal" ]'
exit $((failures > 0))
