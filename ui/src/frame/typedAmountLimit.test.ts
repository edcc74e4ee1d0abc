import { describe, expect, it } from "vitest";
import { listAccounts } from "../core/accounts";
import { driverFactories } from "../platform/testSupport";
import { readInvestmentForm, blankInvestmentForm } from "../investments/views/investmentForm";
import { addAccount, openBooks } from "../planning/testBooks";
import { scheduleFormStart, saveScheduleForm } from "../planning/views/bills/scheduleForm";
import { readNewBudget, readRowAmount } from "../planning/views/budget/budgetEntry";
import { loanFormDefaults, readLoanForm } from "../planning/views/loan/loanForm";
import { loanPaymentFormStart, scheduleLoanPayment } from "../planning/views/loan/loanPaymentForm";
import { readAccountForm } from "./accountForm";
import { blankForm, savedTotal } from "../register/editorForm";

// One cent above the largest amount minor units keep exactly: every entry form refuses it by name,
// where it would otherwise be saved a cent off, or refused as no amount at all.
const tooLarge = "90071992547409.92";
const message = `“${tooLarge}” is too large: an amount can be at most 90,071,992,547,409.91`;

async function refusal(read: () => unknown): Promise<string> {
  try {
    const answer = await read();
    return (answer as { error?: string })?.error ?? "saved";
  } catch (failure) {
    return (failure as Error).message;
  }
}

describe("every entry form refuses an amount too large to keep exactly", () => {
  it("in the register, the accounts, the investment entry, the budgets, the loan, its payment and the schedules", async () => {
    const db = await openBooks(driverFactories[0].open);
    await addAccount(db, "Checking", "checking");
    await addAccount(db, "Mortgage", "loan");
    const accounts = await listAccounts(db);
    const loan = accounts.find((a) => a.name === "Mortgage")!;
    const loanForm = { ...loanFormDefaults(null, "USD", "2026-03-10"), amount: "100000", rate: "6" };
    const reads: [string, () => unknown][] = [
      ["register", () => savedTotal({ ...blankForm("2026-03-10"), deposit: tooLarge }, "USD")],
      ["account", () => readAccountForm({ name: "Big", type: "checking", balance: tooLarge, date: "2026-03-10", currency: "USD" })],
      ["investment amount", () => readInvestmentForm({ ...blankInvestmentForm("2026-03-10"), symbol: "VTI", amount: tooLarge }, "USD")],
      ["investment fee", () => readInvestmentForm({ ...blankInvestmentForm("2026-03-10"), symbol: "VTI", fee: tooLarge }, "USD")],
      ["budget row", () => readRowAmount(tooLarge, "USD")],
      ["new budget", () => readNewBudget([{ id: 1, path: "Food" } as never], "Food", tooLarge, "USD")],
      ["loan amount", () => readLoanForm({ ...loanForm, amount: tooLarge }, "USD")],
      ["loan payment", () => readLoanForm({ ...loanForm, termBy: "payment", payment: tooLarge }, "USD")],
      ["loan extra", () => readLoanForm({ ...loanForm, extra: tooLarge }, "USD")],
      ["escrow", () => db.tx((t) => scheduleLoanPayment(t, loan, { ...loanPaymentFormStart(loan, accounts, []), escrow: tooLarge }))],
      ["schedule", () => db.tx((t) => saveScheduleForm(t, { ...scheduleFormStart(accounts, {}, "2026-03-10"), payee: "Power Co", amount: tooLarge }, accounts))],
    ];
    const answers: [string, string][] = [];
    for (const [form, read] of reads) answers.push([form, await refusal(read)]);
    expect(answers).toEqual(reads.map(([form]) => [form, message]));
    const worked = { ...blankInvestmentForm("2026-03-10"), symbol: "VTI", qty: "1000", price: "90071992547.41" };
    expect(await refusal(() => readInvestmentForm(worked, "USD"))).toBe("The amount worked out is too large: an amount can be at most 90,071,992,547,409.91");
    expect(readInvestmentForm({ ...worked, price: "90071992547.40" }, "USD").entry.price).toBe(90071992547.4);
  });
});
