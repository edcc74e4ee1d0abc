# Sourced by the scripts that drive the real program through WebKitGTK's remote inspector: gives
# `ui` (the page project's folder) and a temporary folder `tmp`, removed on exit together with the
# program started in it.
ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && pwd)"
tmp="$(mktemp -d)"
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  rm -rf "$tmp"
}
trap finish EXIT
source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

# start_inspected PROGRAM DATA_FILE [LABEL]: starts the program on the data file (through SORVIK_DB;
# an empty DATA_FILE leaves it to the recent list) with the inspector on a free loopback port, in
# the caller's folder `tmp` as its working folder and with its output in $tmp/out and $tmp/err, and waits until the page has written its performance marks under LABEL:
# "boot" (the default) once it has booted, "boot_failed" once it shows the recovery screen. Sets
# `port` and `pid`; fails, showing the output, when that does not come.
start_inspected() {
  local program data label="${3:-boot}"
  program="$(realpath "$1")" data="${2:+$(realpath -m "$2")}"
  port="$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')"
  local chosen=()
  [ -n "$data" ] && chosen=(SORVIK_DB="$data")
  (cd "$tmp" && WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" exec env "${chosen[@]}" "$program") >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  wait_for 'grep -q "^PERF {\"label\":\"$label\"" "$tmp/out"' && return 0
  echo "the program did not get to \"$label\""
  cat "$tmp/out" "$tmp/err"
  return 1
}
