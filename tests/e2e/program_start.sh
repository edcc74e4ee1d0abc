#!/usr/bin/env bash
# The real program, headless, on a fresh data folder. The first start creates the data file,
# its lock file and the recent list naming it. A second start on the same file finds it busy,
# says so, and starts on the scratch file. Both are stopped by this test.
set -uo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/program_run.sh"
folder="$XDG_DATA_HOME/com.bramloft.app"
data_file="$folder/sorvik.sqlite3"
busy="This file is already open in another Bramloft window. Close the other window, or open a different file."

# True when recent.json holds exactly the given paths, in order.
recent_is() {
  [ -f "$folder/recent.json" ] && node -e 'const [file, ...want] = process.argv.slice(1);
    process.exit(JSON.stringify(JSON.parse(require("fs").readFileSync(file, "utf8"))) === JSON.stringify(want) ? 0 : 1)' \
    "$folder/recent.json" "$@"
}

finish() {
  if ((failures)); then
    for run in first second; do
      [ -f "$tmp/$run.err" ] && { echo "--- $run stderr"; grep -v "^dbus-daemon" "$tmp/$run.err"; }
    done
  fi
  exit $((failures > 0))
}

start first
wait_for '[ -s "$folder/recent.json" ]' || { check "the first start writes the recent list" false; finish; }
check "the first start creates the data file" '[ -f "$data_file" ]'
check "the first start creates the lock file" '[ -f "$folder/sorvik.lock" ]'
check "the recent list names the data file" 'recent_is "$data_file"'

start second
wait_for 'grep -qxF "open failed for $data_file: $busy" "$tmp/second.err"' ||
  { check "the second start reports the busy file" false; finish; }
check "the second start reports the busy file" true
wait_for '[ -f "$folder/_recovery_scratch.sqlite3" ]'
sleep 1
check "the second start runs on the scratch file" '[ -f "$folder/_recovery_scratch.sqlite3" ] && kill -0 "${groups[1]}" 2>/dev/null'
check "the first start keeps running" 'kill -0 "${groups[0]}" 2>/dev/null'
check "the recent list still names only the data file" 'recent_is "$data_file"'
finish
