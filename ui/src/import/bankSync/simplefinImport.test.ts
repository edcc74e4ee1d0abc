import { describe, expect, it } from "vitest";
import type { SimplefinAccount, SimplefinAccountSet, SimplefinTransaction } from "../../platform/simplefinAccounts";
import { BankSyncError } from "../../platform/bankSyncError";
import { simplefinAmount, simplefinToParsedImport, unixToDate } from "./simplefinImport";

const day = (date: string) => Date.parse(`${date}T12:00:00Z`) / 1000;

const account = (fields: Partial<SimplefinAccount> = {}): SimplefinAccount => ({
  id: "acct-1",
  name: "Everyday Checking",
  conn_id: "conn-1",
  currency: "USD",
  balance: "100.00",
  "balance-date": day("2024-03-31"),
  transactions: [],
  ...fields,
});

const oneTxn = (txn: SimplefinTransaction, fields: Partial<SimplefinAccount> = {}) =>
  simplefinToParsedImport({ accounts: [account({ ...fields, transactions: [{ id: "t1", posted: day("2024-03-02"), amount: "-1.00", ...txn }] })] });

describe("SimpleFIN amounts and times", () => {
  it.each([
    ["-4.99", "USD", -499],
    ["12345", "JPY", 12345],
    ["12345.5", "JPY", 12346],
    ["-0.005", "USD", 0],
    ["1.2345", "BHD", 1235],
    [" +.5 ", "USD", 50],
    ["7.", "USD", 700],
    ["", "USD", 0],
    [4.99, "USD", 499],
  ])("reads %j in %s as %i minor units", (text, currency, minor) => {
    expect(simplefinAmount(text, currency)).toBe(minor);
  });

  it.each([["0x1F"], ["1e3"], ["Infinity"], ["1,000.00"], ["$5"], ["12.5.1"], ["-"], ["."], ["9".repeat(400)], ["99999999999999999"], [null], [true]])(
    "refuses %j as a bad amount",
    (text) => {
      expect(() => simplefinAmount(text, "USD")).toThrow(/^bad amount /);
    },
  );

  it("names the text of a bad amount as plain text, and a missing one as missing", () => {
    expect(() => simplefinAmount("<b>1e3</b>\n", "USD")).toThrow("bad amount 1e3");
    expect(() => simplefinAmount(undefined, "USD")).toThrow("bad amount (missing)");
  });

  it.each([
    [0, "1970-01-01"],
    [1_700_000_000, "2023-11-14"],
    ["1700000000", "2023-11-14"],
    [day("2024-02-29") + 43199, "2024-02-29"],
  ])("dates %j as %s in UTC", (seconds, date) => {
    expect(unixToDate(seconds)).toBe(date);
  });

  it.each([[undefined], ["soon"], ["1.7e9"], [1e20], [Number.NaN], [1_700_000_000_000], [-1e11]])("refuses %j as a date", (seconds) => {
    expect(() => unixToDate(seconds)).toThrow(/^bad date /);
  });
});

describe("a SimpleFIN download as a parsed import", () => {
  it("makes one checking account per service account with its posted transactions, pending ones dropped", () => {
    const set: SimplefinAccountSet = {
      connections: [{ conn_id: "conn-1", name: "First <i>Bank</i>" }],
      accounts: [
        account({
          transactions: [
            { id: "t1", posted: day("2024-03-02"), amount: "-4.99", payee: "Coffee", description: "COFFEE #12", memo: "" },
            { id: "t2", posted: day("2024-03-30"), amount: "-15.00", payee: "Pending Shop", pending: true },
            { id: "t3", posted: day("2024-03-03"), amount: "2500", description: "PAYROLL" },
          ],
        }),
        account({ id: "yen", name: "Yen Savings", currency: "JPY", balance: "123450", conn_id: undefined, org: { domain: "bank.example", name: "Yen Bank" } }),
      ],
    };
    expect(simplefinToParsedImport(set)).toEqual({
      format: "bank-sync",
      accounts: [
        {
          name: "First Bank – Everyday Checking",
          type: "checking",
          currency: "USD",
          externalId: "sfin:conn-1:acct-1",
          bankAccountId: "acct-1",
          connection: { key: "conn-1", bank: "First Bank", byOrganisation: false },
          txns: [
            { date: "2024-03-02", amount: -499, payee: "Coffee", memo: "COFFEE #12", fitid: "sfin:t1" },
            { date: "2024-03-03", amount: 250000, payee: "PAYROLL", fitid: "sfin:t3" },
          ],
          inv: [],
          balance: { amount: 10000, date: "2024-03-31" },
        },
        {
          name: "Yen Bank – Yen Savings",
          type: "checking",
          currency: "JPY",
          externalId: "sfin:bank.example:yen",
          bankAccountId: "yen",
          connection: { key: "bank.example", bank: "Yen Bank", byOrganisation: true },
          txns: [],
          inv: [],
          balance: { amount: 123450, date: "2024-03-31" },
        },
      ],
      categories: [],
      securities: [],
      prices: [],
      warnings: [],
    });
  });

  it.each([
    ["neither payee nor memo: the description is the payee", { description: "ACME  CORP" }, { payee: "ACME CORP" }],
    ["a payee and another description: the description is the memo", { payee: "Acme", description: "ACME CORP 123" }, { payee: "Acme", memo: "ACME CORP 123" }],
    ["a description equal to the payee: no memo", { payee: "Acme", description: " Acme " }, { payee: "Acme" }],
    ["a given memo wins", { payee: "Acme", description: "ACME CORP", memo: "refund" }, { payee: "Acme", memo: "refund" }],
    ["a memo without payee", { description: "ACME", memo: "refund" }, { payee: "ACME", memo: "refund" }],
    ["no texts at all", {}, {}],
    ["texts made plain", { payee: "<script>x</script>Shop\u0007\n\tNo. 1", description: "a".repeat(400) }, { payee: "xShop No. 1", memo: "a".repeat(300) }],
  ])("payee and memo: %s", (_, texts, expected) => {
    const [entry] = oneTxn(texts).accounts[0].txns;
    expect({ payee: entry.payee, memo: entry.memo }).toEqual({ payee: undefined, memo: undefined, ...expected });
  });

  it("dates a transaction by the day it was posted", () => {
    expect(oneTxn({ posted: day("2024-03-05") }).accounts[0].txns[0].date).toBe("2024-03-05");
  });

  it.each([
    ["posted 0", { posted: 0 }],
    ["posted \"0\"", { posted: "0" }],
    ["no posted time", { posted: undefined }],
    ["a posted time of null", { posted: null }],
    ["posted 0 though flagged as not pending", { posted: 0, pending: false }],
  ])("takes a transaction with %s as pending and leaves it out, without a warning", (_, times) => {
    const parsed = oneTxn(times);
    expect([parsed.accounts[0].txns, parsed.warnings]).toEqual([[], []]);
  });

  it.each([
    [true, false],
    ["true", false],
    [" TRUE ", false],
    ["yes", false],
    ["1", false],
    [1, false],
    [false, true],
    ["false", true],
    ["0", true],
    [0, true],
    ["", true],
    [null, true],
  ])("takes a pending flag %j as pending: %s is posted", (pending, posted) => {
    expect(oneTxn({ pending }).accounts[0].txns.length).toBe(posted ? 1 : 0);
  });

  it("skips a transaction it cannot read, with a warning naming the account and the transaction", () => {
    const parsed = simplefinToParsedImport({
      accounts: [
        account({
          transactions: [
            { id: "ok-1", posted: day("2024-03-02"), amount: "-1.00" },
            { id: "hex", posted: day("2024-03-02"), amount: "0x1F" },
            { id: "<b>late</b>", posted: "tomorrow", amount: "2.00" },
            { id: "ok-2", posted: day("2024-03-03"), amount: "3.00" },
          ],
        }),
      ],
    });
    expect(parsed.accounts[0].txns.map((t) => t.fitid)).toEqual(["sfin:ok-1", "sfin:ok-2"]);
    expect(parsed.warnings).toEqual([
      "Everyday Checking: skipped transaction hex (bad amount 0x1F)",
      "Everyday Checking: skipped transaction late (bad date tomorrow)",
    ]);
  });

  it.each([
    ["an unreadable balance", { balance: "1e3" }, "SimpleFIN sent an unreadable balance for Savings (bad amount 1e3)."],
    ["a missing balance", { balance: undefined }, "SimpleFIN sent no balance for Savings."],
    ["a balance of null", { balance: null }, "SimpleFIN sent no balance for Savings."],
    ["an unreadable balance date", { "balance-date": "soon" }, "SimpleFIN sent an unreadable balance date for Savings (bad date soon)."],
    ["a missing balance date", { "balance-date": undefined }, "SimpleFIN sent no balance date for Savings."],
  ])("fails the whole download on %s, naming the account and the field", (_, fields, message) => {
    const download = () => simplefinToParsedImport({ accounts: [account({ id: "other" }), account({ name: "Savings", ...fields })] });
    expect(download).toThrow(new BankSyncError(message));
  });

  const miles = "https://www.example.com/flight-miles";
  it.each([
    ["a URL", miles, `Rewards: left out: its currency ${miles} is not money (points or miles, say), and the books keep money only.`],
    ["a word", " <b>points</b> ", "Rewards: left out: its currency points is not money (points or miles, say), and the books keep money only."],
    ["four letters", "usdt", "Rewards: left out: its currency usdt is not money (points or miles, say), and the books keep money only."],
    ["none", undefined, "Rewards: left out: SimpleFIN sent no currency for it."],
  ])("leaves out an account whose currency is %s, saying why, and keeps the others", (_, currency, warning) => {
    const rewards = account({ id: "miles", name: "Rewards", currency, balance: "15000", transactions: [{ id: "m1", posted: day("2024-03-02"), amount: "500" }] });
    const parsed = simplefinToParsedImport({ accounts: [rewards, account()] });
    expect(parsed.accounts.map((a) => a.externalId)).toEqual(["sfin:conn-1:acct-1"]);
    expect(parsed.warnings).toEqual([warning]);
  });

  it.each([
    ["usd", "USD", 1200, -100],
    [" EUR ", "EUR", 1200, -100],
    ["Jpy\n", "JPY", 12, -1],
  ])("reads the ISO code %j whatever its letters' case and the blanks round it, as %s", (currency, code, balance, amount) => {
    const parsed = simplefinToParsedImport({ accounts: [account({ currency, balance: "12", transactions: [{ id: "t1", posted: day("2024-03-02"), amount: "-1" }] })] });
    expect(parsed.warnings).toEqual([]);
    expect(parsed.accounts.map((a) => [a.currency, a.balance?.amount, a.txns[0].amount])).toEqual([[code, balance, amount]]);
  });

  it("says which account of the books an earlier download made for an account in points", () => {
    const rewards = account({ id: "miles", name: "Rewards", currency: miles });
    const held = new Map([["sfin:conn-1:miles", "Bank – Rewards"]]);
    expect(simplefinToParsedImport({ accounts: [rewards] }, held).warnings).toEqual([
      `Rewards: left out: its currency ${miles} is not money (points or miles, say), and the books keep money only. ` +
        "The account “Bank – Rewards” that an earlier download made for it counts its balance as money: delete it to take it out of your totals.",
    ]);
  });

  it("names accounts by the connection, else the organisation, and keys them by connection, domain or organisation", () => {
    const parsed = simplefinToParsedImport({
      connections: [{ conn_id: "c1", name: "Listed Bank" }],
      accounts: [
        account({ id: "a", conn_id: "c1", conn_name: "Own Name" }),
        account({ id: "b", conn_id: "c1" }),
        account({ id: "c", conn_id: undefined, org: { name: "Org Only" } }),
        account({ id: "d", conn_id: undefined, name: "Lonely" }),
      ],
    });
    expect(parsed.accounts.map((a) => [a.name, a.externalId])).toEqual([
      ["Own Name – Everyday Checking", "sfin:c1:a"],
      ["Listed Bank – Everyday Checking", "sfin:c1:b"],
      ["Org Only – Everyday Checking", "sfin:Org Only:c"],
      ["Lonely", "sfin::d"],
    ]);
  });

  it.each([
    [
      "version 2's errlist",
      { errlist: [{ code: "gen.x", msg: "Sign in <b>again</b>" }, { code: "con.auth", message: "Bank login  expired" }, { code: "con.auth", msg: "" }], errors: ["ignored"] },
      ["Sign in again", "Bank login expired", "con.auth"],
    ],
    ["version 1's errors", { errors: ["Bank  down\n"] }, ["Bank down"]],
  ])("shows %s as warnings", (_, messages, warnings) => {
    expect(simplefinToParsedImport({ ...messages, accounts: [] }).warnings).toEqual(warnings);
  });
});
