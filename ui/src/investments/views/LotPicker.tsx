// A sale's choice of lots: first in, first out, or the shares typed per open lot.

import type { Lot } from "../lots";
import type { LotMode } from "./investmentForm";
import { costPerShare, formatPrice, formatShares } from "./portfolioText";

interface LotPickerProps {
  lots: readonly Lot[];
  cur: string;
  mode: LotMode;
  shares: Readonly<Record<number, string>>;
  onMode: (mode: LotMode) => void;
  onShares: (lotId: number, text: string) => void;
}

export function LotPicker({ lots, cur, mode, shares, onMode, onShares }: LotPickerProps) {
  return (
    <div class="lot-picker">
      <div class="seg">
        <button class={mode === "fifo" ? "on" : undefined} aria-pressed={mode === "fifo"} onClick={() => onMode("fifo")}>
          FIFO
        </button>
        <button class={mode === "specific" ? "on" : undefined} aria-pressed={mode === "specific"} onClick={() => onMode("specific")}>
          Specific lots
        </button>
      </div>
      {mode === "specific" && (
        <table class="table compact">
          <thead>
            <tr>
              <th>Acquired</th>
              <th class="r">Open shares</th>
              <th class="r">Cost/share</th>
              <th class="r">Sell shares</th>
            </tr>
          </thead>
          <tbody>
            {lots.map((lot) => (
              <tr key={lot.id}>
                <td>{lot.date}</td>
                <td class="r num">{formatShares(lot.qty)}</td>
                <td class="r num">{formatPrice(costPerShare(lot, cur))}</td>
                <td class="r">
                  <input
                    class="shares-input"
                    aria-label={`Sell shares from the lot of ${lot.date}`}
                    value={shares[lot.id] ?? ""}
                    onInput={(e) => onShares(lot.id, e.currentTarget.value)}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
