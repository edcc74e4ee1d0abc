// Every projected event in order, with the account's running balance after it. A balance below
// zero is marked, except on a credit card, which runs below zero by nature.

import type { Forecast } from "../../projectCashFlow";
import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { NameCell } from "../../../kit/NameCell";

interface ForecastTableProps {
  forecast: Forecast;
  /** The account column is shown only when every account is. */
  allAccounts: boolean;
}

export function ForecastTable({ forecast, allAccounts }: ForecastTableProps) {
  const { accounts } = useApp()!;
  const byId = new Map(forecast.accounts.map((a) => [a.accountId, a]));
  const credit = new Set(accounts.filter((a) => a.type === "credit").map((a) => a.id));
  return (
    <table class="table compact forecast-table">
      <thead>
        <tr>
          <th>Date</th>
          <th>Payee</th>
          {allAccounts && <th>Account</th>}
          <th />
          <th class="r">Amount</th>
          <th class="r">Account balance</th>
        </tr>
      </thead>
      <tbody>
        {forecast.events.map((e, i) => {
          const account = byId.get(e.accountId);
          const classes = [e.balance < 0 && !credit.has(e.accountId) && "neg-bal", e.overdue && "overdue-ev"].filter(Boolean).join(" ");
          return (
            <tr key={i} class={classes || undefined}>
              <td class="nowrap">
                {e.date}
                {e.overdue && <span class="tag">overdue</span>}
              </td>
              <NameCell name={e.payee} />
              {allAccounts && <NameCell name={account?.name ?? ""} />}
              <td class="muted small">{e.kind}</td>
              <td class="r">
                <Money v={e.amount} cur={account?.currency} />
              </td>
              <td class="r bal">
                <Money v={e.balance} cur={account?.currency} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
