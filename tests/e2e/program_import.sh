#!/usr/bin/env bash
# The real program opens every page of the import view on an empty data file (a smoke run), driven
# through WebKitGTK's remote inspector on a free loopback port, with a generated QIF file of
# 200,000 transactions for the large QIF screen; prints how long the previews took to draw. Run
# inside tests/e2e/headless, which gives the X server the file dialog and the screenshots come from.
# Usage: program_import.sh PROGRAM WRITE_BENCH_QIF [SCREENSHOT_FOLDER]
set -uo pipefail
program="$1"
write_qif="$2"
shots="${3:-}"
ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && pwd)"
tmp="$(mktemp -d)"
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  rm -rf "$tmp"
}
trap finish EXIT

"$write_qif" "$tmp/large.qif" 200000 || exit 1
port="$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')"

WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" SORVIK_DB="$tmp/books.sqlite3" "$program" >"$tmp/out" 2>"$tmp/err" &
pid=$!
for _ in $(seq 300); do
  grep -q '^PERF {"label":"boot"' "$tmp/out" && break
  sleep 0.1
done
if ! grep -q '^PERF {"label":"boot"' "$tmp/out"; then
  echo "the program did not boot"
  cat "$tmp/out" "$tmp/err"
  exit 1
fi
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programImport.ts "$port" "$tmp/large.qif" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
