// The demonstration's plans: scheduled bills and pay, the mortgage's loan terms, and budgets taken
// from the spending of the last three months.

import { addMonths } from "../../core/dates";
import { saveLoanTerms } from "../../planning/loanTerms";
import { type RecurringInput, saveRecurring } from "../../planning/recurring";
import { setBudget } from "../../planning/budgets";
import type { BillFreq } from "../../planning/dueDates";
import { suggestBudgets } from "../../planning/suggestBudgets";
import { type DemoBook, dayOf } from "./demoBook";
import type { DemoCategory } from "./demoBooks";
import { mortgageInterest, mortgagePayment, mortgageSplits } from "./demoMonth";

const unnamed = { category_id: null, transfer_account_id: null, memo: null };
const mortgageTerms = { principal: 31200000, rate: 4.25, perYear: 12, payment: 173500 };

/**
 * Writes the schedules, the loan terms and the budgets. `owed` is what the mortgage still owes after
 * the last payment; `payday` the first payday after today.
 */
export async function writeDemoPlans(book: DemoBook, owed: number, payday: string): Promise<void> {
  const { db, today } = book;
  const checking = book.account("Chase Checking");
  const thisMonth = `${today.slice(0, 7)}-01`;
  const nextDay = (n: number) => (dayOf(thisMonth, n) > today ? dayOf(thisMonth, n) : addMonths(dayOf(thisMonth, n), 1));
  const bill = (accountId: number, payee: string, path: DemoCategory, amount: number, freq: BillFreq, next: string): RecurringInput => ({
    ...unnamed,
    account_id: accountId,
    payee,
    category_id: book.category(path),
    amount,
    freq,
    next_date: next,
  });

  const mortgage: RecurringInput = {
    ...unnamed,
    account_id: checking,
    payee: "Wells Fargo Home Mortgage",
    amount: -mortgagePayment,
    freq: "monthly",
    next_date: nextDay(1),
    splits: mortgageSplits(book, mortgageInterest(owed)),
  };
  for (const schedule of [
    mortgage,
    bill(checking, "Verizon Fios", "Utilities:Internet", -7999, "monthly", nextDay(18)),
    bill(checking, "T-Mobile", "Utilities:Phone", -8500, "monthly", nextDay(22)),
    bill(book.account("Amex Blue Cash"), "Netflix", "Entertainment:Streaming", -1549, "monthly", nextDay(7)),
    bill(checking, "Acme Corp Payroll", "Income:Salary", 295040, "biweekly", payday),
  ]) {
    await saveRecurring(db, schedule);
  }

  await saveLoanTerms(db, book.account("Home Mortgage"), { ...mortgageTerms, firstPayment: book.start });

  for (const suggestion of await suggestBudgets(db, today, 3, 1000)) await setBudget(db, suggestion.categoryId, suggestion.amount);
}
