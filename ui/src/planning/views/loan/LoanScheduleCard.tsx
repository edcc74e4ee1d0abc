// The schedule, every payment or by year. A weekly loan has thousands of payments, so the
// every-payment list draws only the rows in view of its own scrolling box, between two spacers, as
// the register does, in grid lines of fixed height.

import { useState } from "preact/hooks";
import { localToday } from "../../../core/dates";
import type { LoanSchedule, ScheduleRow } from "../../amortize";
import { Money } from "../../../kit/Money";
import { rowHeight } from "../../../kit/visibleRange";
import { useVisibleRows } from "../../../kit/useVisibleRows";
import { scheduleByYear } from "./loanSchedule";

interface LoanScheduleCardProps {
  schedule: LoanSchedule;
  currency: string;
}

export function LoanScheduleCard({ schedule, currency }: LoanScheduleCardProps) {
  const [byYear, setByYear] = useState(false);
  return (
    <div class="card loan-schedule">
      <div class="card-head">
        <h3>Schedule </h3>
        <div class="seg">
          <button class={byYear ? undefined : "on"} onClick={() => setByYear(false)}>
            Every payment
          </button>
          <button class={byYear ? "on" : undefined} onClick={() => setByYear(true)}>
            By year
          </button>
        </div>
      </div>
      {byYear ? <YearTable schedule={schedule} currency={currency} /> : <PaymentTable schedule={schedule} currency={currency} />}
    </div>
  );
}

function PaymentTable({ schedule, currency }: LoanScheduleCardProps) {
  const { rows } = schedule;
  // The sticky heading row sits above the first payment row inside the scrolling box.
  const { box, measure, first, end } = useVisibleRows(rows.length);
  const today = localToday();
  return (
    <div class="schedule-rows payments" ref={box} role="table" onScroll={measure}>
      <div class="pay-grid head" role="row">
        <span role="columnheader">#</span>
        <span role="columnheader">Date</span>
        <span role="columnheader" class="r">Payment</span>
        <span role="columnheader" class="r">Interest</span>
        <span role="columnheader" class="r">Principal</span>
        <span role="columnheader" class="r">Balance</span>
      </div>
      <div style={{ height: `${first * rowHeight}px` }} />
      {rows.slice(first, end).map((r) => (
        <PaymentLine key={r.n} row={r} currency={currency} past={r.date <= today} />
      ))}
      <div style={{ height: `${(rows.length - end) * rowHeight}px` }} />
      <div class="pay-grid foot" role="row">
        <span role="cell">Total</span>
        <span role="cell" />
        {[schedule.totalPaid, schedule.totalInterest, schedule.totalPaid - schedule.totalInterest].map((v, i) => (
          <span key={i} role="cell" class="r">
            <Money v={v} cur={currency} />
          </span>
        ))}
        <span role="cell" />
      </div>
    </div>
  );
}

function PaymentLine({ row, currency, past }: { row: ScheduleRow; currency: string; past: boolean }) {
  return (
    <div class={past ? "pay-grid row past" : "pay-grid row"} role="row">
      <span role="cell">{row.n}</span>
      <span role="cell">{row.date}</span>
      {[row.payment, row.interest, row.principal, row.balance].map((v, i) => (
        <span key={i} role="cell" class="r">
          <Money v={v} cur={currency} />
        </span>
      ))}
    </div>
  );
}

function YearTable({ schedule, currency }: LoanScheduleCardProps) {
  return (
    <div class="schedule-rows">
      <table class="table compact">
        <thead>
          <tr>
            <th>Year</th>
            <th class="r">Payments</th>
            <th class="r">Interest</th>
            <th class="r">Principal</th>
            <th class="r">Balance at year end</th>
          </tr>
        </thead>
        <tbody>
          {scheduleByYear(schedule.rows).map((y) => (
            <tr key={y.year}>
              <td>{y.year}</td>
              <td class="r num">{y.payments}</td>
              <td class="r">
                <Money v={y.interest} cur={currency} />
              </td>
              <td class="r">
                <Money v={y.principal} cur={currency} />
              </td>
              <td class="r">
                <Money v={y.balance} cur={currency} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
