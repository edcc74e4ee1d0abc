import { describe, expect, it } from "vitest";
import {
  amountLimitError,
  currencyDigits,
  largestAmount,
  formatAmount,
  formatMoney,
  parseMoney,
  parseNumber,
  parseTypedMoney,
  parseTypedNumber,
  readMoney,
  rescaleMinor,
  toMinor,
  writesDecimalCommas,
} from "./money";

describe("currencyDigits", () => {
  it.each([
    ["JPY", 0], ["jpy", 0], ["KRW", 0], ["BHD", 3], ["kwd", 3], ["USD", 2], ["EUR", 2], ["", 2], [null, 2],
  ] as const)("%s has %i digits", (code, digits) => {
    expect(currencyDigits(code)).toBe(digits);
  });
});

describe("toMinor and rescaleMinor round halves toward +infinity", () => {
  it.each([
    [1.005, "USD", 100],
    [12.345, "USD", 1235],
    [-2.5, "JPY", -2],
    [2.5, "JPY", 3],
    [1.2345, "BHD", 1235],
    [-0.004, "USD", 0],
  ] as const)("toMinor(%d, %s) = %i", (amount, cur, minor) => {
    expect(Object.is(toMinor(amount, cur), minor)).toBe(true);
  });

  it.each([
    [12345, "USD", "JPY", 123],
    [150, "USD", "JPY", 2],
    [-150, "USD", "JPY", -1],
    [250, "USD", "BHD", 2500],
    [12345, "USD", "EUR", 12345],
  ] as const)("rescaleMinor(%i, %s, %s) = %i", (v, from, to, out) => {
    expect(rescaleMinor(v, from, to)).toBe(out);
  });
});

describe("parseMoney", () => {
  it.each([
    ["1,234.56", "USD", 123456],
    ["1.234,56", "USD", 123456],
    ["1,5", "USD", 150],
    ["1,500", "USD", 150000],
    ["1,500", "BHD", 1500],
    ["1.234", "USD", 123],
    ["(12.50)", "USD", -1250],
    ["12.50-", "USD", -1250],
    ["-12.50", "USD", -1250],
    ["(-12.50)", "USD", 1250],
    ["-5-", "USD", 500],
    ["+5", "USD", 500],
    ["$ 1,000", "USD", 100000],
    ["€5", "EUR", 500],
    ["\u00a012\u202f000,5\t", "EUR", 1200050],
    [".5", "USD", 50],
    ["5.", "USD", 500],
    ["1,5", "JPY", 2],
    [12.5, "USD", 1250],
    ["-0", "USD", 0],
    ["90,000,000,000,000.01", "USD", 9000000000000001],
    ["90071992547409.91", "USD", 9007199254740991],
    ["-9007199254740.991", "BHD", -9007199254740991],
    ["9,007,199,254,740,991", "JPY", 9007199254740991],
  ] as const)("%j in %s gives %i", (text, cur, minor) => {
    expect(Object.is(parseMoney(text, cur), minor)).toBe(true);
  });

  it.each(["5 USD", "1e3", "--5", "", "   ", "1.2.3", "abc", null, undefined, "9".repeat(400), "123456789012345678.90"])("%j gives null", (text) => {
    expect(parseMoney(text)).toBeNull();
  });

  it.each([
    ["1,2,3", 12300, true],
    ["12,34,567.8", 1234567_80, true],
    [",5", 500, true],
    ["1234,567", 1234567_00, true],
    ["$ 1,234,567.", 1234567_00, false],
    ["(1,234)", -123400, false],
    ["1,5", 150, false],
    ["1.234,56", 123456, false],
    ["12", 1200, false],
  ] as const)("readMoney(%j) reads %i, commas that group no thousands %j", (text, minor, looseCommas) => {
    expect(readMoney(text)).toMatchObject({ minor, looseCommas });
  });
});

describe("a column of a file that writes decimal commas", () => {
  it.each([
    [["-45,10", "2.345,67", "-123,45", "-1.500"], true],
    [["1,5", "1.234.567"], true],
    [["-45,10", "12.5"], false],
    [["1,5", "1,234.56"], false],
    [["45.10", "1.500"], false],
    [["1.500", "2.000"], false],
    [[], false],
  ])("in %j: %j", (texts, commas) => {
    expect(writesDecimalCommas(texts)).toBe(commas);
  });

  it.each([
    ["-1.500", -150000, -150],
    ["1.234.567", 123456700, null],
    ["1,500", 150, 150000],
    ["12", 1200, 1200],
    ["1,2,3", 12300, 12300],
  ])("reads %j as %i there, %j elsewhere", (text, there, elsewhere) => {
    expect([readMoney(text, "USD", true).minor, readMoney(text).minor]).toEqual([there, elsewhere]);
  });
});

describe("the largest amount kept exactly", () => {
  it.each([
    ["USD", "90,071,992,547,409.91"],
    ["JPY", "9,007,199,254,740,991"],
    ["BHD", "9,007,199,254,740.991"],
  ])("is %s %s", (cur, text) => {
    expect(largestAmount(cur)).toBe(text);
    expect(parseMoney(text, cur)).toBe(Number.MAX_SAFE_INTEGER);
  });

  it.each([
    ["90071992547409.92", "USD", "“90071992547409.92” is too large: an amount can be at most 90,071,992,547,409.91"],
    [" (100,000,000,000,000) ", "USD", "“(100,000,000,000,000)” is too large: an amount can be at most 90,071,992,547,409.91"],
    ["9".repeat(400), "JPY", `“${"9".repeat(400)}” is too large: an amount can be at most 9,007,199,254,740,991`],
    ["90071992547409.91", "USD", null],
    ["abc", "USD", null],
    ["", "USD", null],
  ])("%j in %s: %s", (text, cur, message) => {
    expect(amountLimitError(text, cur)).toBe(message);
    if (message !== null) expect(parseMoney(text, cur)).toBeNull();
  });
});

it("refuses a long run of digits with a stray character after it, reading it once", () => {
  expect(parseMoney(`${"1".repeat(50_000)}x`)).toBeNull();
});

describe("parseNumber", () => {
  it.each([
    ["1,234.5", 1234.5],
    ["(5)", null],
    ["abc", null],
    ["-3", -3],
    ["1e3", 1000],
    ["12.5%", 12.5],
    ["1e999", null],
    [" ", null],
  ] as const)("%j gives %s", (text, value) => {
    expect(parseNumber(text)).toBe(value);
  });
});

describe("what a person types", () => {
  // Each text as an amount in USD, BHD and JPY, and as a number (shares, a price, a rate): a comma
  // before three digits groups thousands, before any other count of digits it is the decimal comma,
  // and commas that are neither make the text no number at all. A group of thousands never begins
  // with a lone 0, so a comma after one is the decimal comma whatever follows.
  it.each([
    ["1,5", 150, 1500, 2, 1.5],
    ["12,50", 1250, 12500, 13, 12.5],
    ["4,95", 495, 4950, 5, 4.95],
    ["6,5", 650, 6500, 7, 6.5],
    [",5", 50, 500, 1, 0.5],
    ["1,2345", 123, 1235, 1, 1.2345],
    ["1.234,5678", 123457, 1234568, 1235, 1234.5678],
    ["1.234,56", 123456, 1234560, 1235, 1234.56],
    ["1,234.56", 123456, 1234560, 1235, 1234.56],
    ["1,500", 150000, 1500, 1500, 1500],
    ["1,250", 125000, 1250, 1250, 1250],
    ["0,125", 13, 125, 0, 0.125],
    ["0,500", 50, 500, 1, 0.5],
    ["0,050", 5, 50, 0, 0.05],
    ["0,12", 12, 120, 0, 0.12],
    ["0,1234", 12, 123, 0, 0.1234],
    ["-0,125", -13, -125, 0, -0.125],
    ["12,345,678", 1234567800, 12345678000, 12345678, 12345678],
    ["(4,95)", -495, -4950, -5, -4.95],
    ["€ 12,50", 1250, 12500, 13, 12.5],
    ["0,50,5", null, null, null, null],
    ["1,2,3", null, null, null, null],
    ["0,125,000", null, null, null, null],
    ["12,34.5", null, null, null, null],
    ["1234,567", null, 1234567, null, null],
    [",500", null, null, null, null],
    ["1,", null, null, null, null],
    ["abc", null, null, null, null],
  ] as const)("%j is %s in USD, %s in BHD, %s in JPY, and the number %s", (text, usd, bhd, jpy, number) => {
    expect([parseTypedMoney(text, "USD"), parseTypedMoney(text, "BHD"), parseTypedMoney(text, "JPY"), parseTypedNumber(text)]).toEqual([usd, bhd, jpy, number]);
  });

  it.each([
    ["6,5 %", 6.5],
    ["12.5%", 12.5],
    ["1e3", 1000],
    ["-2", -2],
    ["$1,100", 1100],
    ["1e999", null],
    ["12 shares", null],
    ["", null],
  ] as const)("reads the number %j as %s", (text, number) => {
    expect(parseTypedNumber(text)).toBe(number);
  });

  it("refuses a long run of digits with a stray comma or character, reading it once", () => {
    expect([parseTypedMoney(`${"1".repeat(50_000)},1,`), parseTypedNumber(`${"1".repeat(50_000)}x`)]).toEqual([null, null]);
  });
});

describe("formatMoney and formatAmount", () => {
  it.each([
    [formatMoney, -123456, "USD", "-$1,234.56"],
    [formatMoney, 1235, "JPY", "¥1,235"],
    [formatMoney, 1234567, "EUR", "€12,345.67"],
    [formatMoney, 12345, "BHD", "BHD\u00a012.345"],
    [formatAmount, -50, "USD", "-0.50"],
    [formatAmount, 12345, "USD", "123.45"],
    [formatAmount, 1234567, "USD", "12,345.67"],
    [formatAmount, 1234567, "JPY", "1,234,567"],
  ] as const)("%o(%i, %s) is %s", (format, minor, cur, text) => {
    expect(format(minor, cur)).toBe(text);
  });

  it("refuses a currency text that is not a code", () => {
    expect(() => formatMoney(100, "EURO")).toThrow();
  });
});
