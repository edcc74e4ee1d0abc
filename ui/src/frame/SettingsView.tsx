// The settings page: the data file, the account list, the base currency, the exchange rates and
// the import rules.

import { useState } from "preact/hooks";
import { accountTypes, updateAccount, type AccountType } from "../core/accounts";
import { commonCurrencies, setBaseCurrency } from "../core/currencies";
import { localToday, parseTypedDate } from "../core/dates";
import { deleteFxRate, listFxRates, setFxRate } from "../core/fx";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { useApp } from "../kit/appContext";
import { countText } from "../kit/countText";
import { ask, isNative } from "../platform/bridge";
import { CurrencySelect } from "../kit/CurrencySelect";
import { onEnterInField } from "../kit/mainButtonOnEnter";
import { errorMessage } from "../core/errorMessage";
import { AccountNameField } from "./AccountNameField";
import { ImportRulesCard } from "./ImportRulesCard";
import { useHeldWork } from "../kit/heldWork";
import { type RateReading, readRate, unlikelyRateQuestion } from "./rateEntry";
import { useAsync } from "../kit/useAsync";

const ratesShownFirst = 6;

export function SettingsView() {
  const { db, dbPath, version, accounts, fx, act, notify } = useApp()!;
  const rates = useAsync(() => listFxRates(db), [db, version]) ?? [];
  const [allRates, setAllRates] = useState(false);
  const [newRate, setNewRate] = useState(() => ({
    currency: commonCurrencies.find((code) => code !== fx.base) ?? "EUR",
    date: localToday(),
    rate: "",
  }));

  const foreign = accounts.some((a) => a.currency !== fx.base);
  const shownRates = allRates ? rates : rates.slice(0, ratesShownFirst);

  const addRate = async () => {
    let reading: RateReading;
    try {
      reading = readRate(newRate.rate);
    } catch (failure) {
      notify(errorMessage(failure));
      return false;
    }
    if (reading.unlikely && !(await ask(unlikelyRateQuestion(newRate.currency, reading.rate, fx.base)))) return false;
    const ok = await act(async (t) => {
      const date = parseTypedDate(newRate.date);
      if (date === null) throw new Error("Enter a valid date");
      await setFxRate(t, newRate.currency, date, reading.rate);
    }, "Exchange rate");
    if (ok) setNewRate((r) => ({ ...r, rate: "" }));
    return ok;
  };
  useHeldWork("the exchange rate you are adding", () => newRate.rate.trim() !== "", addRate);

  return (
    <div class="page scroll">
      <h1>Settings</h1>
      <div class="card">
        <h3>Data file</h3>
        <code>{dbPath}</code>
        {isNative ? (
          <p class="muted small">
            A single SQLite file you own. A dated backup is written to the adjacent <code>.backups</code> folder once a day (14 kept). File → Open…
            opens a different file.
          </p>
        ) : (
          <p class="muted small">Kept in this page's memory only: closing or reloading the page discards it.</p>
        )}
      </div>
      <div class="card">
        <h3>Accounts</h3>
        <table class="table compact">
          <thead>
            <tr>
              <th>Name</th>
              <th>Type</th>
              <th>Currency</th>
              <th>Closed</th>
            </tr>
          </thead>
          <tbody>
            {accounts.map((account) => (
              <tr key={account.id}>
                <td>
                  <AccountNameField account={account} />
                </td>
                <td>
                  <select
                    aria-label="Account type"
                    value={account.type}
                    onChange={(e) => {
                      // Read before the change is queued: on the host it runs after a round trip, when the event is over.
                      const type = e.currentTarget.value as AccountType;
                      void act((t) => updateAccount(t, account.id, { type }));
                    }}
                  >
                    {accountTypes.map((type) => (
                      <option key={type} value={type}>
                        {accountTypeLabel(type)}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <CurrencySelect
                    label="Account currency"
                    value={account.currency}
                    onChange={(code) => void act((t) => updateAccount(t, account.id, { currency: code }), "Account currency")}
                  />
                </td>
                <td>
                  <input
                    type="checkbox"
                    aria-label="Closed"
                    checked={account.closed === 1}
                    onChange={(e) => {
                      const closed = e.currentTarget.checked;
                      void act((t) => updateAccount(t, account.id, { closed }));
                    }}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div class="card">
        <h3>Currencies</h3>
        <p>
          Base currency for reports and totals{" "}
          <CurrencySelect label="Base currency" value={fx.base} onChange={(code) => void act((t) => setBaseCurrency(t, code), "Base currency")} />
        </p>
        {foreign && fx.missing.size > 0 && (
          <p class="warn-text">No exchange rate yet for {[...fx.missing].join(", ")}: amounts are counted 1:1 until you add one.</p>
        )}
        <table class="table compact">
          <thead>
            <tr>
              <th>Currency</th>
              <th>From date</th>
              <th class="r">1 unit = {fx.base}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rates.length > ratesShownFirst && !allRates && (
              <tr>
                <td colSpan={4}>
                  <button class="ghost small" onClick={() => setAllRates(true)}>
                    Show all {countText(rates.length, "rate", "rates")}
                  </button>
                </td>
              </tr>
            )}
            {shownRates.map((rate) => (
              <tr key={`${rate.currency}:${rate.date}`}>
                <td>{rate.currency}</td>
                <td>{rate.date}</td>
                <td class="r num">{rate.rate}</td>
                <td class="r">
                  <button class="ghost small" onClick={() => void act((t) => deleteFxRate(t, rate.currency, rate.date), "Delete rate")}>
                    Delete
                  </button>
                </td>
              </tr>
            ))}
            <tr>
              <td>
                <CurrencySelect label="Rate currency" value={newRate.currency} onChange={(currency) => setNewRate((r) => ({ ...r, currency }))} />
              </td>
              <td>
                <input aria-label="Rate date" value={newRate.date} onInput={(e) => setNewRate((r) => ({ ...r, date: e.currentTarget.value }))} />
              </td>
              <td class="r">
                <input
                  aria-label="Rate"
                  placeholder="e.g. 1.0850"
                  value={newRate.rate}
                  onInput={(e) => setNewRate((r) => ({ ...r, rate: e.currentTarget.value }))}
                  onKeyDown={onEnterInField(() => void addRate())}
                />
              </td>
              <td class="r">
                <button class="primary small" onClick={() => void addRate()}>
                  Add rate
                </button>
              </td>
            </tr>
          </tbody>
        </table>
        <p class="muted small">
          Each account keeps its own currency. Reports, sidebar totals and net worth are converted to the base currency with the latest rate on or
          before each date. Transfers between currencies record both amounts.
        </p>
      </div>
      <ImportRulesCard />
    </div>
  );
}
