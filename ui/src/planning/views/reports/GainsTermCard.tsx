// One part of the capital-gains report (short-term or long-term) as Form 8949 lays it out: columns
// (a) to (h) in the base currency, the account, the note, and the part's total.

import { useApp } from "../../../kit/appContext";
import { countText } from "../../../kit/countText";
import { Money } from "../../../kit/Money";
import { formatMoney } from "../../../core/money";
import type { GainsRow, GainsTotals } from "../../capitalGains";
import { NameCell } from "../../../kit/NameCell";

interface GainsTermCardProps {
  title: string;
  rows: readonly GainsRow[];
  totals: GainsTotals;
}

export function GainsTermCard({ title, rows, totals }: GainsTermCardProps) {
  const { fx } = useApp()!;
  return (
    <div class="card gains-term">
      <h3>
        {title} <span class="muted">· {countText(rows.length, "row", "rows")}</span>
      </h3>
      <div class="table-wrap">
        <table class="table compact">
          <thead>
            <tr>
              <th>(a) Description</th>
              <th>(b) Acquired</th>
              <th>(c) Sold</th>
              <th class="r">(d) Proceeds</th>
              <th class="r">(e) Cost basis</th>
              <th>(f)</th>
              <th class="r">(g) Adjustment</th>
              <th class="r">(h) Gain or (loss)</th>
              <th class="muted">Account</th>
              <th class="muted">Note</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 && (
              <tr>
                <td colSpan={10} class="muted">
                  None in this period.
                </td>
              </tr>
            )}
            {rows.map((r, i) => (
              <tr key={i}>
                <NameCell name={r.description} />
                <td class="nowrap">{r.acquired}</td>
                <td class="nowrap">{r.sold}</td>
                <td class="r">
                  <Money v={r.proceedsBase} />
                </td>
                <td class="r">
                  <Money v={r.costBase} />
                </td>
                <td>
                  {r.code && (
                    <span class="tag warn" title="Possible wash sale: loss disallowed (estimate)">
                      {r.code}
                    </span>
                  )}
                </td>
                <td class="r">{r.adjustmentBase !== 0 && <Money v={r.adjustmentBase} />}</td>
                <td class="r">
                  <Money v={r.reportableBase} />
                </td>
                <td class="muted cut" title={r.account}>
                  {r.account}
                  {r.currency !== fx.base && (
                    <span class="tag" title={`Native: ${formatMoney(r.gain, r.currency)} gain`}>
                      {r.currency}
                    </span>
                  )}
                </td>
                <td class="muted small">{r.note}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td>Total</td>
              <td />
              <td />
              <td class="r">
                <Money v={totals.proceeds} />
              </td>
              <td class="r">
                <Money v={totals.cost} />
              </td>
              <td />
              <td class="r">{totals.adjustment !== 0 && <Money v={totals.adjustment} />}</td>
              <td class="r">
                <Money v={totals.reportable} />
              </td>
              <td />
              <td />
            </tr>
          </tfoot>
        </table>
      </div>
    </div>
  );
}
