// The cash-flow forecast: spending accounts projected day by day from today's balances through the
// transactions already entered for later dates and the occurrences of the schedules (the arriving
// side of scheduled transfers included), save the bills of loans that are paid off; a loan's bill
// ends with the payment that clears the loan. Unscheduled spending is not projected. Every
// conversion uses the rates of the first day, so the daily total always equals the sum of
// converted balances.

import { addDays, localToday } from "../core/dates";
import type { Db } from "../core/db";
import { loadFx } from "../core/fx";
import { sum } from "../core/money";
import { nextDueDate } from "./dueDates";
import { paidOffLoanBills } from "./loanBills";
import { comingLoanPayments } from "./loanPaymentSplit";
import type { SplitInput } from "../core/transactions";
import { listRecurring, recurringSplits, splitsAmount, type Recurring } from "./recurring";

export const forecastAccountTypes: readonly string[] = ["checking", "savings", "cash", "credit"];

/** The most occurrences of one schedule a forecast projects, overdue ones included. */
export const scheduleOccurrenceLimit = 2000;

export const forecastHorizons: readonly number[] = [30, 60, 90, 180, 365];

const maxForecastDays = 731;

export interface ForecastEvent {
  date: string;
  accountId: number;
  payee: string;
  /** Minor units of the account's currency, signed as seen from the account. */
  amount: number;
  kind: "entered" | "scheduled";
  overdue: boolean;
  recurringId: number | null;
  /** The account's running balance after this event. */
  balance: number;
}

export interface ForecastAccount {
  accountId: number;
  name: string;
  currency: string;
  start: number;
  end: number;
  low: number;
  lowDate: string;
  /** Never set for a credit account. */
  firstNegative: string | null;
}

export interface Forecast {
  from: string;
  to: string;
  base: string;
  events: ForecastEvent[];
  /** Base-currency total of the covered accounts at the end of each day. */
  daily: { date: string; total: number }[];
  totalStart: number;
  totalEnd: number;
  totalLow: number;
  totalLowDate: string;
  accounts: ForecastAccount[];
}

export interface ForecastOptions {
  asOf?: string;
  days?: number;
  /** Exactly these accounts, whatever their type or state; absent: the open spending accounts. */
  accountIds?: readonly number[];
}

interface AccountInfo {
  id: number;
  name: string;
  type: string;
  currency: string;
  closed: number;
  balance: number;
}

interface Leg {
  accountId: number;
  amount: number;
}

/**
 * The money movements of one occurrence of `amount` with these `transfers`: the schedule's own
 * account, then each account a transfer of it arrives in, with the amount given for that side or
 * the converted one.
 */
function occurrenceLegs(
  rec: Recurring,
  amount: number,
  transfers: readonly SplitInput[],
  converted: (amount: number, from: number, to: number) => number,
): Leg[] {
  const legs: Leg[] = [{ accountId: rec.account_id, amount }];
  for (const s of transfers) {
    const to = s.transferAccountId;
    if (to == null || to === rec.account_id) continue;
    legs.push({ accountId: to, amount: s.transferAmount ?? (0 - converted(s.amount, rec.account_id, to)) });
  }
  return legs;
}

/**
 * The legs of each coming occurrence of a schedule, by its date; null once it has no more. A
 * loan's bill is re-divided for each as entering it would be, and ends with the payment that
 * clears the loan; any other schedule repeats as it stands.
 */
async function occurrences(
  db: Db,
  rec: Recurring,
  converted: (amount: number, from: number, to: number) => number,
): Promise<(date: string) => Leg[] | null> {
  const splits = recurringSplits(rec);
  const payments = splits ? await comingLoanPayments(db, splits, rec.account_id) : null;
  if (payments) {
    return (date) => {
      const payment = payments(date);
      return payment && occurrenceLegs(rec, splitsAmount(payment), payment, converted);
    };
  }
  const transfers = splits ?? (rec.transfer_account_id != null ? [{ transferAccountId: rec.transfer_account_id, amount: rec.amount }] : []);
  const legs = occurrenceLegs(rec, rec.amount, transfers, converted);
  return () => legs;
}

export async function projectCashFlow(db: Db, options: ForecastOptions = {}): Promise<Forecast> {
  const from = options.asOf ?? localToday();
  const days = Math.min(maxForecastDays, Math.max(1, Math.trunc(options.days ?? 90) || 1));
  const to = addDays(from, days);
  const fx = await loadFx(db);
  const all = await db.query<AccountInfo>("SELECT id, name, type, currency, closed, balance_cached AS balance FROM accounts ORDER BY name");
  const chosen = options.accountIds ? new Set(options.accountIds) : null;
  const covered = all.filter((a) => (chosen ? chosen.has(a.id) : !a.closed && forecastAccountTypes.includes(a.type)));
  const byId = new Map(all.map((a) => [a.id, a]));
  const coveredIds = new Set(covered.map((a) => a.id));

  const events: ForecastEvent[] = [];
  const start = new Map<number, number>();
  for (const account of covered) {
    const later = await db.query<{ date: string; amount: number; payee: string | null }>(
      "SELECT t.date, t.amount, p.name AS payee FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.account_id = ? AND t.date > ? ORDER BY t.date, t.id",
      [account.id, from],
    );
    start.set(account.id, account.balance - sum(later.map((t) => t.amount)));
    for (const t of later) {
      if (t.date > to) break;
      events.push({ date: t.date, accountId: account.id, payee: t.payee ?? "", amount: t.amount, kind: "entered", overdue: false, recurringId: null, balance: 0 });
    }
  }

  // A missing account counts as the base currency.
  const currencyOf = (id: number) => byId.get(id)?.currency ?? fx.base;
  const converted = (amount: number, a: number, b: number) => fx.convert(amount, currencyOf(a), currencyOf(b), from);
  const paidOff = await paidOffLoanBills(db);
  for (const rec of await listRecurring(db)) {
    if (paidOff.has(rec.id)) continue;
    const legsOn = await occurrences(db, rec, converted);
    let date = rec.next_date;
    for (let taken = 0; date <= to && taken < scheduleOccurrenceLimit; taken++) {
      // The accounts are the same in every occurrence: none covered means nothing to project.
      const legs = legsOn(date)?.filter((leg) => coveredIds.has(leg.accountId));
      if (!legs?.length) break;
      const overdue = date < from;
      for (const leg of legs) {
        events.push({
          date: overdue ? from : date,
          accountId: leg.accountId,
          payee: rec.payee,
          amount: leg.amount,
          kind: "scheduled",
          overdue,
          recurringId: rec.id,
          balance: 0,
        });
      }
      date = nextDueDate(date, rec.freq, rec.every, rec.day);
    }
  }
  // Money in before money out on one day; the sort is stable, so entered transactions stay first.
  events.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : b.amount - a.amount || a.payee.localeCompare(b.payee)));

  const accounts = new Map<number, ForecastAccount>(
    covered.map((a) => {
      const s = start.get(a.id) as number;
      const firstNegative = s < 0 && a.type !== "credit" ? from : null;
      return [a.id, { accountId: a.id, name: a.name, currency: a.currency, start: s, end: s, low: s, lowDate: from, firstNegative }];
    }),
  );
  for (const e of events) {
    const account = accounts.get(e.accountId) as ForecastAccount;
    account.end += e.amount;
    e.balance = account.end;
    if (e.balance < account.low) {
      account.low = e.balance;
      account.lowDate = e.date;
    }
    if (e.balance < 0 && account.firstNegative === null && byId.get(e.accountId)?.type !== "credit") account.firstNegative = e.date;
  }

  const inBase = (accountId: number, balance: number) => fx.toBase(balance, currencyOf(accountId), from);
  let total = sum(covered.map((a) => inBase(a.id, start.get(a.id) as number)));
  const totalStart = total;
  let totalLow = total;
  let totalLowDate = from;
  const daily: Forecast["daily"] = [];
  const running = new Map(start);
  let next = 0;
  for (let day = from; day <= to; day = addDays(day, 1)) {
    for (; next < events.length && events[next].date === day; next++) {
      const e = events[next];
      const before = running.get(e.accountId) as number;
      running.set(e.accountId, e.balance);
      total += inBase(e.accountId, e.balance) - inBase(e.accountId, before);
    }
    daily.push({ date: day, total });
    if (total < totalLow) {
      totalLow = total;
      totalLowDate = day;
    }
  }

  return {
    from,
    to,
    base: fx.base,
    events,
    daily,
    totalStart,
    totalEnd: total,
    totalLow,
    totalLowDate,
    accounts: [...accounts.values()],
  };
}
