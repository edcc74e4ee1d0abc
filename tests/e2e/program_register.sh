#!/usr/bin/env bash
# The real program's register on a file the native benchmark seeds (3,000 transactions of one
# account), driven through WebKitGTK's remote inspector and the keyboard: a search's answer arrives
# with the newest matches in view, at both window sizes. Run inside tests/e2e/headless; with a
# SCREENSHOT_FOLDER the register is written there at 1360×900 and 960×600.
# Usage: program_register.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

data="$tmp/books.sqlite3"
SORVIK_NATIVE_BENCH=seed SORVIK_BENCH_N=3000 SORVIK_DB="$data" "$program" >"$tmp/seed.out" 2>&1 ||
  { echo "the native benchmark did not seed the file"; cat "$tmp/seed.out"; exit 1; }
start_inspected "$program" "$data" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programRegister.ts "$port" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
