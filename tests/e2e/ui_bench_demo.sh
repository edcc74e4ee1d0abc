#!/usr/bin/env bash
# The whole interface benchmark (every screen, scrolling, filtering, editing) in the real program,
# headless, on a scratch copy of a data file holding the demonstration books; the report must hold
# no error.
# Usage: ui_bench_demo.sh PROGRAM HOST_PIPE [MODE]
set -uo pipefail
program="$1"
host_pipe="$(realpath "$2")"
mode="${3:-ui:2}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

(cd "$here/../../ui" && npx tsx e2e/demoBooks.ts "$host_pipe" "$tmp/demo.sqlite3") || { echo "the demonstration books were not written" >&2; exit 1; }
"$here/ui_bench.sh" "$program" "$tmp/demo.sqlite3" "$mode" 1
