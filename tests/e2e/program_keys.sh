#!/usr/bin/env bash
# The keyboard in the real program on a prepared data file: keys typed through the X server into
# the program's window, the page read through WebKitGTK's remote inspector on a free loopback port.
# Run inside tests/e2e/headless, which gives the X server.
# Usage: program_keys.sh PROGRAM HOST_PIPE [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
host_pipe="$(realpath "$2")"
shots="${3:+$(realpath "$3")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

(cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$tmp/books.sqlite3") || exit 1
start_inspected "$program" "$tmp/books.sqlite3" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programKeys.ts "$port" "$tmp" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
