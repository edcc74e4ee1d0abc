import { describe, expect, it } from "vitest";
import { amortize, levelPayment, paymentDate, scheduledBalanceAt, type LoanTerms } from "./amortize";

const mortgage: LoanTerms = { principal: 10_000_000, rate: 6, periods: 360, perYear: 12, firstPayment: "2026-01-31" };

describe("amortize", () => {
  it("pays 100,000.00 at 6 % over 360 months with 599.55 a month and 115,838.45 of interest", () => {
    const s = amortize(mortgage);
    expect(s.payment).toBe(59955);
    expect(s.rows[0]).toEqual({ n: 1, date: "2026-01-31", payment: 59955, interest: 50000, principal: 9955, balance: 9_990_045 });
    expect(s.rows[1]).toMatchObject({ date: "2026-02-28", interest: 49950, principal: 10005 });
    expect(s.rows[2].date).toBe("2026-03-31");
    expect(s.rows[358].balance).toBe(59701);
    expect(s.rows[359]).toEqual({ n: 360, date: "2055-12-31", payment: 60000, interest: 299, principal: 59701, balance: 0 });
    expect([s.periods, s.totalInterest, s.totalPaid, s.payoffDate]).toEqual([360, 11_583_845, 21_583_845, "2055-12-31"]);
  });

  it.each([
    {
      name: "no interest: the last payment takes the remainder",
      terms: { principal: 100_000, rate: 0, periods: 3, perYear: 12, firstPayment: "2026-01-01" },
      payments: [33334, 33334, 33332],
      totalInterest: 0,
    },
    {
      name: "two interest-only payments, then ten amortizing ones",
      terms: { principal: 1_200_000, rate: 12, periods: 12, perYear: 12, firstPayment: "2026-03-15", ioPeriods: 2 },
      payment: 126698,
      payments: [12000, 12000, ...Array<number>(9).fill(126698), 126705],
      last: "2027-02-15",
      totalInterest: 90987,
    },
    {
      name: "100.00 extra a month ends after 252 payments, the regular payment unchanged",
      terms: { ...mortgage, extra: 10_000 },
      payment: 59955,
      periods: 252,
      lastPayment: 35099,
      last: "2046-12-31",
    },
    {
      name: "a fixed weekly payment of 116.00 needs 4544 payments",
      terms: { principal: 10_000_000, rate: 6, perYear: 52, firstPayment: "2026-01-05", payment: 11600 },
      payment: 11600,
      periods: 4544,
    },
    {
      name: "a fixed payment below the first interest is enough with the extra amount",
      terms: { ...mortgage, periods: undefined, payment: 49000, extra: 1001 },
      payment: 49000,
    },
    {
      name: "a fixed payment with as many interest-only payments as the term; no planned last row absorbs the rounding",
      terms: { ...mortgage, payment: 59955, ioPeriods: 360 },
      periods: 721,
      lastPayment: 45,
    },
  ])("$name", ({ terms, payment, payments, periods, lastPayment, last, totalInterest }) => {
    const s = amortize(terms);
    if (payment !== undefined) expect(s.payment).toBe(payment);
    if (payments !== undefined) expect(s.rows.map((r) => r.payment)).toEqual(payments);
    if (periods !== undefined) expect(s.periods).toBe(periods);
    if (lastPayment !== undefined) expect(s.rows[s.rows.length - 1].payment).toBe(lastPayment);
    if (last !== undefined) expect(s.payoffDate).toBe(last);
    if (totalInterest !== undefined) expect(s.totalInterest).toBe(totalInterest);
    expect(s.rows[s.rows.length - 1].balance).toBe(0);
    expect(s.rows.every((r) => r.payment === r.interest + r.principal)).toBe(true);
  });

  it("pays only interest, plus any extra, during the interest-only payments", () => {
    const s = amortize({ principal: 1_200_000, rate: 12, periods: 12, perYear: 12, firstPayment: "2026-03-15", ioPeriods: 2, extra: 500 });
    expect(s.rows.slice(0, 2).map((r) => [r.interest, r.principal])).toEqual([[12000, 500], [11995, 500]]);
  });

  it.each([
    [{ ...mortgage, principal: 0 }, "The loan amount must be positive"],
    [{ ...mortgage, rate: 101 }, "Enter an annual interest rate between 0 and 100%"],
    [{ ...mortgage, rate: Number.NaN }, "Enter an annual interest rate between 0 and 100%"],
    [{ ...mortgage, perYear: 24 }, "Unsupported payment frequency"],
    [{ ...mortgage, ioPeriods: 1.5 }, "Interest-only payments must be a whole number"],
    [{ ...mortgage, ioPeriods: 360 }, "The interest-only period must be shorter than the term"],
    [{ ...mortgage, periods: undefined }, "The interest-only period must be shorter than the term"],
    [{ ...mortgage, periods: Number.NaN }, "The term must be at least one payment"],
    [{ ...mortgage, payment: 50000 }, "The payment does not cover the interest, so the loan would never be repaid"],
    [{ ...mortgage, perYear: 52, payment: 11560 }, "The loan would take more than 100 years to repay"],
  ])("refuses terms: %s", (terms, message) => {
    expect(() => amortize(terms)).toThrow(message);
  });
});

describe("payment dates and balances", () => {
  it.each([
    ["2026-01-31", 2, 12, "2026-02-28"],
    ["2026-01-31", 3, 12, "2026-03-31"],
    ["2024-01-31", 2, 12, "2024-02-29"],
    ["2026-01-31", 2, 4, "2026-04-30"],
    ["2026-02-28", 3, 1, "2028-02-28"],
    ["2026-12-25", 2, 26, "2027-01-08"],
    ["2026-12-25", 3, 52, "2027-01-08"],
  ])("%s payment %d at %d a year is on %s", (first, n, perYear, date) => {
    expect(paymentDate(first, n, perYear)).toBe(date);
  });

  it("rounds a zero-rate payment up", () => {
    expect(levelPayment(100_000, 0, 3)).toBe(33334);
    expect(() => levelPayment(100_000, 5, 0)).toThrow("The term must be at least one payment");
  });

  it("reads the scheduled balance after the last payment on or before a day", () => {
    const s = amortize(mortgage);
    expect(scheduledBalanceAt(s, 10_000_000, "2026-01-30")).toBe(10_000_000);
    expect(scheduledBalanceAt(s, 10_000_000, "2026-02-27")).toBe(9_990_045);
    expect(scheduledBalanceAt(s, 10_000_000, "2099-01-01")).toBe(0);
  });
});
