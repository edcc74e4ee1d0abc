// "Online quotes": the latest price of every security with a ticker symbol from Alpha Vantage, with
// the user's own key; or, without a key, where to get one and a password field to paste it into.
// The card says where the key is kept. Nothing is sent until a button is pressed.

import { isNative } from "../../platform/bridge";
import { quoteRequestLimit } from "../alphaVantage";
import { allowanceWarning, downloadLabel, keyPlaceLine } from "./quoteCardText";
import type { OnlineQuotes } from "./useOnlineQuotes";

const keyPage = "https://www.alphavantage.co/support/#api-key";

export function OnlineQuotesCard({ quotes }: { quotes: OnlineQuotes }) {
  const { key, symbols, typed, setTyped, busy, lines, save, download, remove } = quotes;
  if (!key || !symbols) return null;
  const count = symbols.length;
  const warning = allowanceWarning(count);
  const place = key.where && keyPlaceLine(key.where, isNative);

  return (
    <section class="card quotes-card">
      <h3>
        Online quotes <span class="muted">· Alpha Vantage, with your own free API key</span>
      </h3>
      {key.where ? (
        <>
          <div class="row-flex controls">
            <button class="primary" disabled={busy !== "" || count === 0} onClick={() => void download()}>
              {busy || downloadLabel(count)}
            </button>
            <button class="ghost" disabled={busy !== ""} onClick={() => void remove()}>
              Remove key
            </button>
          </div>
          {warning && <p class="warn-text">{warning}</p>}
          {count === 0 && <p class="muted">No securities with a ticker symbol yet.</p>}
        </>
      ) : (
        <>
          <p class="muted">
            Get a free key at <code>{keyPage}</code> and paste it here. The free tier gives end-of-day prices, one request per security, {quoteRequestLimit} requests a
            day. Symbols must be Alpha Vantage's (e.g. <code>TSCO.LON</code> for London). Nothing is sent anywhere until you press Download.
          </p>
          {key.unreadable && <p class="warn-text">The system keychain could not be read: {key.unreadable}</p>}
          <form
            class="row-flex controls"
            onSubmit={(e) => {
              e.preventDefault();
              if (typed.trim()) void save();
            }}
          >
            <input
              type="password"
              aria-label="Alpha Vantage API key"
              placeholder="API key"
              autocomplete="off"
              spellcheck={false}
              value={typed}
              onInput={(e) => setTyped(e.currentTarget.value)}
            />
            <button type="submit" disabled={busy !== "" || !typed.trim()}>
              {busy || "Save key"}
            </button>
          </form>
        </>
      )}
      {lines.length > 0 && (
        <ul class="quote-lines small">
          {lines.map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
      )}
      {place && <p class={place.warn ? "warn-text" : "muted"}>{place.text}</p>}
    </section>
  );
}
