import { describe, expect, it } from "vitest";
import { ensureCategoryPath } from "../core/categories";
import { addDays } from "../core/dates";
import type { Db } from "../core/db";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction, type SplitInput } from "../core/transactions";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import type { LoanTerms } from "./amortize";
import { billFromLoan } from "./billFromLoan";
import { dueBills } from "./dueBills";
import { enterRecurring } from "./enterRecurring";
import { loanPaymentSplit } from "./loanPaymentSplit";
import { loanStatus } from "./loanStatus";
import { loadLoanTerms, removeLoanTerms, saveLoanTerms } from "./loanTerms";
import { projectCashFlow } from "./projectCashFlow";
import { listRecurring, saveRecurring } from "./recurring";
import { addAccount, balanceOf, openBooks } from "./testBooks";

const mortgage: LoanTerms = { principal: 10_000_000, rate: 6, periods: 360, perYear: 12, firstPayment: "2026-01-31" };

interface Books {
  db: Db;
  checking: number;
  loan: number;
  interest: number;
  escrow: number;
}

/** A mortgage of 100,000.00 owed from 2026-01-01 with its terms, a checking account to pay it from. */
async function mortgageBooks(open: () => Promise<import("../core/dbDriver").DbDriver>, owed = 10_000_000, terms = mortgage): Promise<Books> {
  const db = await openBooks(open);
  const checking = await addAccount(db, "Checking", "checking", 100_000_000);
  const loan = await addAccount(db, "Home Mortgage", "loan", -owed);
  await saveLoanTerms(db, loan, terms);
  return {
    db,
    checking,
    loan,
    interest: await ensureCategoryPath(db, "Mortgage:Interest"),
    escrow: await ensureCategoryPath(db, "Housing:Escrow"),
  };
}

const pay = (b: Books, date: string, principal: number, interest: number) =>
  saveTransaction(b.db, {
    accountId: b.checking,
    date,
    payee: "Home Mortgage",
    splits: [
      { transferAccountId: b.loan, amount: -principal },
      { categoryId: b.interest, amount: -interest },
    ],
  });

describe.each(driverFactories)("loan terms on the $name road", ({ open }) => {
  it("saves checked terms on loan accounts only, with the schedule's own number of payments, as an undo step", async () => {
    const db = await openBooks(open);
    await installUndo(db);
    const checking = await addAccount(db, "Checking", "checking");
    const lent = await addAccount(db, "Loan to Sam", "asset");
    await expect(saveLoanTerms(db, checking, mortgage)).rejects.toThrow("Loan terms can be saved on loan, liability or asset (money lent) accounts");
    await expect(saveLoanTerms(db, 99, mortgage)).rejects.toThrow("No such account");
    await expect(saveLoanTerms(db, lent, { ...mortgage, rate: -1 })).rejects.toThrow("Enter an annual interest rate between 0 and 100%");
    expect(await loadLoanTerms(db, lent)).toBeNull();
    await saveLoanTerms(db, lent, { principal: 10_000_000, rate: 6, perYear: 52, firstPayment: "2026-01-05", payment: 11600, currency: "EUR" });
    expect(await loadLoanTerms(db, lent)).toEqual({
      accountId: lent,
      principal: 10_000_000,
      rate: 6,
      periods: 4544,
      perYear: 52,
      firstPayment: "2026-01-05",
      payment: 11600,
      currency: "USD",
      ioPeriods: 0,
    });
    await saveLoanTerms(db, lent, { ...mortgage, periods: 12, ioPeriods: 2 });
    expect(await loadLoanTerms(db, lent)).toMatchObject({ periods: 12, payment: null, ioPeriods: 2 });
    await removeLoanTerms(db, lent);
    expect(await loadLoanTerms(db, lent)).toBeNull();
    expect(await undoLast(db)).toBe("Remove loan terms");
    expect(await undoLast(db)).toBe("Save loan terms");
    expect(await loadLoanTerms(db, lent)).toMatchObject({ periods: 4544 });
  });

  it("measures the register against the schedule and projects the payoff from what is owed", async () => {
    const b = await mortgageBooks(open);
    expect(await loanStatus(b.db, b.checking, "2026-02-01")).toBeNull();
    await pay(b, "2026-01-31", 9955, 50000);
    const onSchedule = await loanStatus(b.db, b.loan, "2026-02-01");
    expect(onSchedule).toMatchObject({ owed: 9_990_045, scheduled: 9_990_045, remaining: 359 });
    expect(onSchedule?.next).toMatchObject({ n: 2, date: "2026-02-28" });
    expect(onSchedule?.projected).toEqual({ payoffDate: "2055-12-31", periods: 359, totalInterest: 11_583_845 - 50_000 });

    await pay(b, "2026-01-31", 100_000, 0);
    const ahead = await loanStatus(b.db, b.loan, "2026-02-01");
    expect(ahead).toMatchObject({ owed: 9_890_045, scheduled: 9_990_045 });
    expect(ahead?.projected).toEqual({ payoffDate: "2055-03-31", periods: 350, totalInterest: 11_047_665 });
  });
});

describe.each(driverFactories)("loan payments on the $name road", ({ open }) => {
  it("re-divides a payment from the loan's balance, keeping its total and the splits beside it", async () => {
    const b = await mortgageBooks(open, 9_990_045);
    const splits: SplitInput[] = [
      { transferAccountId: b.loan, amount: -9955, memo: "Principal" },
      { categoryId: b.interest, amount: -50000, memo: "Interest" },
      { categoryId: b.escrow, amount: -25000, memo: "Escrow" },
    ];
    expect(await loanPaymentSplit(b.db, splits, "2026-02-28")).toEqual([
      { transferAccountId: b.loan, amount: -10005, memo: "Principal" },
      { categoryId: b.interest, amount: -49950, memo: "Interest" },
      { categoryId: b.escrow, amount: -25000, memo: "Escrow" },
    ]);
    // With one category split, that one is the interest whatever its name.
    const fees = await ensureCategoryPath(b.db, "Bank charges");
    expect((await loanPaymentSplit(b.db, [splits[0], { categoryId: fees, amount: -50000 }]))?.map((s) => s.amount)).toEqual([-10005, -49950]);
  });

  it.each([
    ["two transfers", (b: Books, other: number) => [{ transferAccountId: b.loan, amount: -100 }, { transferAccountId: other, amount: -100 }]],
    ["a transfer to an account without terms", (b: Books, other: number) => [{ transferAccountId: other, amount: -100 }, { categoryId: b.interest, amount: -100 }]],
    ["two categories that do not name interest", (b: Books) => [{ transferAccountId: b.loan, amount: -100 }, { categoryId: b.escrow, amount: -100 }, { categoryId: b.escrow - 1, amount: -100 }]],
    ["two categories that both name interest", (b: Books) => [{ transferAccountId: b.loan, amount: -100 }, { categoryId: b.interest, amount: -100 }, { categoryId: b.interest, amount: -100 }]],
  ])("does not re-divide %s", async (_, splits) => {
    const b = await mortgageBooks(open);
    const other = await addAccount(b.db, "Car loan", "loan", -100_000);
    expect(await loanPaymentSplit(b.db, splits(b, other), "2026-02-28")).toBeNull();
  });

  it("pays only interest during the interest-only payments, then the full payment, and clears the loan on the last date", async () => {
    const io = await mortgageBooks(open, 1_200_000, { principal: 1_200_000, rate: 12, periods: 12, perYear: 12, firstPayment: "2026-03-15", ioPeriods: 2 });
    const splits = [{ transferAccountId: io.loan, amount: -5000 }, { categoryId: io.interest, amount: -12000 }];
    expect((await loanPaymentSplit(io.db, splits, "2026-04-15"))?.map((s) => s.amount)).toEqual([0, -12000]);
    expect((await loanPaymentSplit(io.db, splits, "2026-05-15"))?.map((s) => s.amount)).toEqual([-114_698, -12000]);
    // Behind the schedule on its last date: the last payment is everything that is still owed.
    expect((await loanPaymentSplit(io.db, splits, "2027-02-15"))?.map((s) => s.amount)).toEqual([-1_200_000, -12000]);
    expect((await loanPaymentSplit(io.db, splits, "2027-02-14"))?.map((s) => s.amount)).toEqual([-114_698, -12000]);
  });

  it("makes a bill of the next payment that keeps to the first payment's day", async () => {
    const b = await mortgageBooks(open);
    const bill = await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2026-02-01", escrow: { categoryId: b.escrow, amount: 25000 } });
    expect(bill).toEqual({
      account_id: b.checking,
      payee: "Home Mortgage",
      category_id: null,
      transfer_account_id: null,
      memo: null,
      freq: "monthly",
      next_date: "2026-02-28",
      amount: -84955,
      splits: [
        { transferAccountId: b.loan, amount: -9955, memo: "Principal" },
        { categoryId: b.interest, amount: -50000, memo: "Interest" },
        { categoryId: b.escrow, amount: -25000, memo: "Escrow" },
      ],
      day: 31,
    });
    const id = await saveRecurring(b.db, bill);
    await enterRecurring(b.db, id);
    expect(await b.db.get("SELECT next_date, day, amount FROM recurring WHERE id = ?", [id])).toEqual({ next_date: "2026-03-31", day: 31, amount: -84955 });

    const ended = await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2060-01-01" });
    expect(ended.next_date).toBe("2055-12-31");
    await expect(billFromLoan(b.db, b.checking, b.checking, b.interest)).rejects.toThrow("Save the loan terms first");
    const euros = await addAccount(b.db, "Euro account", "checking", 0, "2026-01-01", "EUR");
    await expect(billFromLoan(b.db, b.loan, euros, b.interest)).rejects.toThrow("Pay the loan from an account in USD, the loan's currency");
    await saveLoanTerms(b.db, b.loan, { ...mortgage, perYear: 2, periods: 60 });
    await expect(billFromLoan(b.db, b.loan, b.checking, b.interest)).rejects.toThrow("Twice-yearly loan payments cannot be scheduled as a bill");
  });

  it("clears the loan exactly with its 360 entered payments, and the last one ends the bill", async () => {
    const b = await mortgageBooks(open);
    const id = await saveRecurring(b.db, await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2026-01-01" }));
    for (let n = 0; n < 360; n++) await enterRecurring(b.db, id);
    expect(await balanceOf(b.db, b.loan)).toBe(0);
    expect(await b.db.get("SELECT SUM(amount) AS interest FROM all_splits WHERE category_id = ?", [b.interest])).toEqual({ interest: -11_583_845 });
    expect(
      await b.db.query("SELECT t.date, t.amount FROM transactions t WHERE t.account_id = ? ORDER BY t.date DESC LIMIT 2", [b.checking]),
    ).toEqual([
      { date: "2055-12-31", amount: -60000 },
      { date: "2055-11-30", amount: -59955 },
    ]);
    await expect(enterRecurring(b.db, id)).rejects.toThrow("This schedule no longer exists");
    expect(await listRecurring(b.db)).toEqual([]);
    expect(await b.db.get("SELECT COUNT(*) AS n FROM transactions WHERE account_id = ?", [b.loan])).toEqual({ n: 361 });
  });

  // 1,000.00 at 12 % over three monthly payments from 2026-01-31: 340.02, 340.02 and 340.03.
  const short: LoanTerms = { principal: 100_000, rate: 12, periods: 3, perYear: 12, firstPayment: "2026-01-31" };
  const toLoan = (b: Books, date: string, amount: number) =>
    saveTransaction(b.db, { accountId: b.checking, date, payee: "Payoff", splits: [{ transferAccountId: b.loan, amount: -amount }] });

  it.each([
    [
      "by its bill's three payments",
      async (b: Books, id: number) => {
        for (let n = 0; n < 3; n++) await enterRecurring(b.db, id);
      },
      [-34002, -34002, -34003],
      false,
    ],
    [
      "ahead of its schedule: the last payment is what is left",
      async (b: Books, id: number) => {
        await enterRecurring(b.db, id);
        await toLoan(b, "2026-02-15", 10_000);
        await enterRecurring(b.db, id);
        await enterRecurring(b.db, id);
      },
      [-34002, -10_000, -34002, -23802],
      false,
    ],
    [
      "in its register, not through its bill",
      async (b: Books, id: number) => {
        await enterRecurring(b.db, id);
        await toLoan(b, "2026-02-15", 66_998);
        await expect(enterRecurring(b.db, id)).rejects.toThrow("The loan is paid off");
      },
      [-34002, -66_998],
      true,
    ],
  ])("ends the bill of a loan paid off %s", async (_, payOff, payments, kept) => {
    const b = await mortgageBooks(open, 100_000, short);
    await installUndo(b.db);
    const id = await saveRecurring(b.db, await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2026-01-01" }));
    await payOff(b, id);
    expect(await balanceOf(b.db, b.loan)).toBe(0);
    expect((await loanStatus(b.db, b.loan, "2026-04-01"))?.owed).toBe(0);
    const paid = await b.db.query<{ amount: number }>("SELECT amount FROM transactions WHERE account_id = ? AND date > '2026-01-01' ORDER BY date, id", [
      b.checking,
    ]);
    expect(paid.map((t) => t.amount)).toEqual(payments);
    expect((await listRecurring(b.db)).map((r) => r.id)).toEqual(kept ? [id] : []);
    expect(await dueBills(b.db, "2026-04-30")).toEqual([]);
    expect((await projectCashFlow(b.db, { asOf: "2026-04-01" })).events).toEqual([]);
    if (kept) return;
    // Undone, the last payment and the bill come back together.
    await undoLast(b.db);
    expect(await listRecurring(b.db)).toMatchObject([{ id, next_date: "2026-03-31" }]);
    expect(await balanceOf(b.db, b.loan)).toBeLessThan(0);
  });
});

describe.each(driverFactories)("a loan's bill in the forecast on the $name road", ({ open }) => {
  const extra = (b: Books) =>
    saveTransaction(b.db, { accountId: b.checking, date: "2026-01-10", payee: "Extra", splits: [{ transferAccountId: b.loan, amount: -10_000 }] });

  it.each([
    ["3,000.00 at 0 % in three payments", { principal: 300_000, rate: 0, periods: 3, perYear: 12, firstPayment: "2027-01-01" }, null, [-100_000, -100_000, -100_000]],
    ["1,000.00 at 0 % in three payments", { principal: 100_000, rate: 0, periods: 3, perYear: 12, firstPayment: "2027-01-01" }, null, [-33_334, -33_334, -33_332]],
    ["1,000.00 at 12 % in three payments", { principal: 100_000, rate: 12, periods: 3, perYear: 12, firstPayment: "2026-01-31" }, null, [-34_002, -34_002, -34_003]],
    ["the same paid 100.00 ahead", { principal: 100_000, rate: 12, periods: 3, perYear: 12, firstPayment: "2026-01-31" }, extra, [-34_002, -34_002, -23_700]],
    [
      "12,000.00 at 12 % after two interest-only payments",
      { principal: 1_200_000, rate: 12, periods: 12, perYear: 12, firstPayment: "2026-03-15", ioPeriods: 2 },
      null,
      [-12_000, -12_000, ...Array<number>(9).fill(-126_698), -126_705],
    ],
  ])("projects %s as entering them makes them, and no payment after the last", async (_, terms: LoanTerms, before, amounts) => {
    const b = await mortgageBooks(open, terms.principal, terms);
    await before?.(b);
    const from = addDays(terms.firstPayment, -17);
    await saveRecurring(b.db, await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: from }));
    const forecast = await projectCashFlow(b.db, { asOf: from, days: 365, accountIds: [b.checking, b.loan] });
    const projected = (account: number) => forecast.events.filter((e) => e.accountId === account).map((e) => [e.date, e.amount]);
    const ends = forecast.accounts.map((a) => [a.accountId, a.end]);

    for (let n = 0; n < 20 && (await listRecurring(b.db)).length > 0; n++) await enterRecurring(b.db, (await listRecurring(b.db))[0].id);
    const entered = (account: number) =>
      b.db
        .query<{ date: string; amount: number }>("SELECT date, amount FROM transactions WHERE account_id = ? AND date > ? ORDER BY date, id", [account, from])
        .then((rows) => rows.map((t) => [t.date, t.amount]));
    expect((await entered(b.checking)).map(([, amount]) => amount)).toEqual(amounts);
    expect(projected(b.checking)).toEqual(await entered(b.checking));
    expect(projected(b.loan)).toEqual(await entered(b.loan));
    expect(ends).toEqual([
      [b.checking, await balanceOf(b.db, b.checking)],
      [b.loan, 0],
    ]);
    expect(await listRecurring(b.db)).toEqual([]);
    expect(await dueBills(b.db, addDays(from, 400))).toEqual([]);
  });
});
