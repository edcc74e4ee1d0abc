#!/usr/bin/env bash
# The real program on an empty data file: the base currency chosen by keys and by the mouse on the
# welcome and settings pages, driven through WebKitGTK's remote inspector on a free loopback port
# and xdotool. Run inside tests/e2e/headless, which gives the X server the keys go to.
# Usage: program_currency.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$1"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

start_inspected "$program" "$tmp/books.sqlite3" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programCurrency.ts "$port" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
