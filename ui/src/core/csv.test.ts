import { describe, expect, it } from "vitest";
import type { RegisterRow } from "./register";
import { csvAmount, csvCell, toCsv } from "./csv";
import { registerCsv } from "../register/registerCsv";

describe("toCsv", () => {
  it("ends every row with CR LF, also a lone header", () => {
    expect(toCsv(["A", "B"], [])).toBe("A,B\r\n");
  });

  it("quotes only cells holding a quote, a comma or a line break", () => {
    const cells = ["Smith, John", 'He said "hi"', "two\nlines", "trailing ", " ;x", null, 0];
    expect(toCsv(["x"], [cells])).toBe('x\r\n"Smith, John","He said ""hi""","two\nlines",trailing , ;x,,0\r\n');
  });
});

describe("csvCell", () => {
  it.each([
    ["=HYPERLINK(\"http://x\")", `"'=HYPERLINK(""http://x"")"`],
    ["+1+2", "'+1+2"],
    ["-2+3", "'-2+3"],
    ["@SUM(A1)", "'@SUM(A1)"],
    ["\t=1", "'\t=1"],
    ["\r=1", `"'\r=1"`],
    ["a=1", "a=1"],
    ["-1500", "-1500"],
    ["+12.50", "+12.50"],
    [-0.05, "-0.05"],
    [-1e-7, "-1e-7"],
  ])("writes %j as %s, a formula behind an apostrophe", (value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });
});

describe("csvAmount", () => {
  it.each([
    [123456, "USD", "1234.56"],
    [-5, "USD", "-0.05"],
    [1234, "JPY", "1234"],
    [1234, "BHD", "1.234"],
    [0, "EUR", "0.00"],
    [12345, "KWD", "12.345"],
    [100.5, "USD", "1.01"],
    [-0.4, "USD", "0.00"],
  ])("%d %s gives %s", (minor, cur, text) => {
    expect(csvAmount(minor, cur)).toBe(text);
  });
});

describe("registerCsv", () => {
  const row: RegisterRow = {
    id: 1, account_id: 1, date: "2024-03-01", num: null, payee: null, memo: null, amount: -1500,
    status: "c", inv_id: null, tags: "Home, Tax", balance: 20000, splits: [],
  };

  it("puts an apostrophe before payees and memos that would open as formulas, never before amounts", () => {
    const imported = { ...row, num: "-12", payee: "=1+2", memo: "@once\nmore", tags: null, amount: -250, balance: -100 };
    expect(registerCsv([imported], () => "+Misc", "USD").split("\r\n")[1]).toBe("2024-03-01,-12,'=1+2,'+Misc,\"'@once\nmore\",,-2.50,c,-1.00");
  });

  it("writes empty cells for missing fields, the tag list quoted, amounts in the currency's digits", () => {
    expect(registerCsv([row], () => "— Split —", "JPY")).toBe(
      "Date,Num,Payee,Category,Memo,Tags,Amount,Cleared,Balance\r\n2024-03-01,,,— Split —,,\"Home, Tax\",-1500,c,20000\r\n",
    );
  });
});
