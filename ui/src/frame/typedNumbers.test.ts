import { describe, expect, it } from "vitest";
import { listAccounts } from "../core/accounts";
import type { Db } from "../core/db";
import { driverFactories } from "../platform/testSupport";
import { autoAmount, blankInvestmentForm, type InvestmentForm, readInvestmentForm } from "../investments/views/investmentForm";
import { saveTypedPrices, typedChange } from "../investments/views/priceEntry";
import { statementPositions } from "../investments/views/holdingsStatement";
import { investBooks } from "../investments/investTestBooks";
import { priceHistory } from "../investments/priceStore";
import { listRecurring } from "../planning/recurring";
import { addAccount, openBooks } from "../planning/testBooks";
import { saveScheduleForm, scheduleFormStart } from "../planning/views/bills/scheduleForm";
import { readNewBudget, readRowAmount } from "../planning/views/budget/budgetEntry";
import { loanFormDefaults, readLoanForm, type LoanForm } from "../planning/views/loan/loanForm";
import { loanPaymentFormStart, scheduleLoanPayment } from "../planning/views/loan/loanPaymentForm";
import { blankForm, formTotal, savedTotal } from "../register/editorForm";
import { readAccountForm } from "./accountForm";
import { readRate } from "./rateEntry";

// Every field of the page that takes a number from a person reads it by one rule: a comma before
// three digits groups thousands, before any other count of digits it is the decimal comma (as a
// person in Germany types "1,5" shares at "12,50"), and text whose commas are neither is refused in
// words, never stored as another number ("0,50,5" as 505).

/** What a reading stores, or the message it refuses with. */
async function outcome(read: () => unknown): Promise<unknown> {
  try {
    const answer = await read();
    return answer !== null && typeof answer === "object" && "error" in answer ? answer.error : answer;
  } catch (failure) {
    return (failure as Error).message;
  }
}

const investment = (changes: Partial<InvestmentForm>): InvestmentForm => ({ ...blankInvestmentForm("2026-03-10"), symbol: "VTI", ...changes });
const loanForm = (changes: Partial<LoanForm>): LoanForm => ({ ...loanFormDefaults(null, "EUR", "2026-03-10"), amount: "10000", rate: "6", ...changes });
const loanTerms = (changes: Partial<LoanForm>) => {
  const reading = readLoanForm(loanForm(changes), "EUR");
  return reading.error ?? reading.terms;
};

describe("every field that takes a number from a person", () => {
  it.each<[string, (text: string) => unknown, [string, unknown][]]>([
    ["the register's deposit", (t) => savedTotal({ ...blankForm("2026-03-10"), deposit: t }, "EUR"), [
      ["0,50", 50], ["1.234,56", 123456], ["1,234.56", 123456], ["1,500", 150000], ["0,50,5", "“0,50,5” is not an amount"],
      ["0,125", 13], ["0,500", 50], ["0,050", 5],
    ]],
    ["the register's total while typing", (t) => formTotal({ ...blankForm("2026-03-10"), deposit: t }, "EUR"), [["4,95", 495], ["0,50,5", 0]]],
    ["an account's opening balance", (t) => readAccountForm({ name: "Giro", type: "checking", balance: t, date: "2026-03-10", currency: "EUR" }).openingBalance, [
      ["12,50", 1250], ["1,2,3", "“1,2,3” is not an amount"],
    ]],
    ["an investment's shares", (t) => readInvestmentForm(investment({ qty: t, price: "12,50" }), "EUR").entry.qty, [
      ["1,5", 1.5], ["1,500", 1500], ["0,50,5", "Shares: “0,50,5” is not a number"], ["0,125", 0.125],
    ]],
    ["an investment's price", (t) => readInvestmentForm(investment({ qty: "1", price: t }), "EUR").entry.price, [
      ["12,50", 12.5], ["1.234,5678", 1234.5678], ["1,2,3", "Price: “1,2,3” is not a number"],
    ]],
    ["an investment's commission", (t) => readInvestmentForm(investment({ fee: t }), "EUR").entry.fee, [
      ["4,95", 495], ["4,9,5", "Commission: “4,9,5” is not an amount"],
    ]],
    ["an investment's amount", (t) => readInvestmentForm(investment({ amount: t }), "EUR").entry.amount, [
      ["18,75", 1875], ["0,50,5", "Amount: “0,50,5” is not an amount"],
    ]],
    ["an investment's worked-out amount", (t) => autoAmount(investment({ qty: "1,5", price: t, fee: "4,95" }), "EUR"), [
      ["12,50", 2370], ["1,2,3", 495],
    ]],
    ["the amount worked out from typed shares", (t) => autoAmount(investment({ qty: t, price: "100" }), "EUR"), [["0,125", 1250], ["0,500", 5000], ["1,250", 12500000]]],
    ["the shares sold from a lot", (t) => readInvestmentForm(investment({ action: "sell", qty: "2", lotMode: "specific", lotShares: { 7: t } }), "EUR").entry.lots, [
      ["1,5", [{ lotId: 7, qty: 1.5 }]], ["1,2,3", "Sell shares: “1,2,3” is not a number"],
    ]],
    ["a budget", (t) => readRowAmount(t, "EUR"), [["12,50", { amount: 1250 }], ["1,2,3", "Enter a positive amount, or clear it to remove the budget"]]],
    ["a new budget", (t) => readNewBudget([{ id: 1, path: "Food" } as never], "Food", t, "EUR"), [["12,50", { categoryId: 1, amount: 1250 }]]],
    ["a loan's amount", (t) => loanTerms({ amount: t }), [["10.000,50", expect.objectContaining({ principal: 1000050 })], ["10,000,5", "Enter the loan amount"]]],
    ["a loan's rate", (t) => loanTerms({ rate: t }), [
      ["6,5", expect.objectContaining({ rate: 6.5 })], ["6,5 %", expect.objectContaining({ rate: 6.5 })], ["6,5,0", "Enter the annual interest rate"],
    ]],
    ["a loan's years", (t) => loanTerms({ years: t }), [["2,5", expect.objectContaining({ periods: 30 })]]],
    ["a loan's payment", (t) => loanTerms({ termBy: "payment", payment: t }), [["905,23", expect.objectContaining({ payment: 90523 })]]],
    ["a held position's typed shares", (t) => statementPositions([{ security: "Total Market", qty: 10 }], { shares: new Map([["Total Market", t]]), extraSymbol: "", extraShares: "" })[0].qty, [
      ["12,5", 12.5], ["1,250", 1250], ["0,125", 0.125],
    ]],
    ["a typed price's change", (t) => typedChange(t, 10), [["12,50", "+25.0%"], ["1,2,3", ""]]],
    ["an exchange rate", (t) => readRate(t).rate, [["0,92", 0.92], ["1,5,0", "Exchange rate: “1,5,0” is not a number"]]],
  ])("%s", async (_, read, cases) => {
    for (const [text, stored] of cases) expect([text, await outcome(() => read(text))]).toEqual([text, stored]);
  });
});

describe.each(driverFactories)("the number fields that save at once on the $name road", ({ open }) => {
  it("read a decimal comma in the escrow, the bill's amount and counts, and a typed price, and refuse stray commas in words", async () => {
    const db: Db = await openBooks(open);
    await addAccount(db, "Girokonto", "checking", 0, "2026-01-01", "EUR");
    await addAccount(db, "Autokredit", "loan", -300000, "2026-01-01", "EUR");
    const accounts = await listAccounts(db);
    const loan = accounts.find((a) => a.name === "Autokredit")!;
    await db.tx((t) => t.run("INSERT INTO loans (account_id, principal, rate, periods, per_year, first_payment) VALUES (?, 300000, 6.5, 36, 12, '2026-04-01')", [loan.id]));
    const escrow = (text: string) => outcome(() => db.tx((t) => scheduleLoanPayment(t, loan, { ...loanPaymentFormStart(loan, accounts, []), escrow: text }, true)));
    expect(await escrow("0,50,5")).toBe("Escrow: “0,50,5” is not an amount");
    await escrow("25,50");
    const [loanBill] = await listRecurring(db);
    expect((JSON.parse(loanBill.splits ?? "[]") as { amount: number }[]).map((s) => s.amount)).toContain(-2550);
    const bill = async () => (await listRecurring(db)).filter((r) => r.payee === "Strom").map((r) => [r.amount, r.every, r.remind_days]);
    const schedule = (changes: object) =>
      outcome(() => db.tx((t) => saveScheduleForm(t, { ...scheduleFormStart(accounts, {}, "2026-03-10"), payee: "Strom", amount: "-79,99", ...changes }, accounts)));
    expect(await schedule({ amount: "-79,9,9" })).toBe("Amount: “-79,9,9” is not an amount");
    await schedule({ every: "2,4", remind: "3,0" });
    expect(await bill()).toEqual([[-7999, 2, 3]]);

    const books = await investBooks(open, "fifo", "EUR");
    const prices = (text: string) => outcome(() => books.db.tx((t) => saveTypedPrices(t, "2026-03-10", new Map([[books.security, text]]))));
    expect(await prices("1,2,3")).toBe("“1,2,3” is not a price");
    await prices("12,50");
    expect(await priceHistory(books.db, books.security)).toEqual([{ date: "2026-03-10", price: 12.5 }]);
  });
});
