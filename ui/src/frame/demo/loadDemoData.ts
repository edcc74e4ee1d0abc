// Two years of made-up but consistent personal finances, written through the model functions just
// as a user could have entered them. Everything random comes from one seeded generator and every
// step runs in a fixed order, so the same `today` always gives the same rows and ids.

import { createAccount } from "../../core/accounts";
import { ensureCategoryPath } from "../../core/categories";
import { addDays, addMonths, isDateText, localToday } from "../../core/dates";
import type { Db } from "../../core/db";
import { setFxRate } from "../../core/fx";
import { roundHalfUp } from "../../core/money";
import { type DemoBook, demoMonths, spending, writeDemoTxn } from "./demoBook";
import { type DemoAccountName, type DemoCategory, demoAccounts, demoCategories } from "./demoBooks";
import { writeDemoInvesting, writeDemoPrices } from "./demoInvesting";
import { type DemoLedger, writeDemoMonth } from "./demoMonth";
import { writeDemoPlans } from "./demoPlans";
import { seededRandom } from "./seededRandom";

const demoSeed = 42;

/**
 * Fills the open file in one transaction of `db` (joining the caller's when one is open); any failure
 * rolls the whole load back. `today` is a real date written "YYYY-MM-DD".
 */
export function loadDemoData(db: Db, today: string = localToday()): Promise<void> {
  // A text that is no date would never be reached by the month loops.
  if (!isDateText(today)) return Promise.reject(new Error(`Not a date (YYYY-MM-DD): ${today}`));
  return db.tx(async (t) => {
    const accounts = new Map<DemoAccountName, number>();
    const categories = new Map<DemoCategory, number>();
    const book: DemoBook = {
      db: t,
      today,
      start: addMonths(`${today.slice(0, 7)}-01`, -24),
      draw: seededRandom(demoSeed),
      account: (name) => accounts.get(name) as number,
      category: (path) => categories.get(path) as number,
    };

    for (const { name, type, currency, opening } of demoAccounts) {
      accounts.set(name, await createAccount(t, { name, type, currency, openingBalance: opening, openingDate: book.start }));
    }
    for (const [k, month] of demoMonths(book).entries()) {
      await setFxRate(t, "EUR", month, roundHalfUp((1.06 + 0.04 * Math.sin(k / 4)) * 10000) / 10000);
    }
    for (const path of demoCategories) categories.set(path, await ensureCategoryPath(t, path));

    const ledger: DemoLedger = { mortgage: 31200000, card: 0, check: 1040 };
    for (const month of demoMonths(book)) await writeDemoMonth(book, month, ledger);

    let payday = addDays(book.start, 4);
    for (; payday <= today; payday = addDays(payday, 14)) {
      await writeDemoTxn(book, spending(book, book.account("Chase Checking"), payday, "Acme Corp Payroll", "Income:Salary", 295040));
    }

    await writeDemoInvesting(book, await writeDemoPrices(book));

    const settled = addDays(today, -40);
    await t.run("UPDATE transactions SET status = 'R' WHERE date <= ?", [settled]);
    await t.run("UPDATE transactions SET status = 'c' WHERE date > ? AND date <= ? AND status = ''", [settled, addDays(today, -5)]);

    await writeDemoPlans(book, ledger.mortgage, payday);
  });
}
