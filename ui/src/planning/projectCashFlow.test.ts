import { describe, expect, it } from "vitest";
import { setFxRate } from "../core/fx";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { projectCashFlow } from "./projectCashFlow";
import { saveRecurring, type RecurringInput } from "./recurring";
import { addAccount, openBooks } from "./testBooks";

const asOf = "2026-03-10";

const schedule = (account_id: number, payee: string, amount: number, next_date: string, more: Partial<RecurringInput> = {}): RecurringInput => ({
  account_id,
  payee,
  category_id: null,
  transfer_account_id: null,
  amount,
  memo: null,
  freq: "monthly",
  next_date,
  ...more,
});

describe.each(driverFactories)("the cash-flow forecast on the $name road", ({ open }) => {
  it("finds each account's low and first day below zero, and the lowest total", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 50_000);
    const savings = await addAccount(db, "Savings", "savings", -1_000);
    const card = await addAccount(db, "Card", "credit", -20_000);
    await addAccount(db, "Closed", "checking", 70_000).then((id) => db.run("UPDATE accounts SET closed = 1 WHERE id = ?", [id]));
    await addAccount(db, "House", "asset", 9_000_000);
    await saveRecurring(db, schedule(checking, "Paycheck", 100_000, "2026-03-20", { freq: "biweekly" }));
    await saveRecurring(db, schedule(checking, "Rent", -120_000, "2026-03-20"));
    await saveRecurring(db, schedule(checking, "Car insurance", -80_000, "2026-03-25", { freq: "yearly" }));
    await saveRecurring(db, schedule(card, "Streaming", -5_000, "2026-04-01"));

    const f = await projectCashFlow(db, { asOf });
    expect([f.from, f.to, f.base, f.daily.length]).toEqual([asOf, "2026-06-08", "USD", 91]);
    // The paycheck comes before the rent on the same day, so checking dips only with the insurance.
    expect(f.events.slice(0, 4).map((e) => [e.date, e.payee, e.amount, e.balance])).toEqual([
      ["2026-03-20", "Paycheck", 100_000, 150_000],
      ["2026-03-20", "Rent", -120_000, 30_000],
      ["2026-03-25", "Car insurance", -80_000, -50_000],
      ["2026-04-01", "Streaming", -5_000, -25_000],
    ]);
    expect(f.accounts).toEqual([
      { accountId: card, name: "Card", currency: "USD", start: -20_000, end: -35_000, low: -35_000, lowDate: "2026-06-01", firstNegative: null },
      { accountId: checking, name: "Checking", currency: "USD", start: 50_000, end: 210_000, low: -50_000, lowDate: "2026-03-25", firstNegative: "2026-03-25" },
      { accountId: savings, name: "Savings", currency: "USD", start: -1_000, end: -1_000, low: -1_000, lowDate: asOf, firstNegative: asOf },
    ]);
    expect([f.totalStart, f.totalEnd, f.totalLow, f.totalLowDate]).toEqual([29_000, 174_000, -76_000, "2026-04-01"]);
    expect(f.daily.find((d) => d.date === "2026-04-02")?.total).toBe(-76_000);
  });

  it("takes future entered transactions out of today's balance and projects those within the horizon", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 100_000);
    for (const [date, amount, payee] of [[asOf, -1_000, "Today"], ["2026-03-11", -2_000, ""], ["2026-07-01", -5_000, "Later"]] as const) {
      await saveTransaction(db, { accountId: checking, date, payee, splits: [{ amount }] });
    }
    const f = await projectCashFlow(db, { asOf });
    expect(f.accounts[0]).toMatchObject({ start: 99_000, end: 97_000 });
    expect(f.events).toEqual([
      { date: "2026-03-11", accountId: checking, payee: "", amount: -2_000, kind: "entered", overdue: false, recurringId: null, balance: 97_000 },
    ]);
    expect([f.totalStart, f.totalLow, f.totalLowDate]).toEqual([99_000, 97_000, "2026-03-11"]);
  });

  it("puts every overdue occurrence on today before the future ones", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 100_000);
    const id = await saveRecurring(db, schedule(checking, "Phone", -3_000, "2025-12-30"));
    const f = await projectCashFlow(db, { asOf, days: 90 });
    expect(f.events.map((e) => [e.date, e.overdue, e.recurringId, e.kind])).toEqual([
      [asOf, true, id, "scheduled"],
      [asOf, true, id, "scheduled"],
      [asOf, true, id, "scheduled"],
      ["2026-03-30", false, id, "scheduled"],
      ["2026-04-30", false, id, "scheduled"],
      ["2026-05-30", false, id, "scheduled"],
    ]);
    expect(f.totalLow).toBe(100_000 - 6 * 3_000);
  });

  it("puts both sides of a scheduled transfer, converted, and only the chosen account's when one is chosen", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 100_000);
    const card = await addAccount(db, "Euro card", "credit", -40_000, "2026-01-01", "EUR");
    await setFxRate(db, "EUR", "2026-01-01", 1.25);
    const id = await saveRecurring(db, schedule(checking, "Card payment", -10_000, "2026-03-20", { transfer_account_id: card }));
    const both = await projectCashFlow(db, { asOf, days: 30 });
    expect(both.events.map((e) => [e.accountId, e.amount, e.balance])).toEqual([
      [card, 8_000, -32_000],
      [checking, -10_000, 90_000],
    ]);
    expect([both.totalStart, both.totalEnd]).toEqual([50_000, 50_000]);
    const cardOnly = await projectCashFlow(db, { asOf, days: 30, accountIds: [card] });
    expect(cardOnly.events).toEqual([
      { date: "2026-03-20", accountId: card, payee: "Card payment", amount: 8_000, kind: "scheduled", overdue: false, recurringId: id, balance: -32_000 },
    ]);
    expect([cardOnly.totalStart, cardOnly.totalEnd]).toEqual([-50_000, -40_000]);
  });

  it("covers nothing without spending accounts, and holds the horizon between 1 and 731 days", async () => {
    const db = await openBooks(open);
    await addAccount(db, "Brokerage", "investment", 100_000);
    const f = await projectCashFlow(db, { asOf, days: 0 });
    expect(f).toMatchObject({ to: "2026-03-11", events: [], accounts: [], totalStart: 0, totalEnd: 0, totalLow: 0, totalLowDate: asOf });
    expect(f.daily).toEqual([{ date: asOf, total: 0 }, { date: "2026-03-11", total: 0 }]);
    expect((await projectCashFlow(db, { asOf, days: 1000 })).to).toBe("2028-03-10");
  });
});
