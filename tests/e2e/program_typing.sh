#!/usr/bin/env bash
# Numbers and dates typed key by key in the real program on the prepared data file: the report
# period, a sale with decimal commas at average cost, a loan's rate, a refused deposit, a transfer's
# payee typed again, the next date after a save and a payment of 0,125, at both window sizes, driven through WebKitGTK's remote inspector and the X server's keyboard. Run inside
# tests/e2e/headless; with a SCREENSHOT_FOLDER the typed fields are written there at 1360×900 and
# 960×600.
# Usage: program_typing.sh PROGRAM HOST_PIPE [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
host_pipe="$(realpath "$2")"
shots="${3:+$(realpath "$3")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

data="$tmp/books.sqlite3"
(cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$data") || exit 1
start_inspected "$program" "$data" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programTyping.ts "$port" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
