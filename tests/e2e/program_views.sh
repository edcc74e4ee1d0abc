#!/usr/bin/env bash
# The real program opens the planning pages, their tabs and dialogs on a prepared data file (a smoke
# run) and prints the reports page to PDF through its print dialog, driven through WebKitGTK's
# remote inspector on a free loopback port; prints how long each page took to open. Run inside
# tests/e2e/headless, which gives the X server the screenshots come from.
# Usage: program_views.sh PROGRAM HOST_PIPE [SCREENSHOT_FOLDER [DATA_FILE]]
# A DATA_FILE given is used as it is (a large file for timing, say); else one is prepared.
set -uo pipefail
program="$(realpath "$1")"
host_pipe="$(realpath "$2")"
shots="${3:+$(realpath "$3")}"
data="${4:+$(realpath "$4")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

if [ -z "$data" ]; then
  data="$tmp/books.sqlite3"
  (cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$data") || exit 1
fi
# The print dialog writes its PDF into the program's working folder, $tmp.
start_inspected "$program" "$data" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programViews.ts "$port" "$tmp" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
