// The loan page: a calculator without an account; with a loan, liability or asset account, its saved
// terms, the register against the schedule, and its payment turned into a bill.

import { useEffect, useMemo, useState } from "preact/hooks";
import { localToday } from "../../../core/dates";
import { loanAccountTypes, saveLoanTerms } from "../../loanTerms";
import { useApp } from "../../../kit/appContext";
import { exportAndTell } from "../../../kit/exportAndTell";
import { formChanged, useHeldWork } from "../../../kit/heldWork";
import type { ViewProps } from "../../../kit/frameViews";
import { LoanFigures } from "./LoanFigures";
import { loanFormDefaults, loanFormFromTerms, readLoanForm, type LoanForm } from "./loanForm";
import { amortizationCsv, amortizationFileName } from "./loanSchedule";
import { LoanScheduleCard } from "./LoanScheduleCard";
import { LoanTermsCard } from "./LoanTermsCard";
import { ScheduleLoanPaymentDialog } from "./ScheduleLoanPaymentDialog";
import { useLoanData } from "./useLoanData";

export function LoanView({ accountId }: ViewProps) {
  const { accounts, fx, notify, nav, act } = useApp()!;
  const account = accountId ? accounts.find((a) => a.id === accountId) : undefined;
  const currency = account?.currency ?? fx.base;
  const loanAccounts = accounts.filter((a) => !a.closed && loanAccountTypes.includes(a.type));
  const data = useLoanData(accountId);
  const [form, setForm] = useState<LoanForm | null>(null);
  const [stored, setStored] = useState<LoanForm | null>(null);
  const [paying, setPaying] = useState(false);

  // Every load (a save, a removal, undo or redo) sets the form again from what is stored.
  useEffect(() => {
    if (!data) return;
    const start = data.loan ? loanFormFromTerms(data.loan, currency) : loanFormDefaults(account ? account.balance : null, currency, localToday());
    setForm(start);
    setStored(start);
  }, [data]);

  const reading = useMemo(() => (form ? readLoanForm(form, currency) : null), [form, currency]);
  const save = async () => {
    if (!account || !reading || reading.error !== undefined) return false;
    const { terms } = reading;
    return act((t) => saveLoanTerms(t, account.id, terms), "Save loan terms");
  };
  // An account's terms typed and not saved are typed work; the extra payment is a what-if, never saved.
  useHeldWork("the loan terms you changed", () => account !== undefined && form !== null && formChanged({ ...form, extra: "" }, { ...stored, extra: "" }), save);
  if (!data || !form || !reading) return null;

  const exportSchedule = async () => {
    if (reading.error !== undefined) return;
    const { rows } = reading.schedule;
    await exportAndTell(notify, "Schedule exported", amortizationFileName(account?.name), () => amortizationCsv(rows, currency));
  };

  return (
    <div class="page loan">
      <div class="page-head">
        <h1 class="title">{account ? `${account.name} — amortization` : "Loan calculator"}</h1>
        <div class="sub">{account ? `${account.type} account · ${account.currency}` : "Pick a loan account to save its terms, or just calculate"}</div>
        <div class="tools">
          <select
            aria-label="Loan account"
            value={String(account?.id ?? 0)}
            onChange={(e) => {
              const id = Number(e.currentTarget.value);
              nav(id ? { name: "loan", accountId: id } : { name: "loan" });
            }}
          >
            <option value="0">Calculator only</option>
            {loanAccounts.map((a) => (
              <option key={a.id} value={String(a.id)}>
                {a.name}
              </option>
            ))}
          </select>
          {account && <button onClick={() => nav({ name: "register", accountId: account.id })}>Register</button>}
          <button disabled={reading.error !== undefined} onClick={() => void exportSchedule()}>
            Export CSV
          </button>
        </div>
      </div>
      <div class="scroll">
        <LoanTermsCard
          account={account}
          currency={currency}
          form={form}
          onChange={(changes) => setForm((f) => f && { ...f, ...changes })}
          reading={reading}
          saved={data.loan !== null}
          onSave={() => void save()}
          onSchedulePayment={() => setPaying(true)}
        />
        {reading.error === undefined && (
          <>
            <LoanFigures reading={reading} currency={currency} status={data.loan ? data.status : null} />
            <LoanScheduleCard schedule={reading.schedule} currency={currency} />
          </>
        )}
      </div>
      {paying && account && <ScheduleLoanPaymentDialog loanId={account.id} bill={data.bill} onClose={() => setPaying(false)} />}
    </div>
  );
}
