// A prepared data file for the budget and reports pages, on fixed dates from June 2024 to 10 March
// 2026, its figures worked out by hand in the journeys that use it. Every month from January 2025
// to February 2026: salary 4,000.00 on the 1st and rent 1,500.00 on the 3rd from Everyday, groceries
// 400.00 on the 10th and dining 100.00 on the 20th on the Card, paid off from Everyday (500.00, a
// transfer) on the 25th; March 2026 has the salary, the rent and the groceries. Besides: a cash
// withdrawal of 80.00 without a category (2025-10-12), a dining refund of 50.00 (2025-12-05), travel
// in euros (€300.00 on 2025-11-15, €100.00 on 2026-02-14; €1 = $1.10 from December 2024, $1.20
// from July 2025), a car loan of 5,000.00 that is never paid, and a brokerage account whose sales in
// 2025 give short-term and long-term gains, a sale of lots bought on two days, and a wash sale.

import { createAccount } from "../src/core/accounts";
import { ensureCategoryPath } from "../src/core/categories";
import type { Db } from "../src/core/db";
import { setFxRate } from "../src/core/fx";
import { saveTransaction } from "../src/core/transactions";
import type { InvAction } from "../src/investments/invTxns";
import { saveInvestmentTxn } from "../src/investments/investmentTxns";
import { ensureSecurity } from "../src/investments/securities";
import { periodMonths } from "../src/planning/reportPeriod";

export async function seedReportBooks(db: Db): Promise<void> {
  const everyday = await createAccount(db, { name: "Everyday", type: "checking", openingBalance: 300_000, openingDate: "2025-01-01" });
  const card = await createAccount(db, { name: "Card", type: "credit" });
  const euro = await createAccount(db, { name: "Euro account", type: "checking", currency: "EUR", openingBalance: 100_000, openingDate: "2025-01-01" });
  await createAccount(db, { name: "Car loan", type: "loan", openingBalance: -500_000, openingDate: "2025-01-01" });
  const brokerage = await createAccount(db, { name: "Brokerage", type: "investment", openingBalance: 1_000_000, openingDate: "2024-06-01" });
  await setFxRate(db, "EUR", "2024-12-01", 1.1);
  await setFxRate(db, "EUR", "2025-07-01", 1.2);

  const salary = await ensureCategoryPath(db, "Salary");
  const rent = await ensureCategoryPath(db, "Rent");
  const groceries = await ensureCategoryPath(db, "Food:Groceries");
  const dining = await ensureCategoryPath(db, "Food:Dining");
  const travel = await ensureCategoryPath(db, "Travel");
  const pay = (accountId: number, date: string, payee: string, amount: number, categoryId?: number) =>
    saveTransaction(db, { accountId, date, payee, splits: [{ amount, categoryId }] });

  for (const month of periodMonths("2025-01-01", "2026-02-28")) {
    await pay(everyday, `${month}-01`, "Employer", 400_000, salary);
    await pay(everyday, `${month}-03`, "Landlord", -150_000, rent);
    await pay(card, `${month}-10`, "Grocer", -40_000, groceries);
    await pay(card, `${month}-20`, "Bistro", -10_000, dining);
    await saveTransaction(db, { accountId: everyday, date: `${month}-25`, payee: "Card payment", splits: [{ transferAccountId: card, amount: -50_000 }] });
  }
  await pay(everyday, "2026-03-01", "Employer", 400_000, salary);
  await pay(everyday, "2026-03-03", "Landlord", -150_000, rent);
  await pay(card, "2026-03-10", "Grocer", -40_000, groceries);
  await pay(everyday, "2025-10-12", "Cash", -8_000);
  await pay(card, "2025-12-05", "Bistro", 5_000, dining);
  await pay(euro, "2025-11-15", "Hotel Lisboa", -30_000, travel);
  await pay(euro, "2026-02-14", "Rail", -10_000, travel);

  const vti = await ensureSecurity(db, { symbol: "VTI", name: "Total Market" });
  const acme = await ensureSecurity(db, { name: "Acme Fund" });
  const entries: [string, InvAction, number, number, number][] = [
    ["2024-06-03", "buy", vti, 10, 200_000],
    ["2025-02-03", "buy", vti, 10, 260_000],
    ["2025-03-03", "buy", vti, 3, 75_000],
    // The 2024 lot whole (long-term), 2 sh of the first 2025 lot at a loss of 20.00.
    ["2025-09-15", "sell", vti, 12, 300_000],
    // Within 30 days of that loss: half of it is disallowed.
    ["2025-10-01", "buy", vti, 1, 26_000],
    ["2025-11-20", "buy", acme, 5, 50_000],
    // 8 sh of the first 2025 lot and 2 of the second.
    ["2025-12-01", "sell", vti, 10, 280_000],
    ["2025-12-15", "sell", acme, 5, 45_000],
  ];
  for (const [date, action, securityId, qty, amount] of entries) await saveInvestmentTxn(db, { accountId: brokerage, date, action, securityId, qty, amount });
}

