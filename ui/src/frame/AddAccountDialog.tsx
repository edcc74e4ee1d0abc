// The "Add account" dialog.

import { useState } from "preact/hooks";
import { accountTypes, createAccount, owedTypes, type AccountType } from "../core/accounts";
import { localToday } from "../core/dates";
import { readAccountForm, type AccountForm } from "./accountForm";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { useApp } from "../kit/appContext";
import { CurrencySelect } from "../kit/CurrencySelect";
import { focusOnMount } from "../kit/focusOnMount";
import { Modal } from "../kit/Modal";
import { useHeldForm } from "../kit/heldWork";
import { useSingleFlight } from "../kit/singleFlight";

interface AddAccountDialogProps {
  onClose: () => void;
  /** Called instead of onClose once the account exists. */
  onAdded: (account: { id: number; type: AccountType }) => void;
}

export function AddAccountDialog({ onClose, onAdded }: AddAccountDialogProps) {
  const { act, fx } = useApp()!;
  const [start] = useState<AccountForm>(() => ({ name: "", type: "checking", balance: "", date: localToday(), currency: fx.base }));
  const [form, setForm] = useState(start);
  const patch = (changes: Partial<AccountForm>) => setForm((f) => ({ ...f, ...changes }));

  // Enter pressed twice, or "Add" clicked twice, adds one account.
  const add = useSingleFlight(async () => {
    let id = 0;
    if (await act(async (t) => (id = await createAccount(t, readAccountForm(form))), "Add account")) onAdded({ id, type: form.type });
  });
  const holdsWork = useHeldForm("the account you are adding", form, start, add);

  return (
    <Modal title="Add account" onClose={onClose} holdsWork={holdsWork}>
      <div class="form">
        <label>
          Name
          <input ref={focusOnMount} value={form.name} onInput={(e) => patch({ name: e.currentTarget.value })} />
        </label>
        <label>
          Type
          <select value={form.type} onChange={(e) => patch({ type: e.currentTarget.value as AccountType })}>
            {accountTypes.map((type) => (
              <option key={type} value={type}>
                {accountTypeLabel(type)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {owedTypes.includes(form.type) ? "Amount owed" : "Opening balance"}
          <input placeholder="0.00" value={form.balance} onInput={(e) => patch({ balance: e.currentTarget.value })} />
        </label>
        <label>
          As of
          <input value={form.date} onInput={(e) => patch({ date: e.currentTarget.value })} />
        </label>
        <label>
          Currency
          <CurrencySelect value={form.currency} onChange={(currency) => patch({ currency })} />
        </label>
        <p class="muted small">Investment accounts: add holdings afterwards in Portfolio (Buy or Shares in), or import a QIF/QFX.</p>
      </div>
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button class="primary" onClick={() => void add()}>
          Add
        </button>
      </footer>
    </Modal>
  );
}
