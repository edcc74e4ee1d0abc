// The holdings table: one row per holding, largest first, each opening onto its open lots; amounts of
// a holding and its lots in the holding's own currency, the total in the base currency.

import { useState } from "preact/hooks";
import { daysBetween } from "../../core/dates";
import { productToMinor } from "../../core/decimalProduct";
import { useApp } from "../../kit/appContext";
import { Money } from "../../kit/Money";
import { type SecurityRow, securityLabel } from "../securities";
import { costPerShare, formatPrice, formatShares, gainPercent, percentText } from "./portfolioText";
import type { PortfolioFigures, ShownHolding } from "./portfolioFigures";

interface HoldingsTableProps {
  figures: PortfolioFigures;
  secs: ReadonlyMap<number, SecurityRow>;
  /** True when all investment accounts are shown: the table has an Account column. */
  allAccounts: boolean;
  empty: string;
  today: string;
}

/** A lot held more than this many days is tagged long term. */
const longTermDays = 365;

export function HoldingsTable({ figures, secs, allAccounts, empty, today }: HoldingsTableProps) {
  const { acctName, fx } = useApp()!;
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const toggle = (key: string) =>
    setExpanded((keys) => {
      const next = new Set(keys);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const { value, cost, suffix } = figures;
  const columns = allAccounts ? 9 : 8;

  const holdingRows = (h: ShownHolding) => {
    const key = `${h.accountId}:${h.securityId}`;
    const open = expanded.has(key);
    const sec = secs.get(h.securityId);
    const label = sec ? securityLabel(sec) : "";
    const foreign = h.currency !== fx.base;
    return [
      <tr key={key} class="clickable" onClick={() => toggle(key)}>
        <td class="security cut" title={sec?.name}>
          <button class="ghost caret" aria-expanded={open} aria-label={`Lots of ${label}`}>
            {open ? "▾" : "▸"}
          </button>
          <b>{label}</b> {sec?.symbol && <span class="muted">{sec.name}</span>}
          {foreign && (
            <span class="chip" title="Native currency">
              {h.currency}
            </span>
          )}
        </td>
        {allAccounts && (
          <td class="account cut" title={acctName.get(h.accountId)}>
            {acctName.get(h.accountId)}
          </td>
        )}
        <td class="r num">{formatShares(h.qty)}</td>
        <td class="r num">{formatPrice(h.price)}</td>
        <td class="r">
          <Money v={h.value} cur={h.currency} />
          {foreign && (
            <div class="muted small">
              <Money v={h.baseValue} />
            </div>
          )}
        </td>
        <td class="r">
          <Money v={h.cost} cur={h.currency} />
        </td>
        <td class="r">
          <Money v={h.gain} cur={h.currency} />
        </td>
        <td class={h.gain < 0 ? "r num neg" : "r num pos"}>{gainPercent(h.gain, h.cost)}</td>
        <td class="r num">{value === 0 ? "0%" : percentText(h.baseValue / value, 1)}</td>
      </tr>,
      ...(open ? h.lots : []).map((lot) => {
        const lotValue = productToMinor(lot.qty, h.price, h.currency);
        return (
          <tr key={`${key}:${lot.id}`} class="lot">
            <td class="lot-name" colSpan={allAccounts ? 2 : 1}>
              Lot acquired <span class="nowrap">{lot.date}</span> <span class="chip">{daysBetween(lot.date, today) > longTermDays ? "Long" : "Short"}</span>
            </td>
            <td class="r num">{formatShares(lot.qty)}</td>
            <td class="r num">{formatPrice(costPerShare(lot, h.currency))} cost</td>
            <td class="r">
              <Money v={lotValue} cur={h.currency} />
            </td>
            <td class="r">
              <Money v={lot.cost} cur={h.currency} />
            </td>
            <td class="r">
              <Money v={lotValue - lot.cost} cur={h.currency} />
            </td>
            <td class="r num">{gainPercent(lotValue - lot.cost, lot.cost)}</td>
            <td />
          </tr>
        );
      }),
    ];
  };

  return (
    <table class={allAccounts ? "table holdings all" : "table holdings"}>
      <thead>
        <tr>
          <th>Security</th>
          {allAccounts && <th>Account</th>}
          <th class="r">Shares</th>
          <th class="r">Price</th>
          <th class="r">Market value</th>
          <th class="r">Cost basis</th>
          <th class="r">Gain</th>
          <th class="r">Gain %</th>
          <th class="r">% of total</th>
        </tr>
      </thead>
      <tbody>
        {figures.holdings.length === 0 ? (
          <tr>
            <td colSpan={columns} class="muted">
              {empty}
            </td>
          </tr>
        ) : (
          figures.holdings.flatMap(holdingRows)
        )}
      </tbody>
      <tfoot>
        <tr>
          <td colSpan={allAccounts ? 2 : 1}>Total{suffix}</td>
          <td />
          <td />
          <td class="r">
            <Money v={value} />
          </td>
          <td class="r">
            <Money v={cost} />
          </td>
          <td class="r">
            <Money v={value - cost} />
          </td>
          <td class="r num">{gainPercent(value - cost, cost)}</td>
          <td />
        </tr>
      </tfoot>
    </table>
  );
}
