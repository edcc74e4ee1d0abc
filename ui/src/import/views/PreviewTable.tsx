// One account's entries in the preview: bank entries, then investment entries, each with its tick,
// status, date, payee or security, category or action, and amount. Amounts are shown in the digits
// of the currency the file was read in, never converted. A file of ten thousand entries draws only
// the rows in view of the scrolling box.

import { formatAmount } from "../../core/money";
import { rowHeight } from "../../kit/visibleRange";
import { useVisibleRows } from "../../kit/useVisibleRows";
import { invActionLabels } from "../../investments/invTxns";
import { formatShares } from "../../investments/views/portfolioText";
import type { PreviewAccount, PreviewItem } from "../importPreview";
import { importCategoryText } from "../importCategoryText";
import { importStatusLabels } from "../importStatusLabels";
import type { ParsedInv, ParsedTxn } from "../parsedImport";
import type { EntryKind } from "../previewEdits";
import { NameCell } from "../../kit/NameCell";

interface Line {
  kind: EntryKind;
  index: number;
  entry: PreviewItem<ParsedTxn> | PreviewItem<ParsedInv>;
}

/** A change the bank made to a booked transaction shows what changed where the category would be: the booked one keeps its own. */
function bankCells({ item: txn, change, note }: PreviewItem<ParsedTxn>): [string, string] {
  return [txn.payee ?? "", change ? (note ?? "") : importCategoryText(txn.splits?.length ?? 0, txn.transfer, txn.category)];
}

function investmentCells(inv: ParsedInv): [string, string] {
  // Grouped as the register's figures; a split's ratio or a transfer of shares has no price.
  const price = inv.price !== undefined ? ` @ ${formatShares(inv.price)}` : "";
  const trade = inv.qty !== undefined ? ` ${formatShares(inv.qty)}${price}` : "";
  return [inv.symbol ?? inv.security, `${invActionLabels[inv.action]}${trade}`];
}

interface PreviewTableProps {
  account: PreviewAccount;
  /** No tick changes: the preview is being read again or imported. */
  fixed: boolean;
  onInclude: (kind: EntryKind, index: number, include: boolean) => void;
}

/** The line at position p of the table: the bank entries, then the investment entries. */
function lineAt(account: PreviewAccount, p: number): Line {
  const banks = account.txns.length;
  return p < banks ? { kind: "txns", index: p, entry: account.txns[p] } : { kind: "inv", index: p - banks, entry: account.inv[p - banks] };
}

export function PreviewTable({ account, fixed, onInclude }: PreviewTableProps) {
  const count = account.txns.length + account.inv.length;
  const { box, measure, first, end } = useVisibleRows(count);
  // Only the lines in view are built: the table is redrawn on every scroll event.
  const lines = Array.from({ length: end - first }, (_, at) => lineAt(account, first + at));
  const currency = account.source.currency ?? "USD";
  return (
    <div class="preview-wrap" ref={box} onScroll={measure}>
      <table class="table compact import-preview">
        <thead>
          <tr>
            <th class="tick" />
            <th class="status">Status</th>
            <th class="date">Date</th>
            <th>Payee / security</th>
            <th>Category / action</th>
            <th class="r amount">Amount</th>
          </tr>
        </thead>
        <tbody>
          {first > 0 && <tr style={{ height: `${first * rowHeight}px` }} />}
          {lines.map((line) => (
            <PreviewLine key={`${line.kind}${line.index}`} line={line} currency={currency} fixed={fixed} onInclude={onInclude} />
          ))}
          {end < count && <tr style={{ height: `${(count - end) * rowHeight}px` }} />}
        </tbody>
      </table>
    </div>
  );
}

function PreviewLine({ line, currency, fixed, onInclude }: { line: Line; currency: string } & Omit<PreviewTableProps, "account">) {
  const { kind, index, entry } = line;
  const bank = kind === "txns";
  const [who, what] = bank ? bankCells(entry as PreviewItem<ParsedTxn>) : investmentCells(entry.item as ParsedInv);
  const amount = entry.item.amount;
  return (
    <tr class={entry.include ? undefined : "skip"}>
      <td class="tick">
        <input
          type="checkbox"
          aria-label={`Include ${entry.item.date} ${who}`}
          checked={entry.include}
          disabled={fixed}
          onChange={(e) => onInclude(kind, index, e.currentTarget.checked)}
        />
      </td>
      <td>
        <span class={`badge ${entry.status}`} title={bank ? entry.note : undefined}>
          {importStatusLabels[entry.status]}
        </span>
      </td>
      <td>{entry.item.date}</td>
      <NameCell name={who} />
      <NameCell name={what} />
      <td class={amount < 0 ? "r num neg" : "r num"}>{bank || amount !== 0 ? formatAmount(amount, currency) : ""}</td>
    </tr>
  );
}
