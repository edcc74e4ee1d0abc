#!/usr/bin/env bash
# The real program opens every page of the import view on an empty data file (a smoke run), driven
# through WebKitGTK's remote inspector on a free loopback port, with a generated QIF file of
# 200,000 transactions for the large QIF screen; prints how long the previews took to draw. Run
# inside tests/e2e/headless, which gives the X server the file dialog and the screenshots come from.
# Usage: program_import.sh PROGRAM WRITE_BENCH_QIF [SCREENSHOT_FOLDER]
set -uo pipefail
program="$1"
write_qif="$2"
shots="${3:+$(realpath "$3")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

"$write_qif" "$tmp/large.qif" 200000 || exit 1
# The file dialogs open on a folder, not on the recent files, where a typed folder cannot be chosen.
gsettings set org.gtk.Settings.FileChooser startup-mode cwd
start_inspected "$program" "$tmp/books.sqlite3" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programImport.ts "$port" "$tmp/large.qif" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
