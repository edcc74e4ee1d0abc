// Every count the page writes with its noun goes through countText: at exactly one the noun is in
// the singular, at any other count in the plural, and the digits are grouped.

import { describe, expect, it } from "vitest";
import type { ImportPreview, PreviewAccount, PreviewItem } from "../import/importPreview";
import {
  balanceGapText,
  holdingsDifferText,
  holdingsMatchText,
  importedNotice,
  namesAddedText,
  previewAccountLine,
  previewFootText,
  reconciledChangesQuestion,
  stagedAccountLine,
  stagedFileLine,
  stagedFootText,
} from "../import/importScreenTexts";
import { ImportWarnings } from "../import/importWarnings";
import { newParsedAccount, newParsedImport, type ParsedInv } from "../import/parsedImport";
import type { StageSummary } from "../import/staging";
import { allAccountsText } from "../investments/views/portfolioText";
import { importToast } from "../investments/views/priceImportChoices";
import { historyToast, runLines } from "../investments/views/quoteCardText";
import { suggestionsAddedText } from "../planning/views/budget/addSuggestedBudgets";
import { countText } from "./countText";

const txn = (status: PreviewItem["status"]): PreviewItem => ({ item: { date: "2024-01-01", amount: -100 }, status, include: status === "new" });
const inv = (status: PreviewItem["status"]): PreviewItem<ParsedInv> => ({
  item: { date: "2024-01-01", action: "buy", security: "X", amount: 1 },
  status,
  include: status === "new",
});
const account = (txns: PreviewItem[], invs: PreviewItem<ParsedInv>[] = []): PreviewAccount => ({
  source: newParsedAccount(),
  name: "A",
  type: "checking",
  currency: "USD",
  txns,
  inv: invs,
});
const noNames = { categories: 0, securities: 0, prices: 0 };
const preview = (accounts: PreviewAccount[], names = noNames): ImportPreview => ({ parsed: newParsedImport("qif"), accounts, warnings: [], names });

/** The closing line of a reading that kept its 200 warnings and counted `more` of one kind after them. */
function closingLine(more: number): string {
  const warnings: string[] = [];
  const reading = new ImportWarnings(warnings);
  for (let i = 0; i < 200 + more; i++) reading.add("date", () => "kept");
  reading.finish();
  return warnings[200];
}

const summary = (total: number) => ({ total }) as StageSummary;

describe("counts with their nouns", () => {
  it.each([
    ["0 rows", countText(0, "row", "rows")],
    ["1 row", countText(1, "row", "rows")],
    ["12,345 rows", countText(12_345, "row", "rows")],
    ["1 transaction · 1 selected", previewAccountLine(account([txn("new")]))],
    ["2 transactions, 1 investment · 2 selected", previewAccountLine(account([txn("new"), txn("duplicate")], [inv("new")]))],
    ["1 item will be imported · 0 likely duplicates skipped", previewFootText(preview([account([txn("new")])]))],
    ["1 item will be imported · 1 likely duplicate skipped", previewFootText(preview([account([txn("new"), txn("possible")])]))],
    ["1 item will be imported · 1 likely duplicate skipped", previewFootText(preview([account([{ ...txn("possible"), include: true }, txn("duplicate")])]))],
    ["0 items will be imported · 1 changed entry updated · 0 likely duplicates skipped", previewFootText(preview([account([{ ...txn("changed"), include: true }])]))],
    ["1 transaction the bank changed is reconciled. Change it anyway?", reconciledChangesQuestion(1)],
    ["1,200 transactions the bank changed are reconciled. Change them anyway?", reconciledChangesQuestion(1_200)],
    ["Usually the opening balance or older transactions are missing.", balanceGapText({ count: 0, amount: "$0.00" }, "$5.00")],
    ["Of that, -$0.65 is what the bank changed in 1 transaction left as booked.", balanceGapText({ count: 1, amount: "-$0.65" }, null)],
    [
      "Of that, $19.35 is what the bank changed in 2 transactions left as booked. The rest, $5.00, usually means the opening balance or older transactions are missing.",
      balanceGapText({ count: 2, amount: "$19.35" }, "$5.00"),
    ],
    ["2 categories will be added", previewFootText(preview([], { categories: 2, securities: 0, prices: 0 }))],
    ["1 category, 1 security and 1 price will be added", previewFootText(preview([], { categories: 1, securities: 1, prices: 1 }))],
    ["2 securities and 1,500 prices added.", namesAddedText({ categories: 0, securities: 2, prices: 1_500 })],
    ["✓ Share balances match the file (1 security).", holdingsMatchText(1)],
    ["1 security differs from the share balances in the file (often because the download did not go back far enough).", holdingsDifferText(1)],
    ["2 securities differ from the share balances in the file (often because the download did not go back far enough).", holdingsDifferText(2)],
    ["1,000 will be imported · 1 likely duplicate", stagedFootText(1_000, 1)],
    ["1 transaction · checked in 1,234 ms", stagedFileLine(summary(1), 1_234)],
    ["Checking: 1 row → new bank account", stagedAccountLine({ idx: 0, name: "Checking", existing_id: null, ty: "bank", rows: 1 })],
    ["Imported 1 transaction", importedNotice(1)],
    ["… and 1 more record without a date", closingLine(1)],
    ["… and 2 more records without a date", closingLine(2)],
    ["1 investment account", allAccountsText(1)],
    ["All 3 investment accounts", allAccountsText(3)],
    ["Saved 1 of 1 quote (Ctrl+Z undoes it).", runLines({ saved: 1, asked: 1, unknown: [], failed: [] })[0]],
    ["Saved 1 daily close for ACME (2024-01-02 → 2024-01-02)", historyToast("ACME", [{ symbol: "ACME", date: "2024-01-02", price: 10 }])],
    ["Saved 1 price · 1 row skipped", importToast({ saved: 1, unknown: [] }, 1)],
    ["Added 1 budget from your average monthly spending (Ctrl+Z to undo)", suggestionsAddedText(1)],
  ])("%s", (expected, written) => {
    expect(written).toBe(expected);
  });
});
