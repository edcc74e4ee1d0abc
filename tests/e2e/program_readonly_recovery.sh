#!/usr/bin/env bash
# The real program started on its recent list, whose first file cannot be changed and whose second
# can: driven through WebKitGTK's remote inspector, the recovery screen says why the first cannot
# be used, without speaking of damage, and offers to try it again, to open another file and to
# start a new one; "Open another file…" opens the second, and the next start begins on it, not on
# the same screen again. The file that cannot be changed stays as it was. Run inside
# tests/e2e/headless; with a SCREENSHOT_FOLDER the screen is written there at 1360×900 and 960×600.
# Usage: program_readonly_recovery.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

ro="$tmp/ro.sorvik"
other="$tmp/other.sorvik"
for file in "$ro" "$other"; do sqlite3 "$file" "CREATE TABLE gone (a); DROP TABLE gone;" || exit 1; done
# Root may change any file whatever its mode, but not one marked immutable.
if ((EUID == 0)); then
  trap 'chattr -i "$ro" 2>/dev/null; finish' EXIT
  chattr +i "$ro" 2>/dev/null || { echo "SKIP the file system here cannot make a file unchangeable for root"; exit 0; }
else
  chmod a-w "$ro"
fi
before="$(sha256sum <"$ro")"
mkdir -p "$XDG_DATA_HOME/com.bramloft.app"
printf '["%s","%s"]' "$ro" "$other" >"$XDG_DATA_HOME/com.bramloft.app/recent.json"

start_inspected "$program" "" boot_failed || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programReadOnlyRecovery.ts "$port" "$other" $shots)
status=$?
fail() {
  echo "FAIL $1"
  status=1
}
if ((status == 0)); then
  wait_for 'grep -q "^PERF {\"label\":\"boot\"" "$tmp/out"' || fail "the page did not start on the other file"
  kill "$pid" && wait "$pid"
  grep -q "^\[\"$other\"" "$XDG_DATA_HOME/com.bramloft.app/recent.json" || fail "the other file does not lead the recent list"
  # The next start begins on the file chosen, not on the recovery screen again.
  start_inspected "$program" "" boot || fail "the next start did not begin on the other file"
fi
[ "$(sha256sum <"$ro")" = "$before" ] || fail "the file that cannot be changed was changed"
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
