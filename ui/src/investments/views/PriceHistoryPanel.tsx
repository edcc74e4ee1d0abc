// "Price history": one security's newest stored prices with their change, each deletable as its own
// change, the export of every stored price, and the download of 100 daily closes once a key is saved.

import { useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { exportAndTell } from "../../kit/exportAndTell";
import { useAsync } from "../../kit/useAsync";
import { deletePrice, priceHistory, pricesCsv } from "../priceStore";
import type { SecurityRow } from "../securities";
import { historyChange, historyPrice } from "./priceHistoryText";
import { securityLabel } from "./priceImportChoices";
import { useDailyHistoryDownload } from "./useDailyHistoryDownload";
import { useQuoteKey } from "./useQuoteKey";

export function PriceHistoryPanel({ secs }: { secs: readonly SecurityRow[] }) {
  const { db, version, act, notify } = useApp()!;
  const [selected, setSelected] = useState<number | undefined>(secs[0]?.id);
  const prices = useAsync(async () => (selected === undefined ? [] : priceHistory(db, selected)), [db, version, selected]);
  const key = useQuoteKey();
  const security = secs.find((s) => s.id === selected);
  const download = useDailyHistoryDownload(security, key?.store);

  const exportAll = async () => {
    await exportAndTell(notify, "Prices exported", "prices.csv", () => pricesCsv(db));
  };

  return (
    <>
      <div class="row-flex controls">
        <select aria-label="Security" value={selected ?? ""} onChange={(e) => setSelected(Number(e.currentTarget.value))}>
          {secs.map((s) => (
            <option key={s.id} value={s.id}>
              {securityLabel(s)}
            </option>
          ))}
        </select>
        <button onClick={() => void exportAll()}>Export all prices (CSV)</button>
        {key?.where && security?.symbol?.trim() && (
          <button title="Latest 100 trading days from Alpha Vantage (one request)" onClick={() => void download()}>
            Download 100 days
          </button>
        )}
      </div>
      <div class="history-wrap">
        <table class="table compact">
          <thead>
            <tr>
              <th>Date</th>
              <th class="r">Price</th>
              <th class="r">Change</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {prices?.length === 0 && (
              <tr>
                <td colSpan={4} class="muted">
                  No stored prices (transaction prices are used until you add one).
                </td>
              </tr>
            )}
            {prices?.map((p, i) => {
              const older = prices[i + 1]?.price;
              return (
                <tr key={p.date}>
                  <td>{p.date}</td>
                  <td class="r num">{historyPrice(p.price)}</td>
                  <td class={older !== undefined && p.price < older ? "r num neg" : "r num pos"}>{historyChange(p.price, older)}</td>
                  <td class="r">
                    <button
                      class="ghost small"
                      aria-label={`Delete price ${p.date}`}
                      onClick={() => void act((t) => deletePrice(t, selected!, p.date), "Delete price")}
                    >
                      ✕
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </>
  );
}
