#!/usr/bin/env bash
# The real program, headless, boots its page on a temporary data file: the page's "boot" flush
# reaches standard output with the start-up marks in order, and the file is at the current schema
# version afterwards. On a file that cannot be opened, the page reports "boot_failed" instead.
set -uo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
export XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
groups=()
failures=0

stop_all() {
  for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null; done
  wait
  rm -rf "$tmp"
}
trap stop_all EXIT

# Starts the program on a data file in a process group of its own.
start() {
  SORVIK_DB="$2" setsid "$here/headless" "$program" >"$tmp/$1.out" 2>"$tmp/$1.err" &
  groups+=("$!")
}

# Waits up to 30 s for a shell condition.
wait_for() {
  for _ in $(seq 300); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

check() {
  if eval "$2"; then
    echo "PASS $1"
  else
    echo "FAIL $1"
    failures=$((failures + 1))
  fi
}

# The mark names of the first PERF line with the given label, one per line.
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
kill -TERM -- "-${groups[0]}" 2>/dev/null
wait "${groups[0]}"
check "the data file is at user_version 15" '[ "$(user_version "$tmp/books.sqlite3")" = 15 ]'

head -c 4096 /dev/urandom >"$tmp/broken.sqlite3"
start broken "$tmp/broken.sqlite3"
wait_for 'grep -q "^PERF " "$tmp/broken.out"'
check "a file that cannot be opened ends in the boot_failed flush" '[ "$(perf_marks broken boot_failed)" = "boot_failed" ]'

if ((failures)); then
  for run in good broken; do echo "--- $run"; cat "$tmp/$run.out"; grep -v "^dbus-daemon" "$tmp/$run.err"; done
fi
exit $((failures > 0))
