// The loan's terms as a form in three columns, the form's error under it, and with an account the
// buttons that save or remove the terms and schedule the payment. The extra amount is a what-if and
// is never saved.

import type { AccountRow } from "../../../core/accounts";
import { loanFrequencies } from "../../amortize";
import { removeLoanTerms } from "../../loanTerms";
import { useApp } from "../../../kit/appContext";
import type { LoanForm, LoanReading, TermMode } from "./loanForm";

interface LoanTermsCardProps {
  account: AccountRow | undefined;
  currency: string;
  form: LoanForm;
  onChange: (changes: Partial<LoanForm>) => void;
  reading: LoanReading;
  saved: boolean;
  onSave: () => void;
  onSchedulePayment: () => void;
}

const termModes: readonly [TermMode, string][] = [
  ["years", "Years"],
  ["payments", "Number of payments"],
  ["payment", "Payment amount"],
];

export function LoanTermsCard({ account, currency, form, onChange, reading, saved, onSave, onSchedulePayment }: LoanTermsCardProps) {
  const { act } = useApp()!;
  const field = (key: keyof LoanForm, label: string, name: string, placeholder?: string) => (
    <label>
      {label}
      <input aria-label={name} placeholder={placeholder} value={form[key]} onInput={(e) => onChange({ [key]: e.currentTarget.value })} />
    </label>
  );

  return (
    <div class="card loan-terms">
      <div class="form loan-form">
        {field("amount", `Loan amount (${currency})`, "Loan amount")}
        {field("rate", "Annual interest rate %", "Interest rate", "6.5")}
        <label>
          Payments
          <select aria-label="Payments" value={form.perYear} onChange={(e) => onChange({ perYear: e.currentTarget.value })}>
            {loanFrequencies.map((f) => (
              <option key={f.perYear} value={String(f.perYear)}>
                {f.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Term from
          <select aria-label="Term from" value={form.termBy} onChange={(e) => onChange({ termBy: e.currentTarget.value as TermMode })}>
            {termModes.map(([mode, label]) => (
              <option key={mode} value={mode}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {form.termBy === "years" && field("years", "Years", "Years")}
        {form.termBy === "payments" && field("periods", "Number of payments", "Number of payments")}
        {form.termBy === "payment" && field("payment", "Payment (principal + interest)", "Payment")}
        {field("first", "First payment", "First payment")}
        {field("io", "Interest-only payments at start", "Interest-only payments", "0")}
        {field("extra", "Extra principal per payment (what-if)", "Extra principal", "0")}
      </div>
      {reading.error !== undefined && <p class="muted form-error">{reading.error}</p>}
      {account && (
        <div class="card-actions">
          {saved && (
            <button class="ghost" onClick={() => void act((t) => removeLoanTerms(t, account.id), "Remove loan terms")}>
              Remove saved terms
            </button>
          )}
          {saved && account.type !== "asset" && <button onClick={onSchedulePayment}>Schedule payment…</button>}
          <button class="primary" disabled={reading.error !== undefined} onClick={onSave}>
            {saved ? "Update terms" : "Save terms"}
          </button>
        </div>
      )}
    </div>
  );
}
