#!/usr/bin/env bash
# A logout while the page writes an import into the real program's data file
# (programImportLogout.ts drives the page): an OFX file's entries are previewed and Import pressed,
# and the import is held where its transaction sends its first rows while the program is sent
# SIGTERM, as a logout does. The program waits for the import, which is made; the next start has
# nothing to say. Then the same with a second SIGTERM, which ends the program at once: the import is
# not made, and the next start says so over the window. Then both again with the import held right
# after the backup made on the press, before anything of it is written: it is waited for, or told
# at the next start, all the same. Run inside tests/e2e/headless; with a SCREENSHOT_FOLDER the start
# that says so is written there.
# Usage: program_import_logout.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

entries=5000
notices="$XDG_DATA_HOME/com.bramloft.app/start-notices"
transactions() { sqlite3 "$1" "SELECT COUNT(*) FROM transactions"; }
closed_cleanly() { [ ! -s "$1-wal" ] && flock -n "${1%.*}.lock" true; }
notice_text() { cat "$notices"/*.notice 2>/dev/null; }
not_made() {
  echo "Bramloft ended while an import was being written into $1, so the import was not made: the file holds none of it. Import the file again."
}

# run_round DATA_FILE HELD_AT SIGNALS: the program on a new data file, the import pressed and held
# at HELD_AT, then SIGNALS SIGTERMs; waits until the program has ended.
run_round() {
  start_inspected "$program" "$1" || return 1
  (cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programImportLogout.ts "$port" "$pid" "$entries" "$2" "$3") ||
    { echo "the page's run ended with status $?"; return 1; }
  wait_for '! kill -0 "$pid" 2>/dev/null' || { echo "the program did not end"; return 1; }
  wait "$pid"
  status=$?
  pid=""
}

run_round "$tmp/waited.sorvik" rows 1 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "a logout while the page wrote an import waited for it: the file holds its $entries entries" \
  '[ "$(transactions "$tmp/waited.sorvik")" = "$entries" ]'
check "and ended the program with status 0, its file closed cleanly" '[ "$status" = 0 ] && closed_cleanly "$tmp/waited.sorvik"'
check "and left the next start nothing to say" '[ -z "$(notice_text)" ]'

run_round "$tmp/cut.sorvik" rows 2 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "a second SIGTERM ended it at once: the file holds none of the import" '[ "$(transactions "$tmp/cut.sorvik")" = 0 ]'
check "and the next start is left the words that the import was not made" \
  '[ "$(notice_text)" = "$(not_made "$tmp/cut.sorvik")" ]'
start_inspected "$program" "$tmp/cut.sorvik" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programImportLogout.ts "$port" "$pid" notice $shots)
check "which it says over the window, once" '[ $? = 0 ] && [ -z "$(notice_text)" ]'
pid=""

run_round "$tmp/pressed.sorvik" press 1 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "a logout right at the press, before anything was written, waited for the import: the file holds its $entries entries" \
  '[ "$(transactions "$tmp/pressed.sorvik")" = "$entries" ]'
check "and left the next start nothing to say" '[ "$status" = 0 ] && [ -z "$(notice_text)" ]'

run_round "$tmp/cut-at-press.sorvik" press 2 || { grep -v "^dbus-daemon" "$tmp/err"; exit 1; }
check "a second SIGTERM right at the press ended it: the file holds none of the import" \
  '[ "$(transactions "$tmp/cut-at-press.sorvik")" = 0 ]'
check "and the next start is left the words that the import was not made" \
  '[ "$(notice_text)" = "$(not_made "$tmp/cut-at-press.sorvik")" ]'
exit $((failures > 0))
