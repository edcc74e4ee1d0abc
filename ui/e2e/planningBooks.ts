// A prepared data file for the planning pages, dated around a given day: spending accounts in two
// currencies with an exchange rate, a future-dated payment, bills and deposits (one overdue, one a
// transfer to the credit card), a history that suggests a schedule, two loans with terms (a
// mortgage and a 30-year weekly loan whose name holds a "/"), and a van loan paid off in its
// register whose bill, due in three days, is therefore neither due nor forecast.

import { createAccount } from "../src/core/accounts";
import { ensureCategoryPath } from "../src/core/categories";
import { addDays, addMonths } from "../src/core/dates";
import type { Db } from "../src/core/db";
import { setFxRate } from "../src/core/fx";
import { saveTransaction } from "../src/core/transactions";
import { billFromLoan } from "../src/planning/billFromLoan";
import { saveLoanTerms } from "../src/planning/loanTerms";
import { saveRecurring } from "../src/planning/recurring";

export async function seedPlanningBooks(db: Db, today: string): Promise<void> {
  const start = addDays(today, -120);
  const account = (name: string, type: "checking" | "savings" | "credit" | "loan", opening: number, currency = "USD") =>
    createAccount(db, { name, type, currency, openingBalance: opening, openingDate: start });
  const checking = await account("Checking", "checking", 100_000);
  await account("Savings", "savings", 500_000);
  const visa = await account("Visa", "credit", -20_000);
  const tokyo = await account("Tokyo", "checking", 109_000, "JPY");
  const mortgage = await account("Home Mortgage", "loan", -20_000_000);
  const boat = await account("Car/Boat loan", "loan", -3_000_000);
  await setFxRate(db, "JPY", start, 0.0067);

  for (const days of [-85, -55, -25]) {
    await saveTransaction(db, { accountId: tokyo, date: addDays(today, days), payee: "Tokyo Gas", splits: [{ amount: -3000 }] });
  }
  await saveTransaction(db, { accountId: checking, date: addDays(today, 2), payee: "Dentist", splits: [{ amount: -10_000 }] });

  const bill = (account_id: number, payee: string, amount: number, freq: "monthly" | "biweekly", next_date: string, transfer_account_id: number | null = null) =>
    saveRecurring(db, { account_id, payee, category_id: null, transfer_account_id, amount, memo: null, freq, next_date });
  await bill(checking, "Rent", -150_000, "monthly", addDays(today, 5));
  await bill(checking, "Paycheck", 120_000, "biweekly", addDays(today, 10));
  await bill(checking, "Visa payment", -30_000, "monthly", addDays(today, 15), visa);
  await bill(tokyo, "Tokyo phone", -5000, "monthly", addDays(today, -9));

  await saveLoanTerms(db, mortgage, { principal: 20_000_000, rate: 6.5, periods: 360, perYear: 12, firstPayment: addMonths(start, 1) });
  await saveLoanTerms(db, boat, { principal: 3_000_000, rate: 7, periods: 1560, perYear: 52, firstPayment: addDays(start, 7) });

  const van = await account("Van Loan", "loan", -300_000);
  await saveLoanTerms(db, van, { principal: 300_000, rate: 6, periods: 36, perYear: 12, firstPayment: addDays(today, 3) });
  await saveRecurring(db, await billFromLoan(db, van, checking, await ensureCategoryPath(db, "Van Loan Interest", false), { asOf: today }));
  await saveTransaction(db, { accountId: van, date: addDays(today, -5), payee: "Dealer trade-in", splits: [{ amount: 300_000 }] });
}

