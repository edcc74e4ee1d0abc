import { describe, expect, it } from "vitest";
import { amortize } from "../../amortize";
import { plainAmount } from "../../../core/money";
import { loanFormDefaults, loanFormFromTerms, readLoanForm, yearsText, type LoanForm } from "./loanForm";
import { amortizationCsv, scheduleByYear, scheduleStanding } from "./loanSchedule";

const form = (more: Partial<LoanForm> = {}): LoanForm => ({
  ...loanFormDefaults(null, "USD", "2026-03-10"),
  amount: "100000",
  rate: "6",
  first: "2026-01-31",
  ...more,
});

function read(more: Partial<LoanForm>) {
  const reading = readLoanForm(form(more), "USD");
  if (reading.error !== undefined) throw new Error(reading.error);
  return reading;
}

describe("the loan form", () => {
  it("starts from the account's balance without sign or separators, 30 years, monthly, on the first of next month", () => {
    expect(loanFormDefaults(-12_345_678, "USD", "2026-12-15")).toMatchObject({
      amount: "123456.78",
      years: "30",
      perYear: "12",
      first: "2027-01-01",
      termBy: "years",
      io: "0",
    });
    expect(loanFormDefaults(null, "JPY", "2026-03-10").amount).toBe("");
    expect(plainAmount(1_500_000, "JPY")).toBe("1500000");
  });

  it("comes back from saved terms as the number of payments, or as the payment when one is saved", () => {
    const saved = { principal: 10_000_000, rate: 6, periods: 360, perYear: 12, firstPayment: "2026-01-31", payment: null, ioPeriods: 0 };
    expect(loanFormFromTerms(saved, "USD")).toMatchObject({ termBy: "payments", periods: "360", years: "30", amount: "100000.00", rate: "6" });
    expect(loanFormFromTerms({ ...saved, periods: 100 }, "USD").years).toBe("8.33");
    expect(loanFormFromTerms({ ...saved, payment: 80000 }, "USD")).toMatchObject({ termBy: "payment", payment: "800.00" });
    expect(yearsText(26, 26)).toBe("1");
  });

  it.each([
    [{ amount: "" }, "Enter the loan amount"],
    [{ amount: "-5" }, "Enter the loan amount"],
    [{ rate: "" }, "Enter the annual interest rate"],
    [{ first: "soon" }, "Enter the first payment date (YYYY-MM-DD)"],
    [{ years: "0" }, "Enter the term"],
    [{ years: "" }, "Enter the term"],
    [{ termBy: "payments" as const, periods: "" }, "Enter the term"],
    [{ termBy: "payment" as const, payment: "" }, "Enter the payment amount"],
    [{ termBy: "payment" as const, payment: "500" }, "The payment does not cover the interest, so the loan would never be repaid"],
    [{ rate: "140" }, "Enter an annual interest rate between 0 and 100%"],
  ])("refuses %j with %j", (more, error) => {
    expect(readLoanForm(form(more), "USD")).toEqual({ error });
  });

  it("reads years 2.5 monthly as 30 payments and an interest-only count of 2.6 as 3", () => {
    const reading = read({ years: "2.5", io: "2.6" });
    expect(reading.terms).toMatchObject({ periods: 30, ioPeriods: 3, perYear: 12 });
    expect(reading.terms.payment).toBeUndefined();
    expect(reading.schedule.rows[2].principal).toBe(0);
  });

  it("takes an extra amount into the schedule but keeps the regular payment", () => {
    const plain = read({});
    const extra = read({ extra: "100" });
    expect(plain.schedule.payment).toBe(59955);
    expect(extra.schedule).toMatchObject({ payment: 59955, periods: 252 });
    expect(extra.extra).toBe(10_000);
    expect(extra.terms).not.toHaveProperty("extra");
  });
});

describe("the loan page's tables", () => {
  const schedule = amortize({ principal: 1_200_000, rate: 12, periods: 12, perYear: 12, firstPayment: "2026-03-15", ioPeriods: 2 });

  it("sums the payments by calendar year, the balance after each year's last payment", () => {
    expect(scheduleByYear(schedule.rows)).toEqual([
      // 2027: 24.97 on 2,496.51 owed, then 12.55 on 1,254.50; 2026 has the rest of the 909.87.
      { year: "2026", payments: 10, interest: 87_235, principal: 950_349, balance: 249_651 },
      { year: "2027", payments: 2, interest: 3_752, principal: 249_651, balance: 0 },
    ]);
  });

  it("exports one line per payment with plain amounts", () => {
    const lines = amortizationCsv(schedule.rows, "USD").split("\r\n");
    expect(lines[0]).toBe("Payment,Date,Payment amount,Interest,Principal,Balance");
    expect(lines[1]).toBe("1,2026-03-15,120.00,120.00,0.00,12000.00");
    expect(lines[12]).toBe("12,2027-02-15,1267.05,12.55,1254.50,0.00");
    expect(lines).toHaveLength(14);
  });

  it.each([
    [100, 100, "on schedule"],
    [90, 100, "ahead by $0.10"],
    [120_000, 100, "behind by $1,199.00"],
  ])("owed %d against scheduled %d is %j", (owed, scheduled, text) => {
    expect(scheduleStanding(owed, scheduled, "USD")).toBe(text);
  });
});
