// What the loan page makes of a schedule besides its rows: the yearly summary, the CSV export and
// the register's standing against the schedule.

import { formatMoney } from "../../../core/money";
import type { ScheduleRow } from "../../amortize";
import { csvAmount, toCsv } from "../../../core/csv";

export interface YearRow {
  year: string;
  payments: number;
  interest: number;
  principal: number;
  /** After the year's last payment. */
  balance: number;
}

/** One row per calendar year of the payment dates, in ascending order. */
export function scheduleByYear(rows: readonly ScheduleRow[]): YearRow[] {
  const years: YearRow[] = [];
  for (const row of rows) {
    const year = row.date.slice(0, 4);
    let last = years[years.length - 1];
    if (last?.year !== year) {
      last = { year, payments: 0, interest: 0, principal: 0, balance: 0 };
      years.push(last);
    }
    last.payments += 1;
    last.interest += row.interest;
    last.principal += row.principal;
    last.balance = row.balance;
  }
  return years;
}

export function amortizationCsv(rows: readonly ScheduleRow[], currency: string): string {
  return toCsv(
    ["Payment", "Date", "Payment amount", "Interest", "Principal", "Balance"],
    rows.map((r) => [r.n, r.date, ...[r.payment, r.interest, r.principal, r.balance].map((v) => csvAmount(v, currency))]),
  );
}

/** The name offered for the export; the account's name, or "loan" in the calculator. */
export function amortizationFileName(accountName: string | undefined): string {
  return `${accountName ?? "loan"}-amortization.csv`;
}

/** "on schedule", "ahead by $12.00" or "behind by $12.00". */
export function scheduleStanding(owed: number, scheduled: number, currency: string): string {
  if (owed === scheduled) return "on schedule";
  return owed < scheduled ? `ahead by ${formatMoney(scheduled - owed, currency)}` : `behind by ${formatMoney(owed - scheduled, currency)}`;
}
