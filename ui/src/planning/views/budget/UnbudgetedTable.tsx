// Spending of the shown period that no budget covers, by top-level category; "Budget this" fills the
// add form with the category and its monthly average.

import { Money } from "../../../kit/Money";
import type { UnbudgetedRow } from "../../budgetReport";
import { NameCell } from "../../../kit/NameCell";

interface UnbudgetedTableProps {
  rows: readonly UnbudgetedRow[];
  onBudget: (row: UnbudgetedRow) => void;
}

export function UnbudgetedTable({ rows, onBudget }: UnbudgetedTableProps) {
  return (
    <>
      <h3 class="section">Spending without a budget</h3>
      <table class="table compact unbudgeted">
        <tbody>
          {rows.map((row) => (
            <tr key={row.categoryId ?? 0}>
              <NameCell name={row.path} />
              <td class="r">
                <Money v={row.spent} />
              </td>
              <td class="r nowrap actions">
                {row.categoryId !== null && (
                  <button class="small" onClick={() => onBudget(row)}>
                    Budget this
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </>
  );
}
