// Brings one investment account's share balances into line with a statement: the one given (an
// imported file's positions) or the one typed here. Each difference becomes a "Shares in" or
// "Shares out" entry on the chosen date; cash is never touched.

import { useState } from "preact/hooks";
import { localToday, parseTypedDate } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { focusOnMount } from "../../kit/focusOnMount";
import { Modal } from "../../kit/Modal";
import { useSingleFlight } from "../../kit/singleFlight";
import { useHeldWork } from "../../kit/heldWork";
import { applyHoldingAdjustments, type HoldingDiff, type StatementPosition } from "../holdingsMatch";
import { adjustmentNotice, blankStatement } from "./holdingsStatement";
import { formatShares } from "./portfolioText";
import { useHoldingsMatch } from "./useHoldingsMatch";

interface MatchHoldingsDialogProps {
  accountId: number;
  /** The statement's positions; without them the user types the statement's balances. */
  target?: readonly StatementPosition[];
  onClose: () => void;
}

const explanation =
  "Differences become “shares in / shares out” adjustments (added shares are given the latest price as their cost basis; cash is not changed).";

export function MatchHoldingsDialog({ accountId, target, onClose }: MatchHoldingsDialogProps) {
  const { act, notify } = useApp()!;
  const { held, typed, setTyped, diffs, problem } = useHoldingsMatch(accountId, target);
  const [date, setDate] = useState(localToday);
  const differ = diffs !== undefined && diffs.length > 0;

  const add = useSingleFlight(async () => {
    if (!diffs) return;
    const adjusted = await act(async (t) => {
      const on = parseTypedDate(date);
      if (on === null) throw new Error("Invalid date");
      await applyHoldingAdjustments(t, accountId, diffs, on);
    }, "Match holdings");
    if (!adjusted) return;
    notify(adjustmentNotice(diffs.length));
    onClose();
  });
  // A statement typed here is typed work while it asks for adjustments; one given by a file is not.
  const holdsWork = useHeldWork("the statement you are matching", () => !target && differ && typed !== blankStatement, add);

  return (
    <Modal title="Match holdings" onClose={onClose} wide holdsWork={holdsWork}>
      <p class="muted">
        {target ? "Your statement lists these share balances. " : "Enter the share balances from your latest statement. "}
        {explanation}
      </p>
      {!target && held && (
        <div>
          <table class="table compact">
            <thead>
              <tr>
                <th>Security</th>
                <th class="r">In this app</th>
                <th class="r">Statement says</th>
              </tr>
            </thead>
            <tbody>
              {held.map((p, i) => (
                <tr key={i}>
                  <td>
                    <b>{p.symbol}</b> <span class="muted">{p.security}</span>
                  </td>
                  <td class="r num">{formatShares(p.qty)}</td>
                  <td class="r">
                    <input
                      ref={i === 0 ? focusOnMount : undefined}
                      class="shares-input"
                      aria-label={`Statement shares ${p.symbol || p.security}`}
                      value={typed.shares.get(p.security) ?? String(p.qty)}
                      onInput={(e) => {
                        const text = e.currentTarget.value;
                        setTyped((t) => ({ ...t, shares: new Map(t.shares).set(p.security, text) }));
                      }}
                    />
                  </td>
                </tr>
              ))}
              <tr>
                <td>
                  <input
                    ref={held.length === 0 ? focusOnMount : undefined}
                    placeholder="Other symbol"
                    aria-label="Other symbol"
                    value={typed.extraSymbol}
                    onInput={(e) => {
                      const extraSymbol = e.currentTarget.value;
                      setTyped((t) => ({ ...t, extraSymbol }));
                    }}
                  />
                </td>
                <td />
                <td class="r">
                  <input
                    class="shares-input"
                    placeholder="Shares"
                    aria-label="Other symbol's shares"
                    value={typed.extraShares}
                    onInput={(e) => {
                      const extraShares = e.currentTarget.value;
                      setTyped((t) => ({ ...t, extraShares }));
                    }}
                  />
                </td>
              </tr>
            </tbody>
          </table>
        </div>
      )}
      {problem && <p class="muted form-error">{problem}</p>}
      {diffs && (differ ? <Adjustments diffs={diffs} /> : <p class="ok">✓ Holdings match.</p>)}
      <footer>
        {differ && (
          <label class="inline-field">
            Date <input aria-label="Date" value={date} onInput={(e) => setDate(e.currentTarget.value)} />
          </label>
        )}
        <button onClick={onClose}>{differ ? "Not now" : "Close"}</button>
        {differ && (
          <button class="primary" onClick={() => void add()}>
            Add adjustments
          </button>
        )}
      </footer>
    </Modal>
  );
}

function Adjustments({ diffs }: { diffs: readonly HoldingDiff[] }) {
  return (
    <div>
        <h3 class="section">Adjustments</h3>
        <table class="table compact">
          <thead>
            <tr>
              <th>Security</th>
              <th class="r">In this app</th>
              <th class="r">Statement</th>
              <th class="r">Adjustment</th>
            </tr>
          </thead>
          <tbody>
            {diffs.map((d, i) => (
              <tr key={i}>
                <td>
                  <b>{d.symbol}</b> <span class="muted">{d.name}</span>
                </td>
                <td class="r num">{formatShares(d.have)}</td>
                <td class="r num">{formatShares(d.want)}</td>
                <td class={d.diff < 0 ? "r num neg" : "r num pos"}>
                  {d.diff > 0 ? "+" : ""}
                  {formatShares(d.diff)}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
    </div>
  );
}
