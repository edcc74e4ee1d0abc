// The editor's split lines: category, memo and amount per line, a line added or removed, the total,
// and the way back to a single category.

import { useRef } from "preact/hooks";
import { Money } from "../kit/Money";
import { SuggestionInput } from "../kit/SuggestionInput";
import type { Suggestion } from "../kit/suggestionMatches";
import type { SplitLine } from "./editorForm";

export const emptyLine: SplitLine = { category: "", memo: "", amount: "" };

interface SplitPanelProps {
  lines: SplitLine[];
  total: number;
  currency: string;
  /** The categories and transfer targets a line's category offers. */
  categoryList: readonly Suggestion[];
  onLines: (lines: SplitLine[]) => void;
  onRemoveSplit: () => void;
}

export function SplitPanel({ lines, total, currency, categoryList, onLines, onRemoveSplit }: SplitPanelProps) {
  const setLine = (index: number, changes: Partial<SplitLine>) => onLines(lines.map((line, i) => (i === index ? { ...line, ...changes } : line)));
  // A line added by "+ Line" takes the focus once it is drawn, so typing goes straight into it.
  const focusLine = useRef<number | null>(null);
  const focusIfAdded = (index: number) => (input: HTMLInputElement | null) => {
    if (!input || focusLine.current !== index) return;
    focusLine.current = null;
    input.focus();
  };
  const addLine = () => {
    focusLine.current = lines.length;
    onLines([...lines, { ...emptyLine }]);
  };
  return (
    <div class="splits">
      <div class="split-row muted small">
        <span>Category</span>
        <span>Memo</span>
        <span>Amount (− out / + in)</span>
      </div>
      {lines.map((line, i) => (
        <div class="split-row" key={i}>
          <SuggestionInput
            aria-label="Split category"
            inputRef={focusIfAdded(i)}
            value={line.category}
            suggestions={categoryList}
            onText={(category) => setLine(i, { category })}
          />
          <input aria-label="Split memo" value={line.memo} onInput={(e) => setLine(i, { memo: e.currentTarget.value })} />
          <input aria-label="Split amount" class="num" value={line.amount} onInput={(e) => setLine(i, { amount: e.currentTarget.value })} />
          <button class="ghost small" aria-label="Remove line" onClick={() => onLines(lines.filter((_, j) => j !== i))}>
            ✕
          </button>
        </div>
      ))}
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
