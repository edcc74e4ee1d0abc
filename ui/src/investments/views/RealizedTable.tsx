// This year's realized gains, by sale date, each in the currency of its account.

import { useApp } from "../../kit/appContext";
import { Money } from "../../kit/Money";
import type { AccountGain } from "../holdings";
import { type SecurityRow, securityLabel } from "../securities";
import { formatShares } from "./portfolioText";

interface RealizedTableProps {
  gains: readonly AccountGain[];
  secs: ReadonlyMap<number, SecurityRow>;
}

export function RealizedTable({ gains, secs }: RealizedTableProps) {
  const { accounts } = useApp()!;
  const curOf = new Map(accounts.map((a) => [a.id, a.currency]));
  return (
    <table class="table realized">
      <thead>
        <tr>
          <th>Sold</th>
          <th>Security</th>
          <th>Acquired</th>
          <th class="r">Shares</th>
          <th class="r">Proceeds</th>
          <th class="r">Cost</th>
          <th class="r">Gain</th>
          <th>Term</th>
          <th>Note</th>
        </tr>
      </thead>
      <tbody>
        {gains.length === 0 ? (
          <tr>
            <td colSpan={9} class="muted">
              No sales this year.
            </td>
          </tr>
        ) : (
          gains.map((g, i) => {
            const cur = curOf.get(g.accountId) ?? "USD";
            const sec = secs.get(g.securityId);
            return (
              <tr key={i}>
                <td class="nowrap">{g.date}</td>
                <td class="security cut" title={sec?.name}>
                  {sec ? securityLabel(sec) : ""}
                </td>
                <td class="nowrap">{g.acquired}</td>
                <td class="r num">{formatShares(g.qty)}</td>
                <td class="r">
                  <Money v={g.proceeds} cur={cur} />
                </td>
                <td class="r">
                  <Money v={g.cost} cur={cur} />
                </td>
                <td class="r">
                  <Money v={g.gain} cur={cur} />
                </td>
                <td>{g.longTerm ? "Long" : "Short"}</td>
                <td class="muted cut" title={g.note}>
                  {g.note ?? ""}
                </td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
