#!/usr/bin/env bash
# The real program, headless, on a fresh data folder. The first start creates the data file,
# its lock file and the recent list naming it. A second start on the same file finds it busy,
# says so, and starts on the scratch file. Both are stopped by this test.
set -uo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
export XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
folder="$XDG_DATA_HOME/com.bramloft.app"
data_file="$folder/sorvik.sqlite3"
busy="This file is already open in another Bramloft window. Close the other window, or open a different file."
groups=()
runs=()
failures=0

stop_all() {
  for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null; done
  wait
  rm -rf "$tmp"
}
trap stop_all EXIT

# Starts the program in a process group of its own, so that the test can stop all of it.
start() {
  runs+=("$1")
  setsid "$here/headless" "$program" >"$tmp/$1.out" 2>"$tmp/$1.err" &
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

# True when recent.json holds exactly the given paths, in order.
recent_is() {
  [ -f "$folder/recent.json" ] && node -e 'const [file, ...want] = process.argv.slice(1);
    process.exit(JSON.stringify(JSON.parse(require("fs").readFileSync(file, "utf8"))) === JSON.stringify(want) ? 0 : 1)' \
    "$folder/recent.json" "$@"
}

finish() {
  if ((failures)); then
    for run in "${runs[@]}"; do echo "--- $run stderr"; grep -v "^dbus-daemon" "$tmp/$run.err"; done
  fi
  exit $((failures > 0))
}

# Prints the verdict of a shell condition; false when it fails.
check() {
  if eval "$2"; then
    echo "PASS $1"
  else
    echo "FAIL $1"
    failures=$((failures + 1))
    return 1
  fi
}

start first
check "the first start writes the recent list" 'wait_for "[ -s \"$folder/recent.json\" ]"' || finish
check "the first start creates the data file" '[ -f "$data_file" ]'
check "the first start creates the lock file" '[ -f "$folder/sorvik.lock" ]'
check "the recent list names the data file" 'recent_is "$data_file"'

start second
check "the second start reports the busy file" \
  'wait_for "grep -qxF \"open failed for $data_file: $busy\" \"$tmp/second.err\""' || finish
wait_for '[ -f "$folder/_recovery_scratch.sqlite3" ]'
sleep 1
check "the second start runs on the scratch file" '[ -f "$folder/_recovery_scratch.sqlite3" ] && kill -0 "${groups[1]}" 2>/dev/null'
check "the first start keeps running" 'kill -0 "${groups[0]}" 2>/dev/null'
check "the recent list still names only the data file" 'recent_is "$data_file"'
finish
