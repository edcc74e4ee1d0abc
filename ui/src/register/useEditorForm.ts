// The editor's form state: every field as typed, the split panel, and the changes that touch
// several fields at once (entering and leaving split mode, the payee's autofill, the new row after
// a save).

import { useRef, useState } from "preact/hooks";
import { formatAmount, sum } from "../core/money";
import { memorizedSplits } from "../core/payees";
import type { Db } from "../core/db";
import type { SplitText } from "./categoryText";
import { amountFields, blankForm, formAfterSave, splitFields, type EditorForm } from "./editorForm";
import { emptyLine } from "./SplitPanel";

const untouched = (f: EditorForm) => f.category === "" && f.payment === "" && f.deposit === "" && f.lines.length === 0;

export function useEditorForm(initial: EditorForm, currency: string) {
  const [form, setFormState] = useState(initial);
  // Events can come faster than renders (a script types and presses Enter at once): they read and
  // change the latest form, not the one of the last render.
  const latest = useRef(form);
  const setForm = (next: EditorForm | ((f: EditorForm) => EditorForm)) => {
    latest.current = typeof next === "function" ? next(latest.current) : next;
    setFormState(latest.current);
  };
  const [panelOpen, setPanelOpen] = useState(form.lines.length > 0);
  const patch = (changes: Partial<EditorForm>) => setForm((f) => ({ ...f, ...changes }));

  /** The first toggle makes two lines (the current category and total, and an empty one); later ones open or close the panel. */
  const toggleSplit = (total: number) => {
    if (latest.current.lines.length === 0) {
      const { category, arrival } = latest.current;
      patch({ lines: [{ category, memo: "", amount: total === 0 ? "" : formatAmount(total, currency), arrival }, { ...emptyLine }] });
      setPanelOpen(true);
    } else {
      setPanelOpen((open) => !open);
    }
  };

  const removeSplit = (total: number) => {
    const { lines } = latest.current;
    const [only] = lines.length === 1 ? lines : [emptyLine];
    patch({ category: only.category, arrival: only.arrival, ...amountFields(total, currency), lines: [] });
    setPanelOpen(false);
  };

  const reset = (next: EditorForm) => {
    setForm(next);
    setPanelOpen(false);
  };

  /**
   * Makes the new row ready for the next entry once `saved` is stored, keeping what was typed since
   * the save began; true when nothing was.
   */
  const afterSave = (saved: EditorForm, date: string): boolean => {
    const now = latest.current;
    const next = formAfterSave(saved, now, blankForm(date));
    setForm(next);
    if (next.lines.length === 0) setPanelOpen(false);
    return now === saved;
  };

  /**
   * Fills an untouched new row of the account from the payee's last transaction, in the account's
   * currency (an amount that cannot be converted stays empty); what is typed meanwhile stays.
   */
  const autofill = async (db: Db, accountId: number, textOf: SplitText) => {
    const typed = latest.current;
    if (typed.payee.trim() === "" || !untouched(typed)) return;
    const splits = await memorizedSplits(db, typed.payee, accountId);
    if (!splits || splits.length === 0 || latest.current.payee !== typed.payee || !untouched(latest.current)) return;
    const amounts = splits.map((split) => split.amount);
    const total = amounts.every((amount): amount is number => amount !== null) ? sum(amounts) : null;
    setForm((f) => ({ ...f, ...splitFields(splits, total, textOf, currency) }));
    if (splits.length > 1) setPanelOpen(true);
  };

  return { form, latest, patch, panelOpen, setPanelOpen, toggleSplit, removeSplit, reset, afterSave, autofill };
}
