// The "Cash-flow forecast" page: today's total, its lowest point and its end over the chosen
// horizon, the accounts projected below zero, the chart of the daily totals and every projected
// event with the account's running balance. Totals are in the base currency; each event and
// balance in its account's currency.

import { useState } from "preact/hooks";
import { formatMoney } from "../../../core/money";
import { forecastAccountTypes, forecastHorizons } from "../../projectCashFlow";
import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { ForecastChart } from "./ForecastChart";
import { ForecastTable } from "./ForecastTable";
import { useForecast } from "./useForecast";

const horizonLabel = (days: number) => (days === 365 ? "1 year" : `${days} days`);

export function ForecastView() {
  const { accounts, fx, nav } = useApp()!;
  const [days, setDays] = useState(90);
  const [accountId, setAccountId] = useState(0);
  const forecast = useForecast(days, accountId);
  const choices = accounts.filter((a) => !a.closed && forecastAccountTypes.includes(a.type)).sort((a, b) => a.name.localeCompare(b.name));

  // The converter notes a currency without rates once it is asked about it.
  forecast?.accounts.forEach((a) => fx.rate(a.currency));
  const change = forecast ? forecast.totalEnd - forecast.totalStart : 0;

  return (
    <div class="page forecast">
      <div class="page-head">
        <h1 class="title">Cash-flow forecast</h1>
        <div class="sub">{forecast && `${forecast.from} → ${forecast.to} · from scheduled bills & deposits and future-dated transactions`}</div>
        <div class="tools">
          <div class="seg">
            {forecastHorizons.map((h) => (
              <button key={h} class={h === days ? "on" : undefined} onClick={() => setDays(h)}>
                {horizonLabel(h)}
              </button>
            ))}
          </div>
          <select aria-label="Forecast account" value={String(accountId)} onChange={(e) => setAccountId(Number(e.currentTarget.value))}>
            <option value="0">All cash &amp; credit accounts</option>
            {choices.map((a) => (
              <option key={a.id} value={String(a.id)}>
                {a.name}
              </option>
            ))}
          </select>
          <button onClick={() => nav({ name: "bills" })}>Edit schedule…</button>
        </div>
      </div>
      {forecast && (
        <div class="scroll">
          <div class="callouts">
            <div class="card">
              <label>Today</label>
              <Money v={forecast.totalStart} cur={forecast.base} />
            </div>
            <div class={forecast.totalLow < 0 ? "card warn" : "card"}>
              <label>Lowest point</label>
              <Money v={forecast.totalLow} cur={forecast.base} />
              <div class="muted small">{forecast.totalLowDate}</div>
            </div>
            <div class="card">
              <label>In {days} days</label>
              <Money v={forecast.totalEnd} cur={forecast.base} />
              <div class="muted small">
                {change >= 0 ? "+" : ""}
                {formatMoney(change, forecast.base)}
              </div>
            </div>
          </div>
          {forecast.accounts
            .filter((a) => a.firstNegative !== null)
            .map((a) => (
              <div key={a.accountId} class="card warn forecast-warn">
                <b>{a.name}</b> is projected to go below zero on <b>{a.firstNegative}</b> (lowest {formatMoney(a.low, a.currency)} on {a.lowDate}).
              </div>
            ))}
          <ForecastChart points={forecast.daily} low={{ date: forecast.totalLowDate, v: forecast.totalLow }} cur={forecast.base} />
          {forecast.events.length === 0 ? (
            <div class="empty card narrow">
              <p>Nothing scheduled in the next {days} days.</p>
              <p class="small">Add bills and paychecks in Bills &amp; reminders (or accept the suggestions there) and they'll show up here.</p>
            </div>
          ) : (
            <ForecastTable forecast={forecast} allAccounts={accountId === 0} />
          )}
          <p class="muted small">
            Overdue bills that haven't been entered are assumed to be paid today. Spending that isn't scheduled (groceries, dining…) isn't projected
            {fx.missing.size > 0 && ` · missing FX rate for ${[...fx.missing].join(", ")}`}.
          </p>
        </div>
      )}
    </div>
  );
}
