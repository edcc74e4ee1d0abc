// The register's inline editor: the new-transaction row below the list, or one row being edited.
// Keyboard first: Enter saves from any field, Escape clears or ends, date keys move the date.

import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { listPayeeNames } from "../core/payees";
import type { RegisterRow } from "../core/register";
import { toggledCleared } from "../core/transactions";
import { useApp } from "../kit/appContext";
import { keyName } from "../kit/keyName";
import { useSingleFlight } from "../kit/singleFlight";
import { SuggestionInput } from "../kit/SuggestionInput";
import { useAsync } from "../kit/useAsync";
import { useHeldWork } from "../kit/heldWork";
import { useCategoryText } from "./categoryText";
import {
  amountFields,
  blankForm,
  dateKeyTarget,
  formFromRow,
  formTotal,
  isBlankForm,
  sameForm,
  type EditorForm,
} from "./editorForm";
import { ArrivalField } from "./ArrivalField";
import { reconciledChangeAllowed } from "./reconciledQuestion";
import { editedRow, readEditorForm, saveEditorForm, transferTarget } from "./saveEditorForm";
import { SplitPanel } from "./SplitPanel";
import { useEditorForm } from "./useEditorForm";

interface TransactionEditorProps {
  accountId: number;
  row: RegisterRow | null;
  isNew: boolean;
  /** The new row takes the focus when it first shows. */
  focusOnOpen?: boolean;
  /** Called after a save with the saved transaction's id; when editing, also when the edit ends unsaved. */
  onDone: (savedId?: number) => void;
}

export function TransactionEditor({ accountId, row, isNew, focusOnOpen, onDone }: TransactionEditorProps) {
  const app = useApp()!;
  const { db, changes, accounts, cats, act } = app;
  const textOf = useCategoryText();
  const currency = accounts.find((a) => a.id === accountId)?.currency ?? "USD";
  const [initial] = useState<EditorForm>(() => (row ? formFromRow(row, textOf, currency) : blankForm()));
  const { form, latest, patch, panelOpen, setPanelOpen, toggleSplit, removeSplit, reset, afterSave, autofill } = useEditorForm(
    initial,
    currency,
  );
  const payees = useAsync(() => listPayeeNames(db), [db, changes.lastTouch(["payees"])]);
  const dateRef = useRef<HTMLInputElement>(null);

  // Before the first paint: a focus given later would pull it away from a field already typed in.
  useLayoutEffect(() => {
    if (!isNew || focusOnOpen) dateRef.current?.focus();
  }, []);

  // After a save the next entry's date is selected whole, as Tab into it selects it, so that a date
  // typed replaces it; only once it is drawn, since writing the saved date's text ends a selection.
  const selectDate = useRef(false);
  useLayoutEffect(() => {
    if (!selectDate.current) return;
    selectDate.current = false;
    if (document.activeElement === dateRef.current) dateRef.current?.select();
  });

  // A blank new row is no transaction, an unchanged edit is no change, and an edit that would alter
  // a reconciled entry, here or on a transfer's other side, is made only when the user says so; a
  // save pressed again while one runs is the same save.
  const save = useSingleFlight(async () => {
    const typed = latest.current;
    if (isNew ? isBlankForm(typed) : sameForm(typed, initial)) {
      if (!isNew) onDone();
      return;
    }
    const ctx = { accountId, currency, accounts, year: new Date().getFullYear(), ...(row && editedRow(row, initial)) };
    if (row && !(await reconciledChangeAllowed(db, row.id, () => readEditorForm(typed, ctx).txn))) return;
    let saved = { id: 0, date: "" };
    const ok = await act(
      async (t) => {
        saved = await saveEditorForm(t, typed, ctx);
      },
      isNew ? "New transaction" : "Edit transaction",
    );
    if (!ok) return;
    // The focus moves to the next entry's date unless the user has typed on meanwhile.
    if (isNew && afterSave(typed, saved.date)) {
      selectDate.current = true;
      dateRef.current?.focus();
    }
    onDone(saved.id);
  });

  useHeldWork("the transaction you are typing", () => (isNew ? !isBlankForm(latest.current) : !sameForm(latest.current, initial)), save);

  const total = formTotal(form, currency);
  const splitMode = form.lines.length > 0;
  const otherCurrencyTarget = (category: string) => {
    const target = transferTarget(category, accounts);
    return target?.currency !== currency ? target : undefined;
  };
  const target = splitMode ? undefined : otherCurrencyTarget(form.category);
  // Left empty on an edit, the other side keeps the rate it was entered at.
  const arrivalPlaceholder = isNew ? "from exchange rate" : "unchanged";
  const shownAmounts = splitMode ? amountFields(total, currency) : form;
  // The lists can hold thousands of names: built again only when they change, not on every key.
  const payeeList = useMemo(() => (payees ?? []).map((name) => ({ value: name })), [payees]);
  const categoryList = useMemo(
    () => [...cats.map((c) => ({ value: c.path })), ...accounts.filter((a) => a.id !== accountId).map((a) => ({ value: `[${a.name}]` }))],
    [cats, accounts, accountId],
  );

  const onKeyDown = (e: KeyboardEvent) => {
    // Enter on a button presses that button (the browser's own action), not the save.
    const key = keyName(e);
    if (key === "Enter" && !e.shiftKey && !(e.target as Element).closest("button, a")) {
      e.preventDefault();
      e.stopPropagation();
      void save();
    } else if (key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      if (isNew) {
        reset(blankForm());
      } else {
        onDone();
      }
    }
  };

  const onDateKey = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const field = e.currentTarget as HTMLInputElement;
    const wholeSelected = field.value !== "" && field.selectionStart === 0 && field.selectionEnd === field.value.length;
    const moved = dateKeyTarget(keyName(e), latest.current.date, wholeSelected);
    if (moved === null) return;
    e.preventDefault();
    patch({ date: moved });
  };

  const input = (field: "num" | "memo", label: string, extra: Record<string, unknown> = {}) => (
    <input aria-label={label} value={form[field]} onInput={(e) => patch({ [field]: e.currentTarget.value })} {...extra} />
  );

  return (
    <div class="editor" onKeyDown={onKeyDown}>
      <div class={isNew ? "grid editing new" : "grid editing"}>
        <input ref={dateRef} aria-label="Date" value={form.date} onKeyDown={onDateKey} onInput={(e) => patch({ date: e.currentTarget.value })} />
        {input("num", "Num")}
        <SuggestionInput
          aria-label="Payee"
          value={form.payee}
          suggestions={payeeList}
          onText={(payee) => patch({ payee })}
          placeholder={isNew ? "New transaction — payee" : undefined}
          onBlur={() => isNew && void autofill(db, accountId, textOf)}
        />
        {splitMode ? (
          <button class="small" onClick={() => setPanelOpen((open) => !open)}>
            — Split ({form.lines.length}) —
          </button>
        ) : (
          <SuggestionInput aria-label="Category" value={form.category} suggestions={categoryList} onText={(category) => patch({ category })} />
        )}
        {input("memo", "Memo", { placeholder: "Memo  #tag" })}
        <input
          aria-label="Payment"
          class="num"
          disabled={splitMode}
          value={shownAmounts.payment}
          onInput={(e) => patch({ payment: e.currentTarget.value, deposit: "" })}
        />
        <input
          aria-label="Deposit"
          class="num"
          disabled={splitMode}
          value={shownAmounts.deposit}
          onInput={(e) => patch({ deposit: e.currentTarget.value, payment: "" })}
        />
        <span
          class={`clr st-${form.status}`}
          title={form.status === "R" ? "Reconciled" : "Click to toggle cleared"}
          onClick={() => form.status !== "R" && patch({ status: toggledCleared(form.status) })}
        >
          {form.status || "·"}
        </span>
        <span class="actions">
          <button class="ghost small" title="Split" onClick={() => toggleSplit(total)}>
            ⑂
          </button>
          <button class="primary small" onClick={() => void save()}>
            {isNew ? "Enter" : "Save"}
          </button>
        </span>
      </div>
      {target && (
        <ArrivalField
          target={target}
          amount={total}
          name="Transfer amount"
          placeholder={arrivalPlaceholder}
          value={form.arrival}
          onText={(arrival) => patch({ arrival })}
        />
      )}
      {panelOpen && splitMode && (
        <SplitPanel
          lines={form.lines}
          total={total}
          currency={currency}
          otherCurrencyTarget={otherCurrencyTarget}
          arrivalPlaceholder={arrivalPlaceholder}
          categoryList={categoryList}
          onLines={(lines) => patch({ lines })}
          onRemoveSplit={() => removeSplit(total)}
        />
      )}
    </div>
  );
}
