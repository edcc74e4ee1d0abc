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
ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && pwd)"
tmp="$(mktemp -d)"
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  rm -rf "$tmp"
}
trap finish EXIT

if [ -z "$data" ]; then
  data="$tmp/books.sqlite3"
  (cd "$ui" && npx tsx e2e/programBooks.ts "$host_pipe" "$data") || exit 1
fi
port="$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')"

# The print dialog writes its PDF into the program's working folder.
(cd "$tmp" && WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" SORVIK_DB="$data" exec "$program") >"$tmp/out" 2>"$tmp/err" &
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
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programViews.ts "$port" "$tmp" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
