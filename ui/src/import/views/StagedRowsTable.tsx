// One page of the host's staged rows, drawn as the rows in view of its scrolling box. The host
// reads QIF amounts as hundredths whatever the account's currency, so they are shown with two
// decimals.

import { useLayoutEffect } from "preact/hooks";
import { formatAmount } from "../../core/money";
import { rowHeight } from "../../kit/visibleRange";
import { useVisibleRows } from "../../kit/useVisibleRows";
import { importCategoryText } from "../importCategoryText";
import { importStatusLabels } from "../importStatusLabels";
import type { PreviewRow } from "../staging";
import { NameCell } from "../../kit/NameCell";

export function StagedRowsTable({ rows, onInclude }: { rows: readonly PreviewRow[]; onInclude: (seq: number, include: boolean) => void }) {
  const { box, measure, first, end } = useVisibleRows(rows.length);
  // A new page starts at its top.
  useLayoutEffect(() => {
    if (box.current) box.current.scrollTop = 0;
    measure();
  }, [rows]);
  return (
    <div class="preview-wrap staged-wrap" ref={box} onScroll={measure}>
      <table class="table compact import-preview staged-rows">
        <thead>
          <tr>
            <th class="tick" />
            <th class="status">Status</th>
            <th class="date">Date</th>
            <th>Payee</th>
            <th>Category</th>
            <th class="r amount">Amount</th>
          </tr>
        </thead>
        <tbody>
          {first > 0 && <tr style={{ height: `${first * rowHeight}px` }} />}
          {rows.slice(first, end).map((row, i) => (
            // Keyed by place: a new page reuses the drawn rows instead of making new ones.
            <tr key={i} class={row.include ? undefined : "skip"}>
              <td class="tick">
                <input
                  type="checkbox"
                  aria-label={`Include row ${row.seq}`}
                  checked={row.include}
                  onChange={(e) => onInclude(row.seq, e.currentTarget.checked)}
                />
              </td>
              <td>
                <span class={`badge ${row.status}`} title={row.note ?? undefined}>
                  {importStatusLabels[row.status]}
                </span>
              </td>
              <td>{row.date}</td>
              <NameCell name={row.payee ?? ""} />
              <NameCell name={importCategoryText(row.split_count, row.transfer, row.category)} />
              <td class={row.amount < 0 ? "r num neg" : "r num"}>{formatAmount(row.amount, "USD")}</td>
            </tr>
          ))}
          {end < rows.length && <tr style={{ height: `${(rows.length - end) * rowHeight}px` }} />}
        </tbody>
      </table>
    </div>
  );
}
