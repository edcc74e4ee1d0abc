#!/usr/bin/env bash
# The real program's register on a file the native benchmark seeds (3,000 transactions of one
# account, five entries whose memos hold long texts in other scripts, and entries whose payees,
# memos and category are words of other scripts), driven through WebKitGTK's remote inspector and
# the keyboard: a search's answer arrives with the newest matches in view, a long text pasted into
# the filter finds its entry, words of other scripts typed or pasted as shown find theirs, a payee
# typed again in capitals fills the new row, and tags typed after and among a bank memo's own "#"
# words take only what was typed, at both window sizes. Run inside
# tests/e2e/headless; with a SCREENSHOT_FOLDER the register is written there at 1360×900 and 960×600.
# Usage: program_register.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
program="$(realpath "$1")"
shots="${2:+$(realpath "$2")}"
source "$(dirname "${BASH_SOURCE[0]}")/inspected_program.sh"

data="$tmp/books.sqlite3"
SORVIK_NATIVE_BENCH=seed SORVIK_BENCH_N=3000 SORVIK_DB="$data" "$program" >"$tmp/seed.out" 2>&1 ||
  { echo "the native benchmark did not seed the file"; cat "$tmp/seed.out"; exit 1; }
# The newest entries hold memos of long texts in other scripts, as a person may paste one to search.
sqlite3 "$data" "INSERT INTO transactions (account_id, date, memo, amount, inl)
  SELECT a.id, '2099-12-31', 'Paid ' || replace(printf('%.*c', n, 'x'), 'x', letters) || ' in full', 0, 1
  FROM accounts a, (SELECT column1 AS n, column2 AS letters FROM (VALUES (150, 'ж'), (50, '日本'), (200, 'λ'), (128, 'é'), (1000, '語')))
  WHERE a.name = 'Bench Checking'" ||
  { echo "the long memos were not written"; exit 1; }
# Entries with names and memos of other scripts, the newest but the long ones.
sqlite3 "$data" "INSERT INTO categories (name) VALUES ('Gebühren');
  INSERT INTO payees (name) VALUES ('Müller GmbH'), ('Überweisung Miete'), ('İstanbul Kebap');
  INSERT INTO transactions (account_id, date, payee_id, memo, amount, inl, category_id)
  SELECT a.id, '2099-12-30', p.id, e.memo, e.amount, 1, CASE WHEN p.name = 'Müller GmbH' THEN c.id END
  FROM accounts a, categories c, (SELECT column1 AS payee, column2 AS memo, column3 AS amount FROM (VALUES
    ('Müller GmbH', NULL, -1250), ('Überweisung Miete', 'März', -80000), ('İstanbul Kebap', NULL, -900),
    (NULL, 'Привет мир', -100), (NULL, 'Émile Zola', -200), (NULL, 'Πληρωμή ενοικίου', -300))) e
  LEFT JOIN payees p ON p.name = e.payee
  WHERE a.name = 'Bench Checking' AND c.name = 'Gebühren'" ||
  { echo "the entries of other scripts were not written"; exit 1; }
start_inspected "$program" "$data" || exit 1
(cd "$ui" && npx tsx --experimental-websocket --no-warnings e2e/programRegister.ts "$port" $shots)
status=$?
((status)) && grep -v "^dbus-daemon" "$tmp/err"
exit $status
