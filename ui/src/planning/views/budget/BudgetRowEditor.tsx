// One budget as a table row: its category, the stored amount in a field saved on leaving it, the
// period, the figures of the shown period, its progress, and the rollover and removal buttons.

import { useEffect, useState } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { plainAmount } from "../../../core/money";
import type { BudgetRow } from "../../budgetReport";
import type { BudgetPeriod } from "../../budgets";
import { BudgetBar } from "./BudgetBar";
import { keyName } from "../../../kit/keyName";
import { useLeaveSavedField } from "../../../kit/useLeaveSavedField";

interface BudgetRowEditorProps {
  r: BudgetRow;
  /** Saves the field's text (blank removes the budget) with the period; answers whether it did. */
  onSave: (text: string, period: BudgetPeriod) => Promise<boolean>;
  onRollover: () => void;
  showCarry: boolean;
  /** What is due by today at an even pace, in the current month. */
  pace?: number;
}

export function BudgetRowEditor({ r, onSave, onRollover, showCarry, pace }: BudgetRowEditorProps) {
  const { fx } = useApp()!;
  const stored = plainAmount(r.amount, fx.base);
  const [text, setText] = useState(stored);
  useEffect(() => setText(stored), [stored]);
  const onBlur = useLeaveSavedField(`the budget amount for ${r.path}`, () => text, stored, (typed) => onSave(typed, r.period));

  const available = r.budget + r.carry;
  const classes = [r.nested && "nested", r.kind === "expense" && r.remaining < 0 && "over"].filter(Boolean).join(" ");
  const canRoll = r.kind === "expense" && r.period === "monthly";
  return (
    <tr class={classes || undefined}>
      <td class="cut" title={r.path} style={{ paddingLeft: `${8 + 16 * r.depth}px` }}>
        {r.path}
        {r.nested && (
          <span class="tag muted" title="Included in the parent category's budget">
            in parent
          </span>
        )}
      </td>
      <td>
        <input
          class="r small budget-input"
          aria-label={`Budget for ${r.path}`}
          value={text}
          onInput={(e) => setText(e.currentTarget.value)}
          onBlur={onBlur}
          onKeyDown={(e) => {
            const key = keyName(e);
            // Enter saves as leaving the field does, and the field keeps the focus for the next change.
            if (key === "Enter") {
              e.currentTarget.blur();
              e.currentTarget.focus();
            }
            if (key === "Escape") setText(stored);
          }}
        />
      </td>
      <td>
        <select aria-label={`Period for ${r.path}`} value={r.period} onChange={(e) => void onSave(text, e.currentTarget.value as BudgetPeriod)}>
          <option value="monthly">month</option>
          <option value="yearly">year</option>
        </select>
      </td>
      <td class="r">
        <Money v={r.budget} />
      </td>
      {showCarry && <td class="r">{r.rollover && <Money v={r.carry} />}</td>}
      <td class="r">
        <Money v={r.spent} />
      </td>
      <td class="r">
        <Money v={r.remaining} />
      </td>
      <td class="bar-col">
        <BudgetBar ratio={Number.isFinite(r.ratio) ? r.ratio : 2} pace={pace !== undefined && available > 0 ? pace / available : undefined} />
      </td>
      <td class="r nowrap actions">
        {canRoll && (
          <button
            class={r.rollover ? "ghost small rollover on" : "ghost small rollover"}
            aria-label={`Rollover for ${r.path}`}
            aria-pressed={r.rollover}
            title={r.rollover ? "Rollover on: leftovers and overspending carry into next month (click to turn off)" : "Turn on rollover from this month"}
            onClick={onRollover}
          >
            ↻
          </button>
        )}
        <button class="ghost small" title="Remove budget" aria-label={`Remove budget for ${r.path}`} onClick={() => void onSave("", r.period)}>
          ✕
        </button>
      </td>
    </tr>
  );
}
