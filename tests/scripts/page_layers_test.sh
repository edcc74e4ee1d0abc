#!/usr/bin/env bash
# The page's layer check on a small tree of its own: every import against the order is named with
# its file and line, a folder outside the order is named, and what the order allows passes (an
# import within a folder or downward, one outside the page's source, one in a test, the entry's).
set -uo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/check-page-layers"
src="$(mktemp -d)"
trap 'rm -rf "$src"' EXIT

# put FILE LINE: appends the line to the file of the tree.
put() {
  mkdir -p "$(dirname "$src/$1")"
  printf '%s\n' "$2" >>"$src/$1"
}
for folder in core platform kit register investments import planning frame; do mkdir "$src/$folder"; done
put core/money.ts 'import { a } from "./dates";'
put kit/Money.tsx 'import { b } from "../core/money";'
put register/View.tsx 'import { c } from "../../node_modules/c";'
put core/money.test.ts 'import { App } from "../frame/App";'
put main.tsx 'import { App } from "./frame/App";'
put core/wrong.ts 'export const x = 1;'
put core/wrong.ts 'import { App } from "../frame/App";'
put kit/lazy.ts 'const view = () => import( "../register/View");'
put import/side.ts 'import "./../platform/../planning/look.css";'
put planning/entry.ts 'import { m } from "../main";'
put main.tsx 'import { n } from "./nowhere/n";'
put extra/a.ts 'import { x } from "../core/money";'

expected='7 import(s) against the layer order
ui/src/core/wrong.ts:2: core imports "../frame/App" (frame is not below it)
ui/src/extra/a.ts:1: extra imports "../core/money" (core is not below it)
ui/src/extra: a folder the layer order does not name
ui/src/import/side.ts:1: import imports "./../platform/../planning/look.css" (planning is not below it)
ui/src/kit/lazy.ts:1: kit imports "../register/View" (register is not below it)
ui/src/main.tsx:2: frame imports "./nowhere/n" (nowhere is not below it)
ui/src/planning/entry.ts:1: planning imports "../main" (main is not below it)'

seen="$("$check" "$src")"
status=$?
if [ "$status" -eq 1 ] && [ "$(sort <<<"$seen")" = "$(sort <<<"$expected")" ]; then
  echo "PASS each import against the order is named"
else
  echo "FAIL the check answered (status $status):"
  echo "$seen"
  exit 1
fi
