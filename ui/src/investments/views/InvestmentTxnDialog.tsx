// Records one new investment entry in one account, creating the security when the symbol is new and
// letting a sale choose its lots; the entry and its cash side are saved as one change.

import type { ComponentChildren, JSX } from "preact";
import { useMemo, useState } from "preact/hooks";
import { localToday } from "../../core/dates";
import { formatAmount } from "../../core/money";
import { useApp } from "../../kit/appContext";
import { ask } from "../../platform/bridge";
import { focusOnMount } from "../../kit/focusOnMount";
import { Modal } from "../../kit/Modal";
import { SuggestionInput } from "../../kit/SuggestionInput";
import { useSingleFlight } from "../../kit/singleFlight";
import { useHeldForm } from "../../kit/heldWork";
import { useTypingDone } from "../../kit/useTypingDone";
import { type InvAction, invActionLabels, invActions } from "../invTxns";
import { autoAmount, blankInvestmentForm, choosesLots, type InvestmentForm, saveInvestmentForm, shownFields } from "./investmentForm";
import { LotPicker } from "./LotPicker";
import { oversellQuestion } from "./oversellQuestion";
import { useInvestmentTxnData } from "./useInvestmentTxnData";

type TextField = "date" | "name" | "qty" | "price" | "fee" | "amount" | "memo";

interface InvestmentTxnDialogProps {
  accountId: number;
  onClose: () => void;
}

export function InvestmentTxnDialog({ accountId, onClose }: InvestmentTxnDialogProps) {
  const { act, accounts, db } = useApp()!;
  const account = accounts.find((a) => a.id === accountId);
  const cur = account?.currency ?? "USD";
  const method = account?.cost_basis === "average" ? "average" : "fifo";
  const [blank] = useState<InvestmentForm>(() => blankInvestmentForm(localToday()));
  const [form, setForm] = useState<InvestmentForm>(blank);
  const patch = (changes: Partial<InvestmentForm>) => setForm((f) => ({ ...f, ...changes }));
  // The open lots follow the date once its typing is done, not each key of it.
  const [lotsDate, setLotsDate] = useState(form.date);
  const dateTyped = useTypingDone(setLotsDate);
  const { secs, known, lots } = useInvestmentTxnData(accountId, form, lotsDate);
  const shown = shownFields(form.action);
  const symbols = useMemo(() => secs.map((s) => ({ value: s.symbol ?? "", note: s.name })), [secs]);

  const save = useSingleFlight(async () => {
    const question = await oversellQuestion(db, accountId, form, secs, cur);
    if (question !== null && !(await ask(question))) return;
    if (await act((t) => saveInvestmentForm(t, accountId, form, secs, cur, method), invActionLabels[form.action])) onClose();
  });

  const holdsWork = useHeldForm("the transaction you are typing", form, blank, save);

  const text = (field: TextField, label: ComponentChildren, extra: JSX.InputHTMLAttributes<HTMLInputElement> = {}) => (
    <label class={field === "memo" ? "full" : undefined}>
      {label}
      <input value={form[field]} onInput={(e) => patch({ [field]: e.currentTarget.value })} {...extra} />
    </label>
  );

  return (
    <Modal title="Investment transaction" onClose={onClose} wide holdsWork={holdsWork}>
      <div class="form cols">
        <label>
          Action
          <select value={form.action} onChange={(e) => patch({ action: e.currentTarget.value as InvAction })}>
            {invActions.map((action) => (
              <option key={action} value={action}>
                {invActionLabels[action]}
              </option>
            ))}
          </select>
        </label>
        {text("date", "Date", { ref: dateTyped })}
        <label>
          Symbol
          <SuggestionInput inputRef={focusOnMount} value={form.symbol} suggestions={symbols} onText={(symbol) => patch({ symbol })} />
        </label>
        {!known && text("name", "Security name (new)")}
        {shown.shares && text("qty", form.action === "split" ? "Ratio (new/old, e.g. 2)" : "Shares")}
        {shown.price && text("price", "Price")}
        {shown.fee && text("fee", "Commission")}
        {shown.amount &&
          text(
            "amount",
            <span>
              Amount {shown.auto && <span class="auto">(auto: {formatAmount(autoAmount(form, cur), cur)})</span>}
            </span>,
            { placeholder: shown.auto ? "auto" : formatAmount(0, cur) },
          )}
        {text("memo", "Memo")}
      </div>
      {form.action === "sell" && lots.length > 0 && !choosesLots(method) && (
        <p class="muted small">Cost basis: average cost — the sale takes the average cost of all the shares held, so no lots are chosen.</p>
      )}
      {form.action === "sell" && lots.length > 0 && choosesLots(method) && (
        <LotPicker
          lots={lots}
          cur={cur}
          mode={form.lotMode}
          shares={form.lotShares}
          onMode={(lotMode) => patch({ lotMode })}
          onShares={(lotId, typed) => setForm((f) => ({ ...f, lotShares: { ...f.lotShares, [lotId]: typed } }))}
        />
      )}
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button class="primary" onClick={() => void save()}>
          Save
        </button>
      </footer>
    </Modal>
  );
}
