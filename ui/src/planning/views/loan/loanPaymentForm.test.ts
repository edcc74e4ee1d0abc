import { describe, expect, it } from "vitest";
import { listAccounts } from "../../../core/accounts";
import { listCategories } from "../../../core/categories";
import { addMonths, localToday } from "../../../core/dates";
import { driverFactories } from "../../../platform/testSupport";
import { paymentDate } from "../../amortize";
import { enterRecurring } from "../../enterRecurring";
import { saveLoanTerms } from "../../loanTerms";
import { projectCashFlow } from "../../projectCashFlow";
import { deleteRecurring, listRecurring, recurringSplits } from "../../recurring";
import { addAccount, openBooks } from "../../testBooks";
import { loanPaymentFormStart, payingAccounts, scheduleLoanPayment, type LoanPaymentForm } from "./loanPaymentForm";

async function books(loanName = "Home Mortgage", perYear = 12, firstPayment = "2026-01-31") {
  const db = await openBooks(driverFactories[0].open);
  await addAccount(db, "Card", "credit");
  await addAccount(db, "Checking", "checking", 1_000_000);
  await addAccount(db, "Euro Checking", "checking", 0, "2026-01-01", "EUR");
  const closed = await addAccount(db, "Old Savings", "savings");
  await db.run("UPDATE accounts SET closed = 1 WHERE id = ?", [closed]);
  const loanId = await addAccount(db, loanName, "loan", -10_000_000);
  await saveLoanTerms(db, loanId, { principal: 10_000_000, rate: 6, periods: 360, perYear, firstPayment });
  const accounts = await listAccounts(db);
  const loan = accounts.find((a) => a.id === loanId)!;
  const start = loanPaymentFormStart(loan, accounts, await listCategories(db));
  const schedule = (more: Partial<LoanPaymentForm> = {}, replace = false) => db.tx((t) => scheduleLoanPayment(t, loan, { ...start, ...more }, replace));
  return { db, accounts, loan, start, schedule };
}

describe("the loan-payment dialog's form", () => {
  it("offers the open checking, savings and cash accounts in the loan's currency, and mortgage categories for a home loan", async () => {
    const { accounts, loan, start } = await books();
    expect(payingAccounts(accounts, loan.currency).map((a) => a.name)).toEqual(["Checking"]);
    expect(start).toEqual({
      from: String(accounts.find((a) => a.name === "Checking")?.id),
      interest: "Housing:Mortgage Interest",
      escrow: "",
      escrowCategory: "Housing:Escrow",
    });
    const car = { ...loan, name: "Car loan" };
    expect(loanPaymentFormStart(car, accounts, [])).toMatchObject({ interest: "Interest Exp", escrowCategory: "Fees" });
    const cats = [{ id: 1, name: "Mortgage interest", parent_id: null, is_income: 0, path: "Loans:Mortgage interest" }];
    expect(loanPaymentFormStart(car, accounts, cats).interest).toBe("Loans:Mortgage interest");
  });

  it("schedules the payment with a positive escrow amount as a negative split", async () => {
    const { db, schedule } = await books();
    await schedule({ escrow: "250" });
    const [bill] = await listRecurring(db);
    expect(bill).toMatchObject({ payee: "Home Mortgage", freq: "monthly", amount: -59955 - 25000 });
    expect(recurringSplits(bill)?.map((s) => [s.memo, s.amount])).toEqual([
      ["Principal", -9955],
      ["Interest", -50000],
      ["Escrow", -25000],
    ]);
  });

  it.each([
    [{ from: "" }, "Pick the account the payment comes from"],
    [{ interest: "Housing:Mortgage" }, 'The interest category name must contain "interest" so later payments can be re-split'],
  ])("refuses %j before creating any category", async (more, message) => {
    const { db, schedule } = await books();
    await expect(schedule(more)).rejects.toThrow(message);
    expect(await listRecurring(db)).toEqual([]);
    expect(await listCategories(db)).toEqual([]);
  });

  it("refuses a twice-yearly loan and an account in another currency, and keeps none of the categories it made", async () => {
    const twice = await books("Boat loan", 2);
    await expect(twice.schedule()).rejects.toThrow("Twice-yearly loan payments cannot be scheduled as a bill");
    expect(await listCategories(twice.db)).toEqual([]);
    const euro = await books();
    const from = String(euro.accounts.find((a) => a.name === "Euro Checking")?.id);
    await expect(euro.schedule({ from })).rejects.toThrow("Pay the loan from an account in USD, the loan's currency");
    expect(await listRecurring(euro.db)).toEqual([]);
  });
});

type Books = Awaited<ReturnType<typeof books>>;

describe("a loan's one bill", () => {
  // The first payment a month from today, entered ahead of its day; the bill then stands at the second.
  const first = addMonths(localToday(), 1);
  const second = paymentDate(first, 2, 12);

  it.each([
    [
      "scheduled again: refused with what the bill is",
      async (b: Books) =>
        expect(b.schedule()).rejects.toThrow(`Home Mortgage already has a bill: -$599.55 monthly from Checking, next due ${second}.`),
      -59955,
    ],
    ["replaced: the new bill goes on from the same payment", (b: Books) => b.schedule({ escrow: "250" }, true), -84955],
    [
      "deleted, then scheduled again: it starts after the payment entered",
      async (b: Books, id: number) => {
        await b.db.tx((t) => deleteRecurring(t, id));
        await b.schedule();
      },
      -59955,
    ],
  ])("%s, and the forecast counts each payment once", async (_, again, amount) => {
    const b = await books("Home Mortgage", 12, first);
    const id = await b.schedule();
    await enterRecurring(b.db, id);
    await again(b, id);
    expect((await listRecurring(b.db)).map((r) => [r.next_date, r.amount])).toEqual([[second, amount]]);
    const payments = (await projectCashFlow(b.db, { days: 365 })).events.filter((e) => e.payee === "Home Mortgage");
    expect(payments.slice(0, 2).map((e) => [e.date, e.kind])).toEqual([
      [first, "entered"],
      [second, "scheduled"],
    ]);
    expect(new Set(payments.map((e) => e.date)).size).toBe(payments.length);
  });
});

describe("replacing a loan's bill", () => {
  it.each([
    ["the paying account", (savings: number) => ({ from: String(savings) })],
    ["the escrow amount", () => ({ escrow: "30" })],
    ["no escrow", () => ({ escrow: "" })],
    ["nothing", () => ({})],
  ])("changes %s and keeps the rest of the bill", async (_, change) => {
    const b = await books("Car Loan");
    const savings = await addAccount(b.db, "Savings", "savings");
    await b.schedule({ interest: "Auto:Loan Interest", escrow: "25", escrowCategory: "Auto:Escrow" });
    const [before] = await listRecurring(b.db);
    const start = loanPaymentFormStart(b.loan, await listAccounts(b.db), await listCategories(b.db), before);
    expect(start).toEqual({ from: b.start.from, interest: "Auto:Loan Interest", escrow: "25.00", escrowCategory: "Auto:Escrow" });

    const changed: Partial<LoanPaymentForm> = change(savings);
    await b.db.tx((t) => scheduleLoanPayment(t, b.loan, { ...start, ...changed }, true));
    const [after] = await listRecurring(b.db);
    const categoriesOf = (bill: typeof before) => recurringSplits(bill)?.map((s) => [s.memo, s.categoryId ?? null]);
    expect(categoriesOf(after)).toEqual(categoriesOf(before)?.filter(([memo]) => memo !== "Escrow" || changed.escrow !== ""));
    expect(after.account_id).toBe(changed.from ? savings : before.account_id);
    expect(after.amount - before.amount).toBe(changed.escrow === "30" ? -500 : changed.escrow === "" ? 2500 : 0);
    expect(after.next_date).toBe(before.next_date);
    expect((await listCategories(b.db)).map((c) => c.path)).toEqual(["Auto", "Auto:Escrow", "Auto:Loan Interest"]);
  });
});
