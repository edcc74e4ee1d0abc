// The figures of the schedule the form gives, side by side, and with saved terms the register's
// standing against them as of today (whatever the form shows).

import { formatMoney } from "../../../core/money";
import { loanFrequencies } from "../../amortize";
import type { LoanStatus } from "../../loanStatus";
import { Money } from "../../../kit/Money";
import type { LoanReading } from "./loanForm";
import { scheduleStanding } from "./loanSchedule";

interface LoanFiguresProps {
  reading: Exclude<LoanReading, { error: string }>;
  currency: string;
  status: LoanStatus | null;
}

export function LoanFigures({ reading, currency, status }: LoanFiguresProps) {
  const { schedule, terms, extra } = reading;
  const money = (v: number) => formatMoney(v, currency);
  const frequency = loanFrequencies.find((f) => f.perYear === terms.perYear)?.label.toLowerCase() ?? "";
  const io = terms.ioPeriods ?? 0;
  return (
    <div class="callouts">
      <div class="card">
        <label>Payment</label>
        <Money v={schedule.payment} cur={currency} />
        <div class="muted small">
          {frequency}
          {extra !== 0 && ` + ${money(extra)} extra`}
          {io > 0 && `, after ${io} interest-only`}
        </div>
      </div>
      <div class="card">
        <label>Total interest</label>
        <Money v={schedule.totalInterest} cur={currency} />
        <div class="muted small">total paid {money(schedule.totalPaid)}</div>
      </div>
      <div class="card">
        <label>Paid off</label>
        <span class="num">{schedule.payoffDate}</span>
        <div class="muted small">{schedule.periods} payments</div>
      </div>
      {status && (
        <div class={status.owed > status.scheduled ? "card warn" : "card"}>
          <label>Owed now (register) vs schedule</label>
          <Money v={status.owed} cur={currency} />
          <div class="muted small">
            schedule says {money(status.scheduled)} · {scheduleStanding(status.owed, status.scheduled, currency)}
          </div>
          {status.next && (
            <div class="muted small">
              next {status.next.date}: {money(status.next.interest)} interest + {money(status.next.principal)} principal
            </div>
          )}
          {status.projected && (
            <div class="muted small">
              at this payment: paid off {status.projected.payoffDate}, {money(status.projected.totalInterest)} interest to go
            </div>
          )}
        </div>
      )}
    </div>
  );
}
