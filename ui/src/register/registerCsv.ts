// The register's export: the rows shown, oldest first, with the register's own category text.

import type { RegisterRow } from "../core/register";
import { csvAmount, toCsv } from "../core/csv";

const header = ["Date", "Num", "Payee", "Category", "Memo", "Tags", "Amount", "Cleared", "Balance"];

export function registerCsv(rows: readonly RegisterRow[], categoryText: (row: RegisterRow) => string, cur = "USD"): string {
  return toCsv(
    header,
    rows.map((r) => [r.date, r.num, r.payee, categoryText(r), r.memo, r.tags, csvAmount(r.amount, cur), r.status, csvAmount(r.balance, cur)]),
  );
}
