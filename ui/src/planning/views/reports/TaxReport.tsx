// The "Capital gains (tax)" tab: the period's realized gains for reviewing Schedule D and Form 8949,
// short-term and long-term, with the wash-sale estimate, per lot or per sale, for every investment
// account or one.

import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import type { GainsGroup, GainsReport } from "../../capitalGains";
import { GainsTermCard } from "./GainsTermCard";
import { NameCell } from "../../../kit/NameCell";

interface TaxReportProps {
  r: GainsReport;
  group: GainsGroup;
  setGroup: (group: GainsGroup) => void;
  /** An investment account's id, 0 for all. */
  acct: number;
  setAcct: (acct: number) => void;
}

export function TaxReport({ r, group, setGroup, acct, setAcct }: TaxReportProps) {
  const { accounts } = useApp()!;
  const figure = (label: string, v: number) => (
    <div>
      <label>{label}</label>
      <Money v={v} />
    </div>
  );
  return (
    <div class="tax-report">
      <div class="row-flex tax-head">
        <div class="stats">
          {figure("Short-term", r.short.reportable)}
          {figure("Long-term", r.long.reportable)}
          {figure("Net gain (loss)", r.total.reportable)}
          {r.total.washSales > 0 && figure("Wash-sale loss disallowed", r.total.adjustment)}
          {figure("Proceeds", r.total.proceeds)}
        </div>
        <div class="tools">
          <div class="seg">
            <button class={group === "lot" ? "on" : undefined} onClick={() => setGroup("lot")}>
              By lot
            </button>
            <button class={group === "sale" ? "on" : undefined} onClick={() => setGroup("sale")}>
              By sale
            </button>
          </div>
          <select aria-label="Investment account" value={String(acct)} onChange={(e) => setAcct(Number(e.currentTarget.value))}>
            <option value="0">All investment accounts</option>
            {accounts
              .filter((a) => a.type === "investment")
              .map((a) => (
                <option key={a.id} value={String(a.id)}>
                  {a.name}
                </option>
              ))}
          </select>
        </div>
      </div>
      {r.missingFx.length > 0 && (
        <div class="card warn">No exchange rate for {r.missingFx.join(", ")} — those amounts are shown 1:1. Add rates in Settings.</div>
      )}
      <GainsTermCard title="Part I — Short-term (held one year or less)" rows={r.rows.filter((row) => row.term === "short")} totals={r.short} />
      <GainsTermCard title="Part II — Long-term (held more than one year)" rows={r.rows.filter((row) => row.term === "long")} totals={r.long} />
      {r.bySecurity.length > 0 && (
        <div class="card">
          <h3>By security</h3>
          <table class="table compact">
            <thead>
              <tr>
                <th>Security</th>
                <th class="r">Short-term</th>
                <th class="r">Long-term</th>
                <th class="r">Total</th>
              </tr>
            </thead>
            <tbody>
              {r.bySecurity.map((s) => (
                <tr key={s.securityId}>
                  <NameCell name={s.name}>
                    <b>{s.symbol}</b> <span class="muted">{s.name}</span>
                  </NameCell>
                  <td class="r">
                    <Money v={s.short} />
                  </td>
                  <td class="r">
                    <Money v={s.long} />
                  </td>
                  <td class="r">
                    <Money v={s.total} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <p class="muted small">
        For reviewing Schedule D / Form 8949 — not tax advice. Amounts are in {r.base} (proceeds at the sale-date rate, cost at the purchase-date
        rate). Possible wash sales (code W) are flagged when the same security was bought within 30 days of a loss sale in any account in this file;
        the disallowed loss in (g) is an estimate, is not added to the replacement shares' basis, and cannot see accounts kept elsewhere. Broker
        basis-reporting boxes (A–F) are not computed; compare against your 1099-B. Long term = sold after the one-year anniversary of purchase.
      </p>
    </div>
  );
}
