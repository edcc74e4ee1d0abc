// One page of the host's staged rows. The host reads QIF amounts as hundredths whatever the
// account's currency, so they are shown with two decimals.

import { formatAmount } from "../../core/money";
import { importCategoryText } from "../importCategoryText";
import { importStatusLabels } from "../importStatusLabels";
import type { PreviewRow } from "../staging";

export function StagedRowsTable({ rows, onInclude }: { rows: readonly PreviewRow[]; onInclude: (seq: number, include: boolean) => void }) {
  return (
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
        {rows.map((row) => (
          <tr key={row.seq} class={row.include ? undefined : "skip"}>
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
            <td>{row.payee ?? ""}</td>
            <td>{importCategoryText(row.split_count, row.transfer, row.category)}</td>
            <td class={row.amount < 0 ? "r num neg" : "r num"}>{formatAmount(row.amount, "USD")}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
