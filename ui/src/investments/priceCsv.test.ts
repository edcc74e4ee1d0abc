import { describe, expect, it } from "vitest";
import { detectPriceDateOrder, parsePrice, parsePriceCsv } from "./priceCsv";

const noColumns =
  "Could not find symbol, date and price columns. Use a header row: Symbol,Date,Price (or Date,Close for one security)";

describe("price files", () => {
  it.each<[string | null, number | null]>([
    ["1.234,56", 1234.56],
    ["185,25", 185.25],
    ["0,12345", 0.12345],
    ["1,234", 1234],
    ["1,234.56", 1234.56],
    ["1.234", 1.234],
    ["USD 185.25", 185.25],
    ["$185.25", 185.25],
    ["€ 185.25", 185.25],
    ["usd 185.25", null],
    ["-5", null],
    ["(5)", null],
    ["1e3", null],
    ["5.", null],
    ["0", 0],
    [null, null],
  ])("reads the price %s as %s", (text, value) => {
    expect(parsePrice(text)).toBe(value);
  });

  it.each<[string[], string]>([
    [["13/01/2024", "05/01/2024"], "DMY"],
    [["13/01/2024", "01/13/2024"], "MDY"],
    [["01/02/2024", "2024/01/05"], "YMD"],
    [["01/02/2024"], "MDY"],
    [["no date"], "MDY"],
  ])("detects the date order of %j as %s", (dates, order) => {
    expect(detectPriceDateOrder(dates)).toBe(order);
  });

  it.each([
    {
      name: "a one-security history takes Close over Adj Close",
      text: "Date,Open,High,Low,Close,Adj Close,Volume\n2024-01-05,1,2,0.5,185.25,180,100\n2024-01-08,1,2,0.5,186,181,100\n",
      result: { quotes: [{ symbol: "", date: "2024-01-05", price: 185.25 }, { symbol: "", date: "2024-01-08", price: 186 }], warnings: [], needsSymbol: true, order: "YMD" },
    },
    {
      name: "the caller's symbol for a one-security file",
      text: "Date,Close\n2024-01-05,185.25\n",
      options: { symbol: " aapl " },
      result: { quotes: [{ symbol: "AAPL", date: "2024-01-05", price: 185.25 }], warnings: [], needsSymbol: false, order: "YMD" },
    },
    {
      name: "a header without a price column falls back to the first row as data",
      text: "Symbol,Value,Date\nAAPL,1,2024-01-05\n",
      result: { quotes: [], warnings: [noColumns], needsSymbol: false, order: "MDY" },
    },
    {
      name: "Ticker, Updated and Last",
      text: "Ticker,Updated,Last\nmsft,01/05/2024,370.10\n",
      result: { quotes: [{ symbol: "MSFT", date: "2024-01-05", price: 370.1 }], warnings: [], needsSymbol: false, order: "MDY" },
    },
    {
      name: "semicolons with decimal commas, day first, and skipped rows counted from the header",
      text: "Symbol;Date;Price\r\n\r\nVTI;13/01/2024;1.234,56\r\n;05/01/2024;10\r\nVTI;05/01/2024;0\r\n",
      result: {
        quotes: [{ symbol: "VTI", date: "2024-01-13", price: 1234.56 }],
        warnings: ["Row 3 skipped: ,05/01/2024,10", "Row 4 skipped: VTI,05/01/2024,0"],
        needsSymbol: false,
        order: "DMY",
      },
    },
    {
      name: "tabs, and a month-first date that cannot be one",
      text: "Symbol\tDate\tPrice\nVTI\t13/01/2024\t10\nVTI\t01/13/2024\t11\n",
      result: { quotes: [{ symbol: "VTI", date: "2024-01-13", price: 11 }], warnings: ["Row 2 skipped: VTI,13/01/2024,10"], needsSymbol: false, order: "MDY" },
    },
    {
      name: "Quicken's export without a header, rows counted from 1",
      text: '"AAPL",185.25,"1/05/24"\n"AAPL",186.00,"1/05\'24"\n"AAPL",1,"2/30/24"\n"MSFT",10,"1/05/49"\n"MSFT",11,"1/05/50"\n',
      result: {
        quotes: [
          { symbol: "AAPL", date: "2024-01-05", price: 185.25 },
          { symbol: "AAPL", date: "2024-01-05", price: 186 },
          { symbol: "MSFT", date: "2049-01-05", price: 10 },
          { symbol: "MSFT", date: "1950-01-05", price: 11 },
        ],
        warnings: ["Row 3 skipped: AAPL,1,2/30/24"],
        needsSymbol: false,
        order: "MDY",
      },
    },
    { name: "a header and no data", text: "Symbol,Date,Price\n", result: { quotes: [], warnings: [], needsSymbol: false, order: "MDY" } },
    { name: "an empty file", text: "\uFEFF\n \n", result: { quotes: [], warnings: ["The file is empty"], needsSymbol: false, order: "MDY" } },
  ])("$name", ({ text, options, result }) => {
    expect(parsePriceCsv(text, "auto", options)).toEqual(result);
  });

  it("reads with the order it is given", () => {
    expect(parsePriceCsv("Symbol,Date,Price\nVTI,05/01/2024,10\n", "DMY").quotes).toEqual([{ symbol: "VTI", date: "2024-01-05", price: 10 }]);
  });
});
