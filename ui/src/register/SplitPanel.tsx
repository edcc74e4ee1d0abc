// The editor's split lines: category, memo and amount per line (and under a transfer to an account
// of another currency, the amount its side takes), a line added or removed, the total, and the way
// back to a single category. A line's ✕ is for the mouse and stays out of the Tab path,
// where Enter on it would remove the line just typed; Ctrl+Delete in a line's field removes the line.

import { useRef } from "preact/hooks";
import type { AccountRow } from "../core/accounts";
import { parseTypedMoney } from "../core/money";
import { keyName } from "../kit/keyName";
import { Money } from "../kit/Money";
import { SuggestionInput } from "../kit/SuggestionInput";
import type { Suggestion } from "../kit/suggestionMatches";
import { ArrivalField } from "./ArrivalField";
import type { SplitLine } from "./editorForm";

export const emptyLine: SplitLine = { category: "", memo: "", amount: "", arrival: "" };

interface SplitPanelProps {
  lines: SplitLine[];
  total: number;
  currency: string;
  /** The account of another currency a line's category text transfers to, if any. */
  otherCurrencyTarget: (category: string) => AccountRow | undefined;
  arrivalPlaceholder: string;
  /** The categories and transfer targets a line's category offers. */
  categoryList: readonly Suggestion[];
  onLines: (lines: SplitLine[]) => void;
  onRemoveSplit: () => void;
}

const isRemoveKey = (e: KeyboardEvent) => keyName(e) === "Delete" && e.ctrlKey && !e.shiftKey && !e.altKey && !e.metaKey;

export function SplitPanel({ lines, total, currency, otherCurrencyTarget, arrivalPlaceholder, categoryList, onLines, onRemoveSplit }: SplitPanelProps) {
  const setLine = (index: number, changes: Partial<SplitLine>) => onLines(lines.map((line, i) => (i === index ? { ...line, ...changes } : line)));
  // The line whose category takes the focus once drawn: one added by "+ Line", so typing goes
  // straight into it, or after a removal the line above, so the keyboard stays in the lines.
  const focusLine = useRef<number | null>(null);
  const focusIfWanted = (index: number) => (input: HTMLInputElement | null) => {
    if (!input || focusLine.current !== index) return;
    focusLine.current = null;
    input.focus();
  };
  const addLine = () => {
    focusLine.current = lines.length;
    onLines([...lines, { ...emptyLine }]);
  };
  const removeLine = (index: number) => {
    focusLine.current = Math.max(0, index - 1);
    onLines(lines.filter((_, j) => j !== index));
  };
  return (
    <div class="splits">
      <div class="split-row muted small">
        <span>Category</span>
        <span>Memo</span>
        <span>Amount (− out / + in)</span>
      </div>
      {lines.map((line, i) => {
        const target = otherCurrencyTarget(line.category);
        return (
          <div
            class="split-line"
            key={i}
            onKeyDown={(e) => {
              if (!isRemoveKey(e)) return;
              e.preventDefault();
              e.stopPropagation();
              removeLine(i);
            }}
          >
            <div class="split-row">
              <SuggestionInput
                aria-label="Split category"
                inputRef={focusIfWanted(i)}
                value={line.category}
                suggestions={categoryList}
                onText={(category) => setLine(i, { category })}
              />
              <input aria-label="Split memo" value={line.memo} onInput={(e) => setLine(i, { memo: e.currentTarget.value })} />
              <input aria-label="Split amount" class="num" value={line.amount} onInput={(e) => setLine(i, { amount: e.currentTarget.value })} />
              <button
                class="ghost small"
                aria-label="Remove line"
                title="Remove line (Ctrl+Delete)"
                aria-keyshortcuts="Control+Delete"
                tabIndex={-1}
                onClick={() => removeLine(i)}
              >
                ✕
              </button>
            </div>
            {target && (
              <ArrivalField
                target={target}
                amount={parseTypedMoney(line.amount, currency) ?? 0}
                name="Split transfer amount"
                placeholder={arrivalPlaceholder}
                value={line.arrival}
                onText={(arrival) => setLine(i, { arrival })}
              />
            )}
          </div>
        );
      })}
      <div class="row-flex">
        <button class="small" onClick={addLine}>
          + Line
        </button>
        <span>
          Total <Money v={total} cur={currency} />
        </span>
        <button class="ghost small" onClick={onRemoveSplit}>
          Remove split
        </button>
      </div>
    </div>
  );
}
