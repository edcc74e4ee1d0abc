// The "Add account" dialog.

import { useState } from "preact/hooks";
import { accountTypes, createAccount, type AccountType } from "../core/accounts";
import { localToday } from "../core/dates";
import { owedTypes, readAccountForm, type AccountForm } from "./accountForm";
import { useApp } from "./appContext";
import { CurrencySelect } from "./CurrencySelect";
import { focusOnMount } from "./focusOnMount";
import { Modal } from "./Modal";

export function AddAccountDialog({ onClose }: { onClose: () => void }) {
  const { act, fx } = useApp()!;
  const [form, setForm] = useState<AccountForm>(() => ({ name: "", type: "checking", balance: "", date: localToday(), currency: fx.base }));
  const patch = (changes: Partial<AccountForm>) => setForm((f) => ({ ...f, ...changes }));

  const add = async () => {
    if (await act((t) => createAccount(t, readAccountForm(form)), "Add account")) onClose();
  };

  return (
    <Modal title="Add account" onClose={onClose}>
      <div
        class="form"
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            void add();
          }
        }}
      >
        <label>
          Name
          <input ref={focusOnMount} value={form.name} onInput={(e) => patch({ name: e.currentTarget.value })} />
        </label>
        <label>
          Type
          <select value={form.type} onChange={(e) => patch({ type: e.currentTarget.value as AccountType })}>
            {accountTypes.map((type) => (
              <option key={type} value={type}>
                {type}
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
