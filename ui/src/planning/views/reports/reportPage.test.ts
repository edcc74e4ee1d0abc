import { describe, expect, it } from "vitest";
import type { MonthTotals, NetWorthPoint } from "../../reportFigures";
import type { NetWorthFigures, ReportFigures } from "./loadReportFigures";
import { incomeExpenseShape, netWorthShape } from "./reportChartShapes";
import { reportExport } from "./reportExport";
import { monthLabel, presetOf, readPeriodEnd, reportPeriods } from "./reportPeriods";
import { savingsRate, shareOfTotal } from "./reportTexts";

describe("the report period", () => {
  it.each([
    ["2024-06-15", ["2024-01-01", "2024-06-15"], ["2023-01-01", "2023-12-31"], ["2023-06-16", "2024-06-15"], ["2022-06-16", "2024-06-15"]],
    // Twelve months before 29 February is clamped to 28 February.
    ["2024-02-29", ["2024-01-01", "2024-02-29"], ["2023-01-01", "2023-12-31"], ["2023-03-01", "2024-02-29"], ["2022-03-01", "2024-02-29"]],
  ])("on %s the presets run from and to", (today, thisYear, lastYear, months12, months24) => {
    expect(reportPeriods(today).map((p) => [p.label, p.from, p.to])).toEqual([
      ["This year", ...thisYear],
      ["Last year", ...lastYear],
      ["Last 12 months", ...months12],
      ["Last 24 months", ...months24],
    ]);
  });

  it("names the first preset with both dates, else Custom", () => {
    const presets = reportPeriods("2024-06-15");
    expect([presetOf(presets, "2024-01-01", "2024-06-15"), presetOf(presets, "2024-01-01", "2024-06-14")]).toEqual(["This year", ""]);
  });

  it.each([
    ["3/9/2024", "2024-03-09"],
    [" 2024-03-09 ", "2024-03-09"],
    ["2024-03-09 12:00", "2024-03-09 12:00"],
    ["2/30/2024", "2/30/2024"],
    ["", ""],
  ])("reads a typed end %j as %j", (typed, end) => {
    expect(readPeriodEnd(typed)).toBe(end);
  });

  it("labels a month by its short name and two-digit year", () => {
    expect([monthLabel("2024-03"), monthLabel("2024-03-31"), monthLabel("1999-12-01")]).toEqual(["Mar 24", "Mar 24", "Dec 99"]);
  });
});

describe("the report tables' percentages", () => {
  it.each([
    [100_000, 60_000, "40%"],
    [100_000, 125_050, "-25%"],
    [100_000, -20_000, "120%"],
    [200_000, 199_000, "1%"],
    [200_000, 201_000, "-1%"],
    [0, 5_000, "—"],
  ])("income %d and expense %d save %s", (income, expense, rate) => {
    expect(savingsRate(income, expense)).toBe(rate);
  });

  it("shares one decimal of the whole, 0% of nothing", () => {
    expect([shareOfTotal(8_000, 639_000), shareOfTotal(450_000, 639_000), shareOfTotal(5, 0)]).toEqual(["1.3%", "70.4%", "0%"]);
  });
});

const months = (n: number, f: (i: number) => Partial<MonthTotals> = () => ({})): MonthTotals[] =>
  Array.from({ length: n }, (_, i) => ({ month: `20${24 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, income: 0, expense: 0, ...f(i) }));

describe("the income versus expense chart", () => {
  it("puts the income and expense bars of each month side by side in its slot, none for a figure below zero", () => {
    const shape = incomeExpenseShape(months(2, (i) => (i === 0 ? { income: 100_000, expense: 50_000 } : { income: 25_000, expense: -10_000 })));
    expect(shape.scale.ticks).toEqual([0, 25_000, 50_000, 75_000, 100_000]);
    // Slots of 416 from x 56; bars 205 wide; 100,000 at the top (y 12), 0 at the bottom (y 252).
    expect(shape.months).toEqual([
      { income: { x: 58, y: 12, width: 205, height: 240 }, expense: { x: 264, y: 132, width: 205, height: 120 } },
      { income: { x: 474, y: 192, width: 205, height: 60 }, expense: null },
    ]);
    expect(shape.labels).toEqual([
      { x: 264, text: "Jan 24" },
      { x: 680, text: "Feb 24" },
    ]);
  });

  it.each([
    [14, 14],
    [15, 8],
    [24, 12],
    [72, 12],
    [1200, 14],
  ])("labels %d months with %d labels", (n, labels) => {
    expect(incomeExpenseShape(months(n)).labels).toHaveLength(labels);
  });
});

describe("the net worth chart", () => {
  const points: NetWorthPoint[] = [
    { date: "2024-01-31", assets: 100_000, liabilities: 50_000, net: 50_000 },
    { date: "2024-02-29", assets: 150_000, liabilities: 50_000, net: 100_000 },
  ];

  it("draws assets, minus the liabilities and the net over a scale reaching below zero, the area down to zero", () => {
    const shape = netWorthShape(points);
    expect(shape.scale.ticks).toEqual([-50_000, 0, 50_000, 100_000, 150_000]);
    expect([shape.assets, shape.liabilities, shape.net]).toEqual(["56.0,72.0 888.0,12.0", "56.0,252.0 888.0,252.0", "56.0,132.0 888.0,72.0"]);
    expect(shape.area).toBe("M56.0,132.0 L888.0,72.0 L888.0,192.0 L56.0,192.0 Z");
    expect(shape.labels.map((l) => l.text)).toEqual(["Jan 24", "Feb 24"]);
  });

  it("labels every third point past 14, and no more than 14 over years", () => {
    const many = (n: number) => Array.from({ length: n }, () => points[0]);
    expect([netWorthShape(many(15)).labels.length, netWorthShape(many(24)).labels.length, netWorthShape(many(72)).labels.length]).toEqual([5, 8, 12]);
  });
});

describe("the report exports", () => {
  const figures: ReportFigures = { from: "2024-01-01", to: "2024-06-15", spending: [], ie: months(1) };
  const nw: NetWorthFigures = { from: "2024-02-01", to: "2024-06-15", points: [] };

  it.each([
    ["spending", "spending-2024-01-01-to-2024-06-15.csv", "Category,Level,Own (EUR),Total incl. subcategories (EUR)\r\n"],
    ["income", "income-2024-01-01-to-2024-06-15.csv", "Month,Income (EUR),Expense (EUR),Net (EUR)\r\n2024-01,0.00,0.00,0.00\r\n"],
    ["networth", "networth-2024-02-01-to-2024-06-15.csv", "Date,Assets (EUR),Liabilities (EUR),Net worth (EUR)\r\n"],
  ] as const)("writes the %s tab as %s, named by its figures' period, in the base currency", (tab, fileName, text) => {
    expect(reportExport(tab, { figures, nw }, "EUR")).toEqual({ fileName, text });
  });

  it("writes nothing for a tab whose figures have not loaded", () => {
    expect([reportExport("tax", { figures, nw }, "USD"), reportExport("networth", { figures }, "USD")]).toEqual([null, null]);
  });
});
