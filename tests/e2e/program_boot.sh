#!/usr/bin/env bash
# The real program, headless, boots its page on a temporary data file: the page's "boot" flush
# reaches standard output with the start-up marks in order, and the file is at the current schema
# version afterwards. On a file that cannot be opened, the page reports "boot_failed" instead.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/program_run.sh"

# The mark names of the run's first PERF line with the given label, separated by blanks.
perf_marks() {
  grep -m1 "^PERF {\"label\":\"$2\"" "$tmp/$1.out" | sed 's/^PERF //' |
    node -e 'const line = JSON.parse(require("fs").readFileSync(0, "utf8"));
      console.log(line.marks.map((m) => m.name).join(" "))'
}

user_version() {
  python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("PRAGMA user_version").fetchone()[0])' "$1"
}

start good "$tmp/books.sqlite3"
wait_for 'grep -q "^PERF " "$tmp/good.out"'
check "the boot flush holds the start-up marks in order" \
  '[ "$(perf_marks good boot)" = "boot_start db_open undo_ready interactive" ]'
stop 0
check "the data file is at user_version 16" '[ "$(user_version "$tmp/books.sqlite3")" = 16 ]'

head -c 4096 /dev/urandom >"$tmp/broken.sqlite3"
start broken "$tmp/broken.sqlite3"
wait_for 'grep -q "^PERF " "$tmp/broken.out"'
check "a file that cannot be opened ends in the boot_failed flush" '[ "$(perf_marks broken boot_failed)" = "boot_failed" ]'

if ((failures)); then
  for run in good broken; do echo "--- $run"; cat "$tmp/$run.out"; grep -v "^dbus-daemon" "$tmp/$run.err"; done
fi
exit $((failures > 0))
