// "Enter prices": one new price per security for one date, with its change against the held price,
// and the online quotes below; "Save prices" stores them as one change, or none of them when one is
// no price.

import { focusOnMount } from "../../kit/focusOnMount";
import type { SecurityRow } from "../securities";
import { OnlineQuotesCard } from "./OnlineQuotesCard";
import { typedChange } from "./priceEntry";
import { formatPrice } from "./portfolioText";
import type { OnlineQuotes } from "./useOnlineQuotes";

interface EnterPricesTabProps {
  secs: readonly SecurityRow[];
  /** Security id → held price. */
  held: ReadonlyMap<number, number>;
  date: string;
  typed: ReadonlyMap<number, string>;
  onDate: (text: string) => void;
  onTyped: (securityId: number, text: string) => void;
  onSave: () => void;
  onClose: () => void;
  /** The online-quotes card's state, which the dialog holds. */
  quotes: OnlineQuotes;
}

export function EnterPricesTab({ secs, held, date, typed, onDate, onTyped, onSave, onClose, quotes }: EnterPricesTabProps) {
  return (
    <>
      <div class="row-flex controls">
        <label class="inline-field">
          Price date <input aria-label="Price date" value={date} onInput={(e) => onDate(e.currentTarget.value)} />
        </label>
      </div>
      <div>
        <table class="table compact">
          <thead>
            <tr>
              <th>Security</th>
              <th class="r">Last</th>
              <th class="r">New price</th>
              <th class="r">Change</th>
            </tr>
          </thead>
          <tbody>
            {secs.map((s, i) => {
              const last = held.get(s.id);
              const change = typedChange(typed.get(s.id), last);
              return (
                <tr key={s.id}>
                  <td>
                    <b>{s.symbol}</b> <span class="muted">{s.name}</span>
                  </td>
                  <td class="r num">{last === undefined ? "—" : formatPrice(last)}</td>
                  <td class="r">
                    <input
                      ref={i === 0 ? focusOnMount : undefined}
                      class="shares-input"
                      aria-label={`New price for ${s.symbol || s.name}`}
                      value={typed.get(s.id) ?? ""}
                      onInput={(e) => onTyped(s.id, e.currentTarget.value)}
                    />
                  </td>
                  <td class={change.startsWith("-") ? "r num neg" : "r num pos"}>{change}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <OnlineQuotesCard quotes={quotes} />
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button class="primary" onClick={onSave}>
          Save prices
        </button>
      </footer>
    </>
  );
}
