// The schedule, every payment or by year. A weekly loan has thousands of payments, so the
// every-payment table draws only the rows in view of its own scrolling box, between two spacers.
// The drawn range moves in blocks of rows: WebKitGTK repaints the box at every change of its rows,
// which costs a frame or more without a GPU, so most frames of a scroll change nothing.

import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { localToday } from "../../core/dates";
import type { LoanSchedule } from "../../planning/amortize";
import { Money } from "../Money";
import { rowHeight, visibleRange } from "../register/visibleRange";
import { scheduleByYear } from "./loanSchedule";

const rowBlock = 16;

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
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 480 });
  const measure = () => {
    if (box.current) setView({ top: box.current.scrollTop, height: box.current.clientHeight });
  };
  useLayoutEffect(measure, []);
  const { rows } = schedule;
  // The sticky heading row sits above the first payment row inside the scrolling box.
  const inView = visibleRange(Math.max(0, view.top - rowHeight), view.height, rows.length);
  const first = Math.floor(inView.first / rowBlock) * rowBlock;
  const end = Math.min(rows.length, Math.ceil(inView.end / rowBlock) * rowBlock);
  const today = localToday();
  return (
    <div class="schedule-rows" ref={box} onScroll={measure}>
      <table class="table compact">
        <thead>
          <tr>
            <th>#</th>
            <th>Date</th>
            <th class="r">Payment</th>
            <th class="r">Interest</th>
            <th class="r">Principal</th>
            <th class="r">Balance</th>
          </tr>
        </thead>
        <tbody>
          {first > 0 && <tr class="spacer" style={{ height: `${first * rowHeight}px` }} />}
          {rows.slice(first, end).map((r) => (
            <tr key={r.n} class={r.date <= today ? "past" : undefined}>
              <td>{r.n}</td>
              <td>{r.date}</td>
              <td class="r">
                <Money v={r.payment} cur={currency} />
              </td>
              <td class="r">
                <Money v={r.interest} cur={currency} />
              </td>
              <td class="r">
                <Money v={r.principal} cur={currency} />
              </td>
              <td class="r">
                <Money v={r.balance} cur={currency} />
              </td>
            </tr>
          ))}
          {end < rows.length && <tr class="spacer" style={{ height: `${(rows.length - end) * rowHeight}px` }} />}
        </tbody>
        <tfoot>
          <tr>
            <td>Total</td>
            <td />
            <td class="r">
              <Money v={schedule.totalPaid} cur={currency} />
            </td>
            <td class="r">
              <Money v={schedule.totalInterest} cur={currency} />
            </td>
            <td class="r">
              <Money v={schedule.totalPaid - schedule.totalInterest} cur={currency} />
            </td>
            <td />
          </tr>
        </tfoot>
      </table>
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
