#!/usr/bin/env bash
# Half an entry typed into the real program's register and not entered (programClosing.ts drives
# the page), then: the window closed, which asks and enters it on Enter; File › New file…, whose
# Cancel keeps the file and the entry and whose Discard goes on in the new file without it; and a
# logout's SIGTERM, which enters it without asking. After each end the data file is closed cleanly:
# no WAL is left and its lock is free. Then a budget's new amount typed and not left: File › New
# file… asks about it, and Discard leaves the budget as it was. Run inside tests/e2e/headless; with a SCREENSHOT_FOLDER the
# question is written there at 1360×900 and 960×600.
# Usage: program_closing.sh PROGRAM HOST_PIPE CLOSE_WINDOW [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
host_pipe="$(realpath "$2")"
close_window="$(realpath "$3")"
shots="${4:+$(realpath "$4")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

food_budget() { sqlite3 "$1" "SELECT b.amount FROM budgets b JOIN categories c ON c.id = b.category_id WHERE c.name = 'Food' AND c.parent_id IS NULL"; }
half_typed() { sqlite3 "$1" "SELECT COUNT(*) FROM transactions t JOIN payees p ON p.id = t.payee_id WHERE p.name = 'HalfTyped Payee' AND t.amount = -1234"; }
closed_cleanly() { [ ! -s "$1-wal" ] && flock -n "${1%.*}.lock" true; }

# run_round DATA_FILE ROAD [NEW_FILE]: the program on the file, work typed, then the road's end.
run_round() {
  start_inspected "$program" "$1" || return 1
  (cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programClosing.ts "$port" "$2" "$close_window" "${3:-$tmp/New.sorvik}" $shots) ||
    return 1
  [ "$2" != close ] && kill -TERM "$pid"
  wait_for '! kill -0 "$pid" 2>/dev/null' || { echo "the program did not end"; return 1; }
  wait "$pid"
  status=$?
  pid=""
}

(cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$tmp/books.sorvik") || exit 1

run_round "$tmp/books.sorvik" close || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "the window's close asked, and Enter entered the typed entry" '[ "$(half_typed "$tmp/books.sorvik")" = 1 ]'
check "the program ended with status 0, its file closed cleanly" '[ "$status" = 0 ] && closed_cleanly "$tmp/books.sorvik"'

run_round "$tmp/books.sorvik" switch || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "Discard left the typed entry out of the old file" '[ "$(half_typed "$tmp/books.sorvik")" = 1 ]'
check "and out of the new one" '[ -e "$tmp/New.sorvik" ] && [ "$(half_typed "$tmp/New.sorvik")" = 0 ]'

run_round "$tmp/books.sorvik" logout || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "a logout's SIGTERM entered the typed entry without asking" '[ "$(half_typed "$tmp/books.sorvik")" = 2 ]'
check "and ended the program with status 0, its file closed cleanly" '[ "$status" = 0 ] && closed_cleanly "$tmp/books.sorvik"'

run_round "$tmp/books.sorvik" field "$tmp/Field.sorvik" || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "File › New file… asked about the budget typed, and Discard left it as it was" '[ "$(food_budget "$tmp/books.sorvik")" = 45000 ] && [ -e "$tmp/Field.sorvik" ]'
exit $((failures > 0))
