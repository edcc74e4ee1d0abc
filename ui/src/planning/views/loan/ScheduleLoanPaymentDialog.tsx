// "Schedule {loan} payment": the loan's next payment as a split bill of a paying account in the
// loan's currency, re-divided into principal and interest every time it is entered. A loan that has
// its bill already says so and offers to show that bill or to replace it, never to add a second.
// Either way the dialog ends on the bills page with the focus on the loan's bill.

import { useMemo, useState } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { Modal } from "../../../kit/Modal";
import { SuggestionInput } from "../../../kit/SuggestionInput";
import { formChanged, useHeldForm } from "../../../kit/heldWork";
import { useSingleFlight } from "../../../kit/singleFlight";
import { loanBillText } from "../../loanBills";
import type { Recurring } from "../../recurring";
import { loanPaymentFormStart, payingAccounts, scheduleLoanPayment, type LoanPaymentForm } from "./loanPaymentForm";

interface ScheduleLoanPaymentDialogProps {
  loanId: number;
  /** The loan's bill, when it has one. */
  bill: Recurring | null;
  onClose: () => void;
}

export function ScheduleLoanPaymentDialog({ loanId, bill, onClose }: ScheduleLoanPaymentDialogProps) {
  const { accounts, cats, act, nav, acctName } = useApp()!;
  const loan = accounts.find((a) => a.id === loanId)!;
  const [start] = useState<LoanPaymentForm>(() => loanPaymentFormStart(loan, accounts, cats, bill));
  const [form, setForm] = useState(start);
  const changed = formChanged(form, start);
  const patch = (changes: Partial<LoanPaymentForm>) => setForm((f) => ({ ...f, ...changes }));
  const expensePaths = useMemo(() => cats.filter((c) => !c.is_income).map((c) => ({ value: c.path })), [cats]);

  const showBill = (recurringId: number) => {
    onClose();
    nav({ name: "bills", recurringId });
  };
  const schedule = useSingleFlight(async () => {
    let scheduled = 0;
    const done = await act(async (t) => {
      scheduled = await scheduleLoanPayment(t, loan, form, bill !== null);
    }, "Schedule loan payment");
    if (done) showBill(scheduled);
  });
  const holdsWork = useHeldForm(`the payment of ${loan.name} you are scheduling`, form, start, schedule);

  return (
    <Modal title={`Schedule ${loan.name} payment`} onClose={onClose} holdsWork={holdsWork}>
      <div class="form">
        {bill && (
          <p class="card warn small loan-bill">
            {loanBillText(loan.name, bill, acctName.get(bill.account_id), loan.currency)} Replace it to pay from another account or
            change the escrow; the new bill goes on from the same payment.
          </p>
        )}
        <label>
          Pay from
          <select aria-label="Pay from" value={form.from} onChange={(e) => patch({ from: e.currentTarget.value })}>
            {payingAccounts(accounts, loan.currency).map((a) => (
              <option key={a.id} value={String(a.id)}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          Interest category
          <SuggestionInput value={form.interest} suggestions={expensePaths} onText={(interest) => patch({ interest })} />
        </label>
        <label>
          Escrow / other amount (optional)
          <input placeholder="0.00" value={form.escrow} onInput={(e) => patch({ escrow: e.currentTarget.value })} />
        </label>
        {form.escrow !== "" && (
          <label>
            Escrow category
            <SuggestionInput value={form.escrowCategory} suggestions={expensePaths} onText={(escrowCategory) => patch({ escrowCategory })} />
          </label>
        )}
        <p class="muted small">
          Adds a bill with the principal as a transfer to {loan.name} and the interest as an expense. Each time you enter it, the split is recalculated
          from the loan's balance, so interest falls and principal grows like your lender's statement.
        </p>
      </div>
      <footer>
        <button onClick={onClose}>Cancel</button>
        {bill ? (
          // Untouched, the dialog's Enter shows the bill it has; once a field changed, Enter replaces the bill.
          <>
            <button class={changed ? "primary" : undefined} onClick={() => void schedule()}>
              Replace bill
            </button>
            <button class={changed ? undefined : "primary"} onClick={() => showBill(bill.id)}>
              Show bill
            </button>
          </>
        ) : (
          <button class="primary" onClick={() => void schedule()}>
            Schedule
          </button>
        )}
      </footer>
    </Modal>
  );
}
