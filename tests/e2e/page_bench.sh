#!/usr/bin/env bash
# The page benchmark and the interface soak in the real program, headless, each on a scratch data
# file named by SORVIK_DB: a small QIF file through the page's importers, a QIF file over 2,000,000
# bytes through the host's one-shot import and through its staged import, and the soak alone. Each
# run ends the program with its report, whose keys must come in their order (figures are not
# judged). Without SORVIK_DB the same switches run nothing: the program boots as usual and its
# data file stays empty.
# Usage: page_bench.sh PROGRAM WRITE_BENCH_QIF
set -uo pipefail
program="$1"
write_qif="$2"
source "$(dirname "${BASH_SOURCE[0]}")/program_run.sh"

"$write_qif" "$tmp/small.qif" 300 >/dev/null
"$write_qif" "$tmp/large.qif" 40000 >/dev/null

# run NAME [VARIABLE=VALUE...]: starts the program with the variables set, on the scratch file
# NAME.sqlite3, and waits up to `patience` for it to end (a run still going then is stopped on exit).
run() {
  local name="$1"
  shift
  env SORVIK_DB="$tmp/$name.sqlite3" "$@" setsid "$here/headless" "$program" >"$tmp/$name.out" 2>"$tmp/$name.err" &
  local pid=$!
  groups+=("$pid")
  timeout "$patience" tail --pid="$pid" -f /dev/null && ended $((${#groups[@]} - 1))
}

# keys_are NAME[:FIELD] KEYS...: the run's report (its one output line that is a JSON object), or
# its FIELD, has exactly these keys, in this order.
keys_are() {
  node -e 'const [out, field, ...want] = process.argv.slice(1);
    const line = require("fs").readFileSync(out, "utf8").split("\n").find((l) => l.startsWith("{"));
    const report = line ? JSON.parse(line) : {};
    const object = field ? report[field] ?? {} : report;
    process.exit(JSON.stringify(Object.keys(object)) === JSON.stringify(want) ? 0 : 1)' "$tmp/${1%%:*}.out" "$(sed -n 's/^[^:]*://p' <<<"$1")" "${@:2}"
}

# The names of the marks of the run's first PERF line with the given label, separated by blanks.
perf_marks() {
  grep -m1 "^PERF {\"label\":\"$2\"" "$tmp/$1.out" | sed 's/^PERF //' |
    node -e 'console.log(JSON.parse(require("fs").readFileSync(0, "utf8")).marks.map((m) => m.name).join(" "))'
}

transactions() {
  python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM transactions").fetchone()[0])' "$1"
}

run page SORVIK_BENCH="$tmp/small.qif" SORVIK_UI_SOAK=3
check "a small QIF file: the page's road reports its keys in order" \
  'keys_are page file imported registerPageRows duplicatesOnReimport balances warnings undone accountsAfterUndo reportPoints ms &&
   keys_are page:imported accountsCreated transactions investments skipped accountIds'
check "its marks follow the start-up's first ones" \
  '[[ "$(perf_marks page bench)" == "boot_start db_open undo_ready bench_parse_start bench_parse_end "* ]]'

run host SORVIK_BENCH="$tmp/large.qif" SORVIK_UI_SOAK=3
check "a QIF file over 2,000,000 bytes: the host's road reports its keys in order" \
  'keys_are host file fastPath soakOps imported registerPageRows reportPoints ms && keys_are host:imported transactions account'

run staged SORVIK_BENCH="$tmp/large.qif" SORVIK_BENCH_MODE=staged SORVIK_UI_SOAK=3
check "the same file staged: the staged road reports its keys in order" \
  'keys_are staged file staged summary committed counterparts skipped restage ms &&
   keys_are staged:summary total new duplicate possible counterpart && keys_are staged:restage total new duplicate possible counterpart'

run soak SORVIK_UI_SOAK=3
check "the interface soak on a file without accounts reports so" 'keys_are soak soak reason'

# Without SORVIK_DB the program opens the data file of its folder, which no switch may touch.
SORVIK_BENCH="$tmp/small.qif" SORVIK_BENCH_MODE=ui SORVIK_UI_SOAK=3 start unasked
wait_for 'grep -q "^PERF {\"label\":\"boot\"" "$tmp/unasked.out" && grep -q "soak_skip" "$tmp/unasked.out"'
stop 4
check "without SORVIK_DB the boot goes on as usual" '[ "$(perf_marks unasked boot)" = "boot_start db_open undo_ready interactive" ]'
check "and the soak is skipped" 'grep -q "^PERF {\"soak_skip\":true,\"raw\":null}$" "$tmp/unasked.out"'
check "and nothing is imported or reported" \
  '! grep -q "^{" "$tmp/unasked.out" && [ "$(transactions "$XDG_DATA_HOME/com.bramloft.app/sorvik.sqlite3")" = 0 ]'

if ((failures)); then
  for name in page host staged soak unasked; do
    echo "--- $name"
    cat "$tmp/$name.out"
    grep -v "^dbus-daemon" "$tmp/$name.err"
  done
fi
exit $((failures > 0))
