// "Import CSV": a price file chosen or pasted, previewed per symbol with the security each symbol's
// prices go to (or "Skip"), and stored as one change "Import prices" (usePriceImport, which the
// dialog holds).

import type { DateOrder } from "../../core/dates";
import type { SecurityRow } from "../securities";
import { formatPrice } from "./portfolioText";
import { importButtonText, importCount, orderWords, rowChoice, securityLabel, skipChoice, warningsLine, type PriceChoice } from "./priceImportChoices";
import type { PriceImport } from "./usePriceImport";

interface PriceImportPanelProps {
  secs: readonly SecurityRow[];
  data: PriceImport;
}

const orders: readonly [DateOrder | "auto", string][] = [
  ["auto", "Detect"],
  ["MDY", "MM/DD/YYYY"],
  ["DMY", "DD/MM/YYYY"],
  ["YMD", "YYYY-MM-DD"],
];

const securityOptions = (secs: readonly SecurityRow[]) =>
  secs.map((s) => (
    <option key={s.id} value={String(s.id)}>
      {securityLabel(s)}
    </option>
  ));

export function PriceImportPanel({ secs, data }: PriceImportPanelProps) {
  const { result, preview, choices, fileSecurity } = data;
  const count = preview ? importCount(preview, choices, fileSecurity) : 0;
  const fileName = (id: PriceChoice) => secs.find((s) => String(s.id) === id)?.name;

  return (
    <>
      <div class="row-flex controls">
        <label>
          CSV file{" "}
          <input
            type="file"
            aria-label="Price CSV"
            accept=".csv,.txt"
            onChange={async (e) => {
              const file = e.currentTarget.files?.[0];
              if (file) data.setText(await file.text());
            }}
          />
        </label>
        <label>
          Dates{" "}
          <select aria-label="Date order" value={data.order} onChange={(e) => data.setOrder(e.currentTarget.value as DateOrder | "auto")}>
            {orders.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div>
        <textarea
          class="paste"
          rows={4}
          aria-label="Paste prices"
          placeholder={"…or paste rows here, e.g.\nSymbol,Date,Price\nAAPL,2024-01-05,185.25"}
          value={data.text}
          onInput={(e) => data.setText(e.currentTarget.value)}
        />
      </div>
      <p class="muted small">
        Symbol, Date, Price columns (any order, extra columns ignored), Quicken's price export (<code>"AAPL",185.25,"1/05/24"</code>), or one
        security's history (Date, Close) from your broker. Same-date prices are replaced.
      </p>
      {result?.needsSymbol && (
        <div class="card warn">
          This file has no symbol column. Prices are for:{" "}
          <select aria-label="Security for this file" value={fileSecurity} onChange={(e) => data.setFileSecurity(e.currentTarget.value)}>
            <option value="">Choose…</option>
            {securityOptions(secs)}
          </select>
        </div>
      )}
      {result && preview && preview.length > 0 && (
        <div class="preview-wrap">
          <table class="table compact price-preview">
            <thead>
              <tr>
                <th>In file</th>
                <th>Security</th>
                <th class="r">Prices</th>
                <th>Dates</th>
                <th class="r">Latest</th>
                <th class="r">Replaces</th>
              </tr>
            </thead>
            <tbody>
              {preview.map((row) => (
                <tr key={row.symbol}>
                  <td>
                    <b>{row.symbol || "(no symbol)"}</b>
                  </td>
                  <td>
                    {row.symbol === "" ? (
                      <span class="muted">{fileName(fileSecurity) ?? "choose above"}</span>
                    ) : (
                      <select
                        aria-label={`Security for ${row.symbol}`}
                        value={rowChoice(row, choices, fileSecurity)}
                        onChange={(e) => data.choose(row.symbol, e.currentTarget.value)}
                      >
                        <option value="">{row.securityId === null ? "— no match —" : ""}</option>
                        {securityOptions(secs)}
                        <option value={skipChoice}>Skip</option>
                      </select>
                    )}
                  </td>
                  <td class="r num">{row.count}</td>
                  <td class="nowrap">{row.first === row.last ? row.first : `${row.first} → ${row.last}`}</td>
                  <td class="r num">{formatPrice(row.lastPrice)}</td>
                  <td class="r num">{row.replaces === 0 ? "" : row.replaces}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {result && result.warnings.length > 0 && <p class="muted small">{warningsLine(result.warnings)}</p>}
      {result && <p class="muted small">Dates read as {orderWords(result.order)}.</p>}
      <footer>
        <button class="primary" disabled={!result || result.quotes.length === 0} onClick={() => void data.run()}>
          {importButtonText(count)}
        </button>
      </footer>
    </>
  );
}
