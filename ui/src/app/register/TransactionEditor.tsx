// The register's inline editor: the new-transaction row below the list, or one row being edited.
// Keyboard first: Enter saves from any field, Escape clears or ends, date keys move the date.

import { useId, useLayoutEffect, useRef, useState } from "preact/hooks";
import { formatAmount } from "../../core/money";
import { memorizedSplits, listPayeeNames } from "../../core/payees";
import type { RegisterRow } from "../../core/register";
import { useApp } from "../appContext";
import { ask } from "../bridge";
import { hasView } from "../frameViews";
import { useSingleFlight } from "../singleFlight";
import { Money } from "../Money";
import { useAsync } from "../useAsync";
import { useCategoryText } from "./categoryText";
import {
  amountFields,
  blankForm,
  dateKeyTarget,
  formFromRow,
  formTotal,
  isBlankForm,
  sameForm,
  splitFields,
  type EditorForm,
  type SplitLine,
} from "./editorForm";
import { saveEditorForm, transferTarget } from "./saveEditorForm";

interface TransactionEditorProps {
  accountId: number;
  row: RegisterRow | null;
  isNew: boolean;
  /** The new row takes the focus when it first shows. */
  focusOnOpen?: boolean;
  /** Called after a save with the saved transaction's id; when editing, also when the edit ends unsaved. */
  onDone: (savedId?: number) => void;
}

const reconciledQuestion = "This transaction is reconciled. Change it anyway?";

const emptyLine: SplitLine = { category: "", memo: "", amount: "" };

export function TransactionEditor({ accountId, row, isNew, focusOnOpen, onDone }: TransactionEditorProps) {
  const app = useApp()!;
  const { db, version, accounts, cats, act, nav } = app;
  const textOf = useCategoryText();
  const currency = accounts.find((a) => a.id === accountId)?.currency ?? "USD";
  const [initial] = useState<EditorForm>(() => (row ? formFromRow(row, textOf, currency) : blankForm()));
  const [form, setFormState] = useState(initial);
  // Events can come faster than renders (a script types and presses Enter at once): they read and
  // change the latest form, not the one of the last render.
  const latest = useRef(form);
  const setForm = (next: EditorForm | ((f: EditorForm) => EditorForm)) => {
    latest.current = typeof next === "function" ? next(latest.current) : next;
    setFormState(latest.current);
  };
  const [panelOpen, setPanelOpen] = useState(form.lines.length > 0);
  const payees = useAsync(() => listPayeeNames(db), [db, version]);
  const dateRef = useRef<HTMLInputElement>(null);
  const listId = useId();

  // Before the first paint: a focus given later would pull it away from a field already typed in.
  useLayoutEffect(() => {
    if (!isNew || focusOnOpen) dateRef.current?.focus();
  }, []);

  // A blank new row is no transaction, an unchanged edit is no change, and a reconciled one changes
  // only when the user says so; a save pressed again while one runs is the same save.
  const save = useSingleFlight(async () => {
    const typed = latest.current;
    if (isNew ? isBlankForm(typed) : sameForm(typed, initial)) {
      if (!isNew) onDone();
      return;
    }
    if (row?.status === "R" && !(await ask(reconciledQuestion))) return;
    let saved = { id: 0, date: "" };
    const ok = await act(
      async (t) => {
        saved = await saveEditorForm(t, typed, { accountId, txnId: row?.id, currency, accounts, year: new Date().getFullYear() });
      },
      isNew ? "New transaction" : "Edit transaction",
    );
    if (!ok) return;
    if (isNew) {
      setForm(blankForm(saved.date));
      setPanelOpen(false);
      dateRef.current?.focus();
    }
    onDone(saved.id);
  });

  if (row && row.inv_id !== null) {
    return (
      <div class="grid editing">
        <span style={{ gridColumn: "1 / 8" }}>
          Investment transaction
          {hasView("investments") && (
            <>
              {" — "}
              <button class="link" onClick={() => nav({ name: "investments", accountId })}>
                edit in Portfolio
              </button>
            </>
          )}
        </span>
        <span class="actions" style={{ gridColumn: "8 / 10" }}>
          <button class="small" onClick={() => onDone()}>
            Close
          </button>
        </span>
      </div>
    );
  }

  const patch = (changes: Partial<EditorForm>) => setForm((f) => ({ ...f, ...changes }));
  const setLine = (index: number, changes: Partial<SplitLine>) =>
    setForm((f) => ({ ...f, lines: f.lines.map((line, i) => (i === index ? { ...line, ...changes } : line)) }));
  const total = formTotal(form, currency);
  const splitMode = form.lines.length > 0;
  const target = splitMode ? undefined : transferTarget(form.category, accounts);
  const crossCurrency = target !== undefined && target.currency !== currency;
  const shownAmounts = splitMode ? amountFields(total, currency) : form;
  const categoryOptions = [...cats.map((c) => c.path), ...accounts.filter((a) => a.id !== accountId).map((a) => `[${a.name}]`)];

  const toggleSplit = () => {
    if (form.lines.length === 0) {
      patch({ lines: [{ category: form.category, memo: "", amount: total === 0 ? "" : formatAmount(total, currency) }, { ...emptyLine }] });
      setPanelOpen(true);
    } else {
      setPanelOpen((open) => !open);
    }
  };

  const removeSplit = () => {
    patch({
      category: form.lines.length === 1 ? form.lines[0].category : "",
      ...amountFields(total, currency),
      lines: [],
    });
    setPanelOpen(false);
  };

  const untouched = (f: EditorForm) => f.category === "" && f.payment === "" && f.deposit === "" && f.lines.length === 0;

  const autofill = async () => {
    const typed = latest.current;
    if (!isNew || typed.payee.trim() === "" || !untouched(typed)) return;
    const splits = await memorizedSplits(db, typed.payee);
    // What was typed while the payee's splits were read stays.
    if (!splits || splits.length === 0 || latest.current.payee !== typed.payee || !untouched(latest.current)) return;
    const sum = splits.reduce((s, split) => s + split.amount, 0);
    setForm((f) => ({ ...f, ...splitFields(splits, sum, textOf, currency) }));
    if (splits.length > 1) setPanelOpen(true);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    // Enter on a button presses that button (the browser's own action), not the save.
    if (e.key === "Enter" && !e.shiftKey && !(e.target as Element).closest("button, a")) {
      e.preventDefault();
      e.stopPropagation();
      void save();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      if (isNew) {
        setForm(blankForm());
        setPanelOpen(false);
      } else {
        onDone();
      }
    }
  };

  const onDateKey = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const field = e.currentTarget as HTMLInputElement;
    const wholeSelected = field.value !== "" && field.selectionStart === 0 && field.selectionEnd === field.value.length;
    const moved = dateKeyTarget(e.key, latest.current.date, wholeSelected);
    if (moved === null) return;
    e.preventDefault();
    patch({ date: moved });
  };

  const input = (field: "num" | "payee" | "memo", label: string, extra: Record<string, unknown> = {}) => (
    <input aria-label={label} value={form[field]} onInput={(e) => patch({ [field]: e.currentTarget.value })} {...extra} />
  );

  return (
    <div class="editor" onKeyDown={onKeyDown}>
      <div class={isNew ? "grid editing new" : "grid editing"}>
        <input ref={dateRef} aria-label="Date" value={form.date} onKeyDown={onDateKey} onInput={(e) => patch({ date: e.currentTarget.value })} />
        {input("num", "Num")}
        {input("payee", "Payee", {
          list: `${listId}-payees`,
          placeholder: isNew ? "New transaction — payee" : undefined,
          onBlur: () => void autofill(),
        })}
        {splitMode ? (
          <button class="small" onClick={() => setPanelOpen((open) => !open)}>
            — Split ({form.lines.length}) —
          </button>
        ) : (
          <input
            aria-label="Category"
            list={`${listId}-cats`}
            value={form.category}
            onInput={(e) => patch({ category: e.currentTarget.value })}
          />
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
          onClick={() => form.status !== "R" && patch({ status: form.status === "" ? "c" : "" })}
        >
          {form.status || "·"}
        </span>
        <span class="actions">
          <button class="ghost small" title="Split" onClick={toggleSplit}>
            ⑂
          </button>
          <button class="primary small" onClick={() => void save()}>
            {isNew ? "Enter" : "Save"}
          </button>
        </span>
      </div>
      {crossCurrency && (
        <div class="xfer-cur">
          Amount arriving in {target.name} ({target.currency}){" "}
          <input
            aria-label="Transfer amount"
            class="num"
            placeholder={isNew ? "from exchange rate" : "unchanged"}
            value={form.arrival}
            onInput={(e) => patch({ arrival: e.currentTarget.value })}
          />
        </div>
      )}
      {panelOpen && splitMode && (
        <div class="splits">
          <div class="split-row muted small">
            <span>Category</span>
            <span>Memo</span>
            <span>Amount (− out / + in)</span>
          </div>
          {form.lines.map((line, i) => (
            <div class="split-row" key={i}>
              <input aria-label="Split category" list={`${listId}-cats`} value={line.category} onInput={(e) => setLine(i, { category: e.currentTarget.value })} />
              <input aria-label="Split memo" value={line.memo} onInput={(e) => setLine(i, { memo: e.currentTarget.value })} />
              <input aria-label="Split amount" class="num" value={line.amount} onInput={(e) => setLine(i, { amount: e.currentTarget.value })} />
              <button class="ghost small" aria-label="Remove line" onClick={() => patch({ lines: form.lines.filter((_, j) => j !== i) })}>
                ✕
              </button>
            </div>
          ))}
          <div class="row-flex">
            <button class="small" onClick={() => patch({ lines: [...form.lines, { ...emptyLine }] })}>
              + Line
            </button>
            <span>
              Total <Money v={total} cur={currency} />
            </span>
            <button class="ghost small" onClick={removeSplit}>
              Remove split
            </button>
          </div>
        </div>
      )}
      <datalist id={`${listId}-payees`}>
        {(payees ?? []).map((name) => (
          <option key={name} value={name} />
        ))}
      </datalist>
      <datalist id={`${listId}-cats`}>
        {categoryOptions.map((text) => (
          <option key={text} value={text} />
        ))}
      </datalist>
    </div>
  );
}
