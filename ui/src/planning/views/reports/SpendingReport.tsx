// Spending by category: the largest top-level categories as bars, and every category of the tree
// with its total and its share of all spending.

import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { formatMoney } from "../../../core/money";
import type { CategoryTotal } from "../../reportFigures";
import { shareOfTotal } from "./reportTexts";
import { NameCell } from "../../../kit/NameCell";

const barsShown = 12;

export function SpendingReport({ rows }: { rows: readonly CategoryTotal[] }) {
  const { fx } = useApp()!;
  const top = rows.filter((r) => r.depth === 0);
  const whole = top.reduce((sum, r) => sum + r.total, 0);
  const largest = Math.max(1, ...top.map((r) => r.total));
  return (
    <div class="two-col spending-report">
      <div class="card">
        <h3>
          Top categories <span class="muted">· total {formatMoney(whole, fx.base)}</span>
        </h3>
        <div class="hbars">
          {top.slice(0, barsShown).map((r) => (
            <div key={r.id ?? 0} class="hbar-line">
              <span class="hbar-label" title={r.path}>
                {r.path}
              </span>
              <div class="hbar">
                <span style={{ width: `${(Math.max(0, r.total) / largest) * 100}%` }} />
              </div>
              <span class="num">{formatMoney(r.total, fx.base)}</span>
            </div>
          ))}
        </div>
      </div>
      <div class="card">
        <table class="table compact">
          <thead>
            <tr>
              <th>Category</th>
              <th class="r">Amount</th>
              <th class="r">%</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.id ?? 0} class={r.depth === 0 ? "parent" : undefined}>
                <NameCell name={r.path} indent={r.depth}>
                  {r.path.slice(r.path.lastIndexOf(":") + 1)}
                </NameCell>
                <td class="r">
                  <Money v={r.total} />
                </td>
                <td class="r muted">{shareOfTotal(r.total, whole)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td>Total spending</td>
              <td class="r">
                <Money v={whole} />
              </td>
              <td />
            </tr>
          </tfoot>
        </table>
      </div>
    </div>
  );
}
