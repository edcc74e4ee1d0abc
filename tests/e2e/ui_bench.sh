#!/usr/bin/env bash
# The interface benchmark in the real program, headless, on a scratch copy of a data file: one
# seeded by the native benchmark, or one given. Prints each round's report line; asserts no figure,
# only that every round sent a report without "error".
#
# Usage: ui_bench.sh PROGRAM [TRANSACTIONS|DATA_FILE] [MODE] [ROUNDS] [YARDSTICK]
#   TRANSACTIONS  seeded transactions (default 100000)
#   DATA_FILE     a data file to copy instead (never written itself)
#   MODE          SORVIK_BENCH_MODE of the program (default "ui"; "ui:N:word" runs start-up and edits only)
#   ROUNDS        program starts, each on a fresh copy of the seeded file (default 1)
#   YARDSTICK     the bare_window tool: then every round first starts it in the same X server, and a
#                 line gives both times from process start to the first painted frame (the program's:
#                 to its register's rows) and their ratio
# Each round's data file sits in a folder of its own, so each start makes the day's first backup.
set -uo pipefail
program="$1"
transactions="${2:-100000}"
mode="${3:-ui}"
rounds="${4:-1}"
yardstick="${5:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${UI_BENCH_INSIDE:-}" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  if [ -f "$transactions" ]; then
    cp "$transactions" "$tmp/seed.sqlite3"
  else
    SORVIK_NATIVE_BENCH=seed SORVIK_BENCH_N="$transactions" SORVIK_DB="$tmp/seed.sqlite3" "$program" >"$tmp/seed.out" ||
      { echo "seeding failed" >&2; cat "$tmp/seed.out" >&2; exit 1; }
  fi
  UI_BENCH_INSIDE="$tmp" "$here/headless" "${BASH_SOURCE[0]}" "$@"
  exit $?
fi

tmp="$UI_BENCH_INSIDE"
run_timeout=1800
failures=0

# bash STAMP_FILE COMMAND: writes the wall-clock time (seconds since the epoch) to STAMP_FILE from
# the very process that then becomes COMMAND.
stamped=(bash -c 'echo "$EPOCHREALTIME" >"$0"; exec "$@"')

# The wall-clock time of the first frame with register rows: the page's clock origin (the boot
# flush's wall-clock time less its last mark's page time) plus the report's app_open_to_register_ms.
register_painted_at() {
  node -e '
    const [out] = process.argv.slice(1);
    const lines = require("fs").readFileSync(out, "utf8").split("\n");
    const boot = JSON.parse(lines.find((l) => l.startsWith("PERF {\"label\":\"boot\"")).slice(5));
    const report = JSON.parse(lines.find((l) => l.startsWith("{\"ui_bench\":"))).ui_bench;
    const origin = Date.parse(boot.at) - boot.marks[boot.marks.length - 1].t;
    console.log((origin + report.app_open_to_register_ms).toFixed(1));' "$1"
}

for round in $(seq "$rounds"); do
  dir="$tmp/round$round"
  mkdir -p "$dir"
  cp "$tmp/seed.sqlite3" "$dir/books.sqlite3"
  if [ -n "$yardstick" ]; then
    yard_painted="$(timeout 120 "${stamped[@]}" "$dir/yard.start" "$yardstick" 2>/dev/null)"
  fi
  SORVIK_DB="$dir/books.sqlite3" SORVIK_BENCH_MODE="$mode" timeout "$run_timeout" \
    "${stamped[@]}" "$dir/start" "$program" >"$dir/out" 2>"$dir/err"
  report="$(grep -m1 '^{"ui_bench":' "$dir/out")"
  if [ -z "$report" ]; then
    echo "round $round: no report" >&2
    grep -v '^dbus-daemon' "$dir/err" >&2
    failures=$((failures + 1))
    continue
  fi
  echo "$report"
  # The error on a line of its own: a report line can be too long for a log to show its end.
  if grep -q '"error":' <<<"$report"; then
    echo "round $round: $(node -e 'console.log(JSON.parse(process.argv[1]).ui_bench.error)' "$report")" >&2
    failures=$((failures + 1))
  fi
  if [ -n "$yardstick" ] && ! grep -q '"error":' <<<"$report"; then
    start_ms="$(awk '{ printf "%.1f", $1 * 1000 }' "$dir/start")"
    yard_start_ms="$(awk '{ printf "%.1f", $1 * 1000 }' "$dir/yard.start")"
    painted="$(register_painted_at "$dir/out")"
    awk -v p="$painted" -v s="$start_ms" -v yp="$yard_painted" -v ys="$yard_start_ms" -v r="$round" 'BEGIN {
      printf "{\"round\":%d,\"start_to_register_ms\":%.1f,\"yardstick_start_to_paint_ms\":%.1f,\"ratio\":%.2f}\n",
        r, p - s, yp - ys, (p - s) / (yp - ys) }'
  fi
done
exit $((failures > 0))
