#!/usr/bin/env bash
# The real program, headless, on a fresh data folder. The first start creates the data file,
# its lock file and the recent list naming it. A second start on the same file finds it busy,
# says so, and starts on the scratch file; so do starts through a hard link and a symlink to the
# file. All are stopped by this test.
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
# Its start is over once its page has logged the failed start-up that its recovery screen tells.
wait_for '[ -f "$folder/_recovery_scratch.sqlite3" ] && grep -q "^PERF {\"label\":\"boot_failed\"" "$tmp/second.out"' ||
  { check "the second start shows the recovery screen" false; finish; }
check "the second start runs on the scratch file" '[ -f "$folder/_recovery_scratch.sqlite3" ] && kill -0 "${groups[1]}" 2>/dev/null'
check "the first start keeps running" 'kill -0 "${groups[0]}" 2>/dev/null'
check "the recent list still names only the data file" 'recent_is "$data_file"'

# The lock belongs to the file, not to its name: a start through another name of the open file
# finds it busy too, each once the one before has ended (they share the scratch file).
stop 1
mkdir "$tmp/elsewhere"
ln "$data_file" "$tmp/Other name.sqlite3"
ln -s "$data_file" "$tmp/elsewhere/sorvik.sqlite3"
run=2
for other in "$tmp/Other name.sqlite3" "$tmp/elsewhere/sorvik.sqlite3"; do
  start "other$run" "$other"
  wait_for 'grep -qxF "open failed for $other: $busy" "$tmp/other$run.err"'
  check "a start through $(basename "$(dirname "$other")")/$(basename "$other") reports the busy file" \
    'grep -qxF "open failed for $other: $busy" "$tmp/other$run.err"'
  stop "$run"
  run=$((run + 1))
done
check "the first start keeps running" 'kill -0 "${groups[0]}" 2>/dev/null'
finish
