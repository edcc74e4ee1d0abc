#!/usr/bin/env bash
# Benchmark (run by hand, not a test): a QIF file of many accounts imported through the page's import
# view in the real program, the host road, one fresh data file and program per count; prints one
# JSON line of figures per count (ui/e2e/accountsImportSpeed.ts). Run inside tests/e2e/headless.
# Usage: accounts_import_bench.sh PROGRAM [COUNTS, default 1000,5000,20000,100000] [LIMIT s, default 300]
set -uo pipefail
program="$1"
counts="${2:-1000,5000,20000,100000}"
limit="${3:-300}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

for count in ${counts//,/ }; do
  start_inspected "$program" "$tmp/books-$count.sorvik" || exit 1
  (cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/accountsImportSpeed.ts program "$port" "$pid" "$count" "$limit")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
done
