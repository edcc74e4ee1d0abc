#!/usr/bin/env bash
# The real program, headless, started on data files it cannot use: one that fails SQLite's
# quick_check when the host opens it, and one whose last migration fails in the page. Both
# boot into the recovery screen, which lists the file's own backups with their integrity; the
# page's "recovery" performance flush on standard output says what it listed.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/program_run.sh"

# The detail of the named mark in the run's flush with the given label.
flushed_detail() {
  node -e 'const [file, label, mark] = process.argv.slice(1);
    for (const line of require("fs").readFileSync(file, "utf8").split("\n")) {
      if (!line.startsWith("PERF ")) continue;
      const flush = JSON.parse(line.slice(5));
      const found = flush.label === label && flush.marks.find((m) => m.name === mark);
      if (found) { process.stdout.write(found.detail); process.exit(0); }
    }
    process.exit(1)' "$tmp/$1.out" "$2" "$3"
}

# Lines "<name> <integrity>" of every file of a backups folder, sorted.
folder_listing() {
  for file in "$1"/*; do
    if sqlite3 -readonly "$file" "PRAGMA quick_check" 2>/dev/null | head -1 | grep -qx ok; then
      echo "$(basename "$file") ok"
    else
      echo "$(basename "$file") corrupt"
    fi
  done | sort
}

# A data file brought to the current schema by the page, with one account, in a single file.
good="$tmp/good.sqlite3"
start good "$good"
wait_for 'grep -q "^PERF {\"label\":\"boot\"" "$tmp/good.out"' || { echo "FAIL the page boots on a new file"; cat "$tmp/good.err"; exit 1; }
stop 0
sqlite3 "$good" "PRAGMA journal_mode = DELETE; INSERT INTO accounts (name, type) VALUES ('Checking', 'checking');" >/dev/null

# Each broken file gets a backups folder of its own: a sound copy and a damaged one.
with_backups() {
  mkdir "${1%.sqlite3}.backups"
  cp "$good" "${1%.sqlite3}.backups/sorvik-2026-01-01.sqlite3"
  echo "not a database" >"${1%.sqlite3}.backups/sorvik-2026-01-02.sqlite3"
}

bad_page="$tmp/bad_page.sqlite3"
cp "$good" "$bad_page"
page_size="$(sqlite3 "$good" "PRAGMA page_size")"
root="$(sqlite3 "$good" "SELECT rootpage FROM sqlite_master WHERE name = 'accounts'")"
head -c "$page_size" /dev/urandom | dd of="$bad_page" bs="$page_size" seek=$((root - 1)) conv=notrunc status=none
with_backups "$bad_page"

bad_version="$tmp/bad_version.sqlite3"
cp "$good" "$bad_version"
version="$(sqlite3 "$good" "PRAGMA user_version")"
sqlite3 "$bad_version" "PRAGMA user_version = $((version - 1))"
with_backups "$bad_version"

run_index=1
for run in bad_page bad_version; do
  start "$run" "$tmp/$run.sqlite3"
  check "$run: the page boots into the recovery screen" \
    'wait_for "flushed_detail $run boot_failed boot_failed >\"$tmp/$run.failure\""'
  check "$run: the recovery screen lists the file's backups" \
    'wait_for "flushed_detail $run recovery backups_listed >\"$tmp/$run.listed\""'
  stop "$run_index"
  run_index=$((run_index + 1))
  check "$run: the listing is the backups folder's, with each file's integrity" \
    '[ "$(sort "$tmp/$run.listed")" = "$(folder_listing "$tmp/$run.backups")" ] && grep -qx "sorvik-2026-01-02.sqlite3 corrupt" "$tmp/$run.listed"'
done
check "bad_page: the host's quick_check failure is the reason shown" \
  'grep -q "^This data file failed SQLite quick_check" "$tmp/bad_page.failure"'
check "bad_version: the failed migration is the reason shown" 'grep -q "duplicate column name" "$tmp/bad_version.failure"'

if ((failures)); then
  for run in bad_page bad_version; do echo "--- $run"; cat "$tmp/$run.out"; grep -v "^dbus-daemon" "$tmp/$run.err"; done
fi
exit $((failures > 0))
