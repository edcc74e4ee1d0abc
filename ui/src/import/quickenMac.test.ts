// The Quicken for Mac reader on stores generated at test time: in the browser's SQLite from the
// file's bytes, and through the real host (a snapshot attached as qm) when BRAMLOFT_HOST_PIPE names
// the host_pipe tool.

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import initSqlJs from "sql.js";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { listAccounts } from "../core/accounts";
import type { Db } from "../core/db";
import { commandDriver } from "../core/commandDriver";
import { hostPipeSession } from "../core/hostPipeDriver";
import { checkIntegrity } from "../core/integrity";
import { openDb } from "../core/openDb";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { driverFactories, fileContent } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { type ImportPreview, matchImportAccounts, previewImport } from "./importPreview";
import type { ParsedImport } from "./parsedImport";
import {
  damagedQuickenMessage,
  notQuickenMessage,
  QuickenFileError,
  quickenEncryptedMessage,
  readQuickenMacBytes,
  readQuickenMacFile,
  unreadableEntriesMessage,
} from "./quickenMac";
import { noTransactionsWarning } from "./quickenMacEntries";
import { householdStore, QuickenMacStore } from "./quickenMacFixtures";
import { quickenAccountType, quickenInvAction } from "./quickenMacKinds";
import { declaredColumns } from "./quickenMacStore";
import { coreDataDate } from "./quickenMacValues";

const tool = process.env.BRAMLOFT_HOST_PIPE;

function householdExpected(txn: Record<string, number>): ParsedImport {
  const fitid = (name: string) => `qm:${txn[name]}`;
  const loop = (first: string, second: string) => Array.from({ length: 11 }, (_, i) => (i % 2 === 0 ? first : second)).join(":");
  return {
    format: "quicken-mac",
    accounts: [
      {
        name: "Account 7",
        type: "loan",
        externalId: "qm:7",
        txns: [{ date: "2024-01-28", amount: -120050, status: "", fitid: fitid("mortgageFee"), category: "Household:Fees" }],
        inv: [],
      },
      {
        name: "Brokerage",
        type: "investment",
        currency: "USD",
        externalId: "qm:5",
        txns: [
          { date: "2024-02-15", amount: -2000, status: "", fitid: fitid("goneSecurity") },
          { date: "2024-02-16", amount: 321, status: "", fitid: fitid("noPosition"), category: "Investment Income" },
        ],
        inv: [
          { date: "2024-01-03", action: "buy", security: "Acme Corp", symbol: "ACME", qty: 10, amount: 100000, fee: 495, memo: "opening buy", fitid: fitid("buy") },
          { date: "2024-01-20", action: "div", security: "Index Fund", symbol: "IDX", amount: 1234, fee: 0, fitid: fitid("dividend"), incomeCategory: "Investment Income:Dividends" },
          {
            date: "2024-02-01",
            action: "sell",
            security: "Acme Corp",
            symbol: "ACME",
            qty: 4,
            amount: 60000,
            fee: 495,
            fitid: fitid("sell"),
            lotPicks: [{ lotFitid: fitid("buy"), qty: 4 }],
          },
          { date: "2024-02-05", action: "split", security: "Acme Corp", symbol: "ACME", qty: 1.5, amount: 0, fee: 0, fitid: fitid("split") },
          { date: "2024-02-10", action: "reinv", security: "Index Fund", symbol: "IDX", qty: 0.5, amount: 5000, fee: 0, fitid: fitid("reinvest") },
          { date: "2024-02-12", action: "shrsin", security: "ZZZ", symbol: "ZZZ", qty: 7, amount: 0, fee: 0, fitid: fitid("sharesIn") },
        ],
        holdings: [
          { security: "Acme Corp", symbol: "ACME", qty: 9 },
          { security: "Index Fund", symbol: "IDX", qty: 5.5 },
        ],
      },
      {
        name: "Checking",
        type: "checking",
        currency: "USD",
        externalId: "qm:8F2C-CHK",
        txns: [
          { date: "2001-01-01", amount: 750, status: "", fitid: fitid("undated") },
          { date: "2024-01-05", amount: 250000, payee: "Employer Inc", status: "c", fitid: fitid("salary"), category: "Income:Salary" },
          {
            date: "2024-01-08",
            amount: -12055,
            memo: "Weekly shop",
            num: "1001",
            status: "R",
            fitid: fitid("shop"),
            splits: [
              { amount: -10000, memo: "food", category: "Food:Groceries" },
              { amount: -2055, memo: "snacks", category: "Food" },
            ],
            tags: ["Vacation", "Reimbursable", "Excluded from reports"],
          },
          { date: "2024-01-10", amount: -50000, status: "", fitid: fitid("toSavings"), transfer: "Savings" },
          { date: "2024-01-12", amount: -11000, status: "c", fitid: fitid("toEuro"), transfer: "Euro Account", transferAmount: 10000, counterStatus: "R" },
          { date: "2024-01-15", amount: -30000, memo: "card payment", status: "", fitid: fitid("cardPayment"), transfer: "Visa" },
          { date: "2024-01-18", amount: -4210, payee: "Corner Grocer", status: "", fitid: fitid("unknownTransfer"), category: "Food:Groceries" },
          { date: "2024-01-25", amount: -999, status: "", fitid: fitid("posted") },
        ],
        inv: [],
      },
      { name: "Euro Account", type: "checking", currency: "EUR", externalId: "qm:4", txns: [], inv: [] },
      {
        name: "Savings",
        type: "savings",
        currency: "USD",
        externalId: "qm:2",
        txns: [
          { date: "2024-01-10", amount: 50000, status: "", fitid: fitid("fromChecking"), transfer: "Checking" },
          { date: "2024-01-16", amount: -5000, status: "", fitid: fitid("sent"), transfer: "Checking" },
        ],
        inv: [],
      },
      {
        name: "Visa",
        type: "credit",
        currency: "USD",
        externalId: "qm:3",
        txns: [{ date: "2024-01-26", amount: -2550, payee: "Corner Grocer", status: "", fitid: fitid("noEntries") }],
        inv: [],
      },
      {
        name: "Yen Cash",
        type: "cash",
        currency: "JPY",
        externalId: "qm:8",
        txns: [{ date: "2024-01-27", amount: -1500, status: "", fitid: fitid("yen"), category: "Food" }],
        inv: [],
      },
    ],
    categories: [
      { path: "Income", income: true },
      { path: "Income:Salary", income: true },
      { path: "Food", income: false },
      { path: "Food:Groceries", income: false },
      { path: "Investment Income", income: true },
      { path: "Investment Income:Dividends", income: true },
      { path: "Food:?", income: false },
      { path: loop("Loop A", "Loop B"), income: false },
      { path: loop("Loop B", "Loop A"), income: false },
      { path: "Household", income: false },
      { path: "Household:Fees", income: false },
    ],
    securities: [
      { name: "Acme Corp", symbol: "ACME" },
      { name: "Index Fund", symbol: "IDX" },
      { name: "ZZZ", symbol: "ZZZ" },
    ],
    prices: [
      { security: "Acme Corp", date: "2024-01-31", price: 12.5 },
      { security: "Index Fund", date: "2024-02-29", price: 99.5 },
    ],
    warnings: [
      "2 transaction(s) skipped (no account or no security).",
      "1 transfer entry with an unknown other account imported without a transfer: check them after import.",
      "1 transaction(s) had no date and were imported on 2001-01-01.",
    ],
  };
}

/** A store of another version of the program: neither entity numbers nor tag types, so kinds come from names. */
async function olderStore(): Promise<Uint8Array> {
  const s = new QuickenMacStore({ omitTables: ["Z_PRIMARYKEY"], omitColumns: { ZTAG: ["ZTYPE"] } });
  const checking = s.account("Checking", "CHECKING", "USD");
  const names = ["Salary", "Bonuses", "Dividend Income", "Groceries", "Transfer", "Misc Exp (Inv)", "Misc Expense (Inv)", "Reinvest Dividend", "Opening Balance"];
  const [salary] = names.map((n) => s.category(n, 9));
  s.userTag("Vacation");
  s.txn(checking, { entered: "2024-03-01", kind: "investment" }, [{ amount: 10, category: salary }]);
  return s.bytes();
}

/** Files whose books cannot be read, with what the person is told, whichever road reads them. */
const brokenStores: [string, () => Promise<Uint8Array>, string][] = [
  ["a store without its entries table", () => householdStore({ omitTables: ["ZCASHFLOWTRANSACTIONENTRY"] }).store.bytes(), unreadableEntriesMessage],
  ["a store whose entries lack their amounts", () => householdStore({ omitColumns: { ZCASHFLOWTRANSACTIONENTRY: ["ZAMOUNT"] } }).store.bytes(), unreadableEntriesMessage],
  ["a store whose entries lack their transactions", () => householdStore({ omitColumns: { ZCASHFLOWTRANSACTIONENTRY: ["ZPARENT"] } }).store.bytes(), unreadableEntriesMessage],
  ["a store whose transactions lack their accounts", () => householdStore({ omitColumns: { ZTRANSACTION: ["ZACCOUNT"] } }).store.bytes(), unreadableEntriesMessage],
  ["a store whose entries table is empty", () => householdStore({ extraSql: ["DELETE FROM ZCASHFLOWTRANSACTIONENTRY"] }).store.bytes(), unreadableEntriesMessage],
  ["a store whose entries belong to no transaction", () => householdStore({ extraSql: ["UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZPARENT = ZPARENT + 1000"] }).store.bytes(), unreadableEntriesMessage],
  ["a store whose transactions table is empty", () => householdStore({ extraSql: ["DELETE FROM ZTRANSACTION"] }).store.bytes(), unreadableEntriesMessage],
  ["a store cut short in its first page", async () => (await householdStore().store.bytes()).slice(0, 100), damagedQuickenMessage],
  ["a store cut short halfway", async () => (await householdStore().store.bytes()).slice(0, 30_000), damagedQuickenMessage],
];

/** A small store spoiled by one statement: Acme's entry is the first, the trade the third transaction. */
function spoiledStore(spoil: string): Promise<Uint8Array> {
  const s = new QuickenMacStore({ extraSql: [spoil] });
  const checking = s.account("Checking", "CHECKING", "USD");
  const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
  const position = s.position(brokerage, s.security("Acme Corp", "ACME"));
  s.txn(checking, { entered: "2024-01-05", payee: s.payee("Acme") }, [{ amount: -5 }]);
  s.txn(checking, { entered: "2024-01-06", payee: s.payee("Shop") }, [{ amount: -7 }]);
  s.txn(brokerage, { kind: "investment", entered: "2024-01-08", position, units: 2, amount: -20, commission: 1 });
  return s.bytes();
}

/** Amounts a store holds but no road can read, what the warning quotes of each, and the entry it names. */
const unreadableAmounts: [string, string, string, string][] = [
  ["an entry's amount left NULL", "UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZAMOUNT = NULL WHERE Z_PK = 1", "", "2024-01-05 (Acme)"],
  ["an entry's amount stored as infinity", "UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZAMOUNT = 1e999 WHERE Z_PK = 1", "Inf", "2024-01-05 (Acme)"],
  ["an entry's amount stored as a blob", "UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZAMOUNT = X'2D35' WHERE Z_PK = 1", "binary value", "2024-01-05 (Acme)"],
  ["an entry whose transaction is gone", "UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZPARENT = 99 WHERE Z_PK = 1", "", "2024-01-05 (Acme)"],
  ["a commission stored as infinity", "UPDATE ZTRANSACTION SET ZCOMMISSION = -1e999 WHERE Z_PK = 3", "-Inf", "2024-01-08 (Acme Corp)"],
  ["a trade's amount stored as a blob", "UPDATE ZTRANSACTION SET ZAMOUNT = X'00' WHERE Z_PK = 3", "binary value", "2024-01-08 (Acme Corp)"],
];

const unreadableWarning = (text: string, entry: string) => `Unreadable amount "${text}" on ${entry}: left unticked (imported as 0 if ticked)`;

/** Each entry's date, and whether it starts unticked for an amount that could not be read. */
const unticked = (parsed: ParsedImport) =>
  parsed.accounts.flatMap((a) => [...a.txns, ...a.inv]).map((e) => [e.date, e.unreadableAmount === true]);

/** Checks that only the named entry is marked and told, whichever road read the store. */
function expectUnreadable(parsed: ParsedImport, text: string, entry: string): void {
  const date = entry.slice(0, 10);
  expect(unticked(parsed).sort()).toEqual(["2024-01-05", "2024-01-06", "2024-01-08"].map((d) => [d, d === date]));
  expect(parsed.warnings).toEqual([unreadableWarning(text, entry)]);
}

/** A trade's shares a store holds but no road can use, and what the warning says of each: the trade is never booked as income. */
const unusableShares: [string, string, string][] = [
  ["a buy whose units are NULL", "UPDATE ZTRANSACTION SET ZUNITS = NULL WHERE Z_PK = 3", "No shares on 2024-01-08 (Acme Corp)"],
  ["a buy whose units and amount are NULL", "UPDATE ZTRANSACTION SET ZUNITS = NULL, ZAMOUNT = NULL WHERE Z_PK = 3", "No shares on 2024-01-08 (Acme Corp)"],
  ["a buy whose units are a blob", "UPDATE ZTRANSACTION SET ZUNITS = X'02' WHERE Z_PK = 3", 'Unreadable shares "binary value" on 2024-01-08 (Acme Corp)'],
  ["a buy of units too few to keep", "UPDATE ZTRANSACTION SET ZUNITS = 1e-300 WHERE Z_PK = 3", 'Shares "1e-300" on 2024-01-08 (Acme Corp) round to 0 (6 decimals kept)'],
  ["a buy of no units", "UPDATE ZTRANSACTION SET ZUNITS = 0 WHERE Z_PK = 3", "No shares on 2024-01-08 (Acme Corp)"],
];

/** A text of `n` characters, as the store holds it. */
const storeText = (n: number) => `printf('%.*c', ${n}, 'n')`;
const keptText = "n".repeat(10_000);
const cutWarning = (what: string) => `${what} "${"n".repeat(40)}\u2026" cut to its first 10,000 characters`;
const checking = (parsed: ParsedImport) => parsed.accounts.find((a) => a.type === "checking")!;
const trade = (parsed: ParsedImport) => parsed.accounts.find((a) => a.type === "investment")!.inv[0];

/** Texts of the store too long to keep, where the import shows each, and how the warning names it. */
const longTexts: [string, string, (parsed: ParsedImport) => unknown, string][] = [
  ["a note of 17 MiB", `UPDATE ZTRANSACTION SET ZNOTE = ${storeText(17 << 20)} WHERE Z_PK = 1`, (p) => checking(p).txns[0].memo, "Note on 2024-01-05 (Acme)"],
  ["a note of 20,000 characters", `UPDATE ZTRANSACTION SET ZNOTE = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).txns[0].memo, "Note on 2024-01-05 (Acme)"],
  ["a trade's note", `UPDATE ZTRANSACTION SET ZNOTE = ${storeText(20_000)} WHERE Z_PK = 3`, (p) => trade(p).memo, "Note on 2024-01-08 (Acme Corp)"],
  ["a check number", `UPDATE ZTRANSACTION SET ZCHECKNUMBER = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).txns[0].num, "Number on 2024-01-05 (Acme)"],
  ["a split's memo", `UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZNOTE = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).txns[0].memo, "Split memo on 2024-01-05 (Acme)"],
  ["a payee", `UPDATE ZUSERPAYEE SET ZNAME = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).txns[0].payee, "Payee"],
  ["a category", `INSERT INTO ZTAG (Z_PK, Z_ENT, ZTYPE, ZNAME) VALUES (9, 3, 1, ${storeText(20_000)}); UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZCATEGORYTAG = 9 WHERE Z_PK = 1`,
    (p) => [p.categories[0].path, checking(p).txns[0].category].join() === `${keptText},${keptText}` && keptText, "Category or tag"],
  ["an account's name", `UPDATE ZACCOUNT SET ZNAME = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).name, "Account name"],
  ["an account's id", `UPDATE ZACCOUNT SET ZGUID = ${storeText(20_000)} WHERE Z_PK = 1`, (p) => checking(p).externalId?.slice("qm:".length), "Account id"],
  ["a security's name", `UPDATE ZSECURITY SET ZNAME = ${storeText(20_000)}`, (p) => [p.securities[0].name, trade(p).security].join() === `${keptText},${keptText}` && keptText, "Security name"],
  ["a ticker", `UPDATE ZSECURITY SET ZTICKER = ${storeText(20_000)}`, (p) => trade(p).symbol, "Ticker"],
];

/** Checks that the text comes in as its first 10,000 characters, and the cut is told, whichever road read the store. */
function expectCut(parsed: ParsedImport, shown: (parsed: ParsedImport) => unknown, what: string): void {
  expect(shown(parsed)).toBe(keptText);
  expect(parsed.warnings).toEqual([cutWarning(what)]);
}

/** Checks that the trade alone starts unticked, as a buy of no shares, and is told, whichever road read the store. */
function expectUntickedTrade(parsed: ParsedImport, warning: string): void {
  expect(unticked(parsed).sort()).toEqual([["2024-01-05", false], ["2024-01-06", false], ["2024-01-08", true]]);
  expect(parsed.accounts.flatMap((a) => a.inv).map((i) => [i.action, i.qty ?? 0])).toEqual([["buy", 0]]);
  expect(parsed.warnings).toEqual([`${warning}: left unticked (imported as 0 if ticked)`]);
}

async function readError(read: Promise<unknown>): Promise<unknown> {
  return read.then(
    () => expect.unreachable("the read succeeded"),
    (failure: unknown) => failure,
  );
}

describe("readQuickenMacBytes", () => {
  it("reads a household's store into accounts, entries, categories, securities, prices and holdings", async () => {
    const { store, txn } = householdStore();
    expect(await readQuickenMacBytes(await store.bytes())).toEqual(householdExpected(txn));
  });

  it("reads a store without dates in the order of its rows, every entry on 2001-01-01", async () => {
    const s = new QuickenMacStore({ omitColumns: { ZTRANSACTION: ["ZENTEREDDATE", "ZPOSTEDDATE"] } });
    const a = s.account("Checking", "CHECKING", "USD");
    const ids = ["2024-03-03", "2024-03-02", "2024-03-01"].map((entered) => s.txn(a, { entered }, [{ amount: -1 }]));
    const parsed = await readQuickenMacBytes(await s.bytes());
    expect(parsed.accounts[0].txns.map((t) => [t.fitid, t.date])).toEqual(ids.map((id) => [`qm:${id}`, "2001-01-01"]));
    expect(parsed.warnings).toEqual(["3 transaction(s) had no date and were imported on 2001-01-01."]);
  });

  it("reads an amount that is no number, or too large to keep exactly, as 0, its entry marked to start unticked and named in a warning", async () => {
    const s = new QuickenMacStore({ extraSql: ["UPDATE ZCASHFLOWTRANSACTIONENTRY SET ZAMOUNT = 'twelve' WHERE Z_PK = 2"] });
    const checking = s.account("Checking", "CHECKING", "USD");
    const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
    const acme = s.payee("Acme");
    const position = s.position(brokerage, s.security("Acme Corp", "ACME"));
    s.txn(checking, { entered: "2024-01-05", payee: acme }, [{ amount: 1e300 }]);
    s.txn(checking, { entered: "2024-01-06" }, [{ amount: -5 }, { amount: 1 }]);
    s.txn(checking, { entered: "2024-01-07" }, [{ amount: -7 }]);
    s.txn(brokerage, { kind: "investment", entered: "2024-01-08", position, units: 2, amount: -20, commission: 1e300 });
    const parsed = await readQuickenMacBytes(await s.bytes());
    const [broker, bank] = parsed.accounts;
    expect(bank.txns.map((t) => [t.amount, t.splits?.map((p) => p.amount), t.unreadableAmount])).toEqual([[0, undefined, true], [100, [0, 100], true], [-700, undefined, undefined]]);
    expect(broker.inv.map((i) => [i.action, i.amount, i.fee, i.unreadableAmount])).toEqual([["buy", 2000, 0, true]]);
    expect(parsed.warnings).toEqual([
      unreadableWarning("1e+300", "2024-01-05 (Acme)"),
      unreadableWarning("twelve", "2024-01-06"),
      unreadableWarning("1e+300", "2024-01-08 (Acme Corp)"),
    ]);
  });

  it.each(unreadableAmounts)("leaves %s unticked, named in a warning, never booked as 0 in silence", async (_, spoil, text, entry) => {
    expectUnreadable(await readQuickenMacBytes(await spoiledStore(spoil)), text, entry);
  });

  it.each(unusableShares)("leaves %s unticked as a buy, named in a warning, never booked as income", async (_, spoil, warning) => {
    expectUntickedTrade(await readQuickenMacBytes(await spoiledStore(spoil)), warning);
  });

  it.each(longTexts)("keeps the first 10,000 characters of %s, and says so", async (_, spoil, shown, what) => {
    expectCut(await readQuickenMacBytes(await spoiledStore(spoil)), shown, what);
  });

  it("reads income of a negative amount as its size, with a warning", async () => {
    const s = new QuickenMacStore();
    const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
    const position = s.position(brokerage, s.security("Acme Corp", "ACME"));
    const dividend = s.category("Dividend", 0);
    s.txn(brokerage, { kind: "investment", entered: "2024-02-05", position }, [{ amount: -7.5, category: dividend }]);
    const parsed = await readQuickenMacBytes(await s.bytes());
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.amount])).toEqual([["div", 750]]);
    expect(parsed.warnings).toEqual(['Negative total "-7.50" on 2024-02-05 (Acme Corp) read as 7.50']);
  });

  it("reads a split of a negative ratio as its size, with a warning", async () => {
    const s = new QuickenMacStore();
    const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
    const position = s.position(brokerage, s.security("Acme Corp", "ACME"));
    s.txn(brokerage, { kind: "investment", entered: "2024-02-05", position, numerator: -3, denominator: 2 }, [{ amount: 0 }]);
    const parsed = await readQuickenMacBytes(await s.bytes());
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.qty])).toEqual([["split", 1.5]]);
    expect(parsed.warnings).toEqual(["Split of Acme Corp on 2024-02-05 has a negative ratio -1.5; read as 1.5"]);
  });

  it("says so when the store holds no transactions at all", async () => {
    const parsed = await readQuickenMacBytes(await spoiledStore("DELETE FROM ZTRANSACTION; DELETE FROM ZCASHFLOWTRANSACTIONENTRY"));
    expect(parsed.accounts.map((a) => [a.name, a.txns.length + a.inv.length])).toEqual([["Brokerage", 0], ["Checking", 0]]);
    expect(parsed.warnings).toEqual([noTransactionsWarning]);
  });

  it("tells categories apart by their names when the store has no types, and every tag is a category", async () => {
    const parsed = await readQuickenMacBytes(await olderStore());
    expect(parsed.categories).toEqual([
      { path: "Salary", income: true },
      { path: "Bonuses", income: false },
      { path: "Dividend Income", income: true },
      { path: "Groceries", income: false },
      { path: "Misc Exp (Inv)", income: false },
      { path: "Vacation", income: false },
    ]);
    // Without entity numbers nothing marks an investment transaction but a position.
    expect(parsed.accounts[0].txns).toEqual([{ date: "2024-03-01", amount: 1000, status: "", fitid: "qm:1", category: "Salary" }]);
  });

  it("reads tables and columns whatever their letter case", async () => {
    const db = new (await initSqlJs()).Database();
    db.run("CREATE TABLE zAccount (z_pk INTEGER PRIMARY KEY, zName VARCHAR, zCurrency VARCHAR)");
    db.run("CREATE TABLE ztransaction (z_pk INTEGER PRIMARY KEY, zaccount INTEGER, zenteredDate TIMESTAMP, zAmount DECIMAL)");
    db.run("INSERT INTO zAccount VALUES (1, 'Checking', 'usd'); INSERT INTO ztransaction VALUES (4, 1, 0, -12.5)");
    const parsed = await readQuickenMacBytes(db.export());
    expect(parsed.accounts).toEqual([
      { name: "Checking", type: "checking", currency: "USD", externalId: "qm:1", txns: [{ date: "2001-01-01", amount: -1250, status: "", fitid: "qm:4" }], inv: [] },
    ]);
  });

  it("reads the names of the store as data: a link table or column that is no plain name is passed over", async () => {
    const hostile = [
      `CREATE TABLE "Z_9 ) UNION SELECT ZNAME, ZNAME FROM ZACCOUNT --USERTAGS" (Z_9CASHFLOWTRANSACTIONENTRIES INTEGER, Z_4USERTAGS INTEGER)`,
      `INSERT INTO "Z_9 ) UNION SELECT ZNAME, ZNAME FROM ZACCOUNT --USERTAGS" VALUES (1, 18)`,
      `CREATE TABLE Z_10USERTAGS (Z_10CASHFLOWTRANSACTIONENTRIES INTEGER, "Z_4USERTAGS FROM ZACCOUNT; --" INTEGER)`,
      `INSERT INTO Z_10USERTAGS VALUES (1, 18)`,
    ];
    const { store, txn } = householdStore({ extraSql: hostile });
    expect(await readQuickenMacBytes(await store.bytes())).toEqual(householdExpected(txn));
  });

  it.each([
    ["an empty file", async () => new Uint8Array(), quickenEncryptedMessage],
    ["a store whose data tables are hidden", () => new QuickenMacStore({ omitTables: ["ZTRANSACTION"] }).bytes(), quickenEncryptedMessage],
    ["random bytes", async () => Uint8Array.from({ length: 4096 }, (_, i) => (i * 7919) % 251), quickenEncryptedMessage],
    ["another program's database", () => new QuickenMacStore({ omitTables: ["ZACCOUNT", "Z_METADATA"] }).bytes(), notQuickenMessage],
    ...brokenStores,
  ])("refuses %s with a message for the user", async (_, bytes, message) => {
    const failure = await readError(readQuickenMacBytes(await bytes()));
    expect(failure).toBeInstanceOf(QuickenFileError);
    expect((failure as Error).message).toBe(message);
  });
});

describe.each(driverFactories)("a Quicken for Mac file's transfers on the $name road", ({ open }) => {
  /** Transfers split on both sides, within dollars and from dollars to euros. */
  async function splitTransfers(): Promise<Uint8Array> {
    const s = new QuickenMacStore();
    const checking = s.account("Checking", "CHECKING", "USD");
    const savings = s.account("Savings", "SAVINGS", "USD");
    const euro = s.account("Euro", "CHECKING", "EUR");
    const food = s.category("Food", 1);
    const bonus = s.category("Bonus", 2);
    s.txn(checking, { entered: "2024-01-11", status: 1 }, [{ amount: -100, quickenId: 401, transfer: "402" }, { amount: -20, category: food }]);
    s.txn(savings, { entered: "2024-01-11" }, [{ amount: 100, quickenId: 402, transfer: "401" }, { amount: 5, category: bonus }]);
    s.txn(euro, { entered: "2024-01-12", status: 2 }, [{ amount: 3, category: bonus }, { amount: 100, quickenId: 502, transfer: "501" }]);
    s.txn(checking, { entered: "2024-01-12" }, [{ amount: -7, category: food }, { amount: -110, quickenId: 501, transfer: "502" }]);
    return s.bytes();
  }

  const commit = (db: Db, preview: ImportPreview) => db.tx((t) => commitImportPreview(t, preview), "Import");
  const balances = async (db: Db) => (await listAccounts(db)).map((a) => [a.name, a.balance]);
  const transferLines = (db: Db) =>
    db.query(
      `SELECT a.name AS account, s.amount, o.name AS other, l.amount AS linked, t.status FROM splits s JOIN transactions t ON t.id = s.txn_id
       JOIN accounts a ON a.id = t.account_id JOIN accounts o ON o.id = s.transfer_account_id JOIN splits l ON l.id = s.link_split_id
       ORDER BY a.name, s.amount`,
    );

  it("books a transfer split on both sides once, each side's lines in its own money, imported twice and again after its undo", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const before = await fileContent(db);
    const bytes = await splitTransfers();
    for (const round of ["first", "after the undo"]) {
      const parsed = await readQuickenMacBytes(bytes);
      const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
      expect(preview.accounts.flatMap((a) => a.txns.map((t) => t.status)), round).toEqual(["new", "new", "new", "new"]);
      expect(await commit(db, preview)).toMatchObject({ transactions: 4 });
      expect(await balances(db)).toEqual([
        ["Checking", -23700],
        ["Euro", 10300],
        ["Savings", 10500],
      ]);
      expect(await transferLines(db)).toEqual([
        { account: "Checking", amount: -11000, other: "Euro", linked: 10000, status: "" },
        { account: "Checking", amount: -10000, other: "Savings", linked: 10000, status: "c" },
        { account: "Euro", amount: 10000, other: "Checking", linked: -11000, status: "R" },
        { account: "Savings", amount: 10000, other: "Checking", linked: -10000, status: "" },
      ]);
      expect(await checkIntegrity(db)).toEqual([]);

      const again = await previewImport(db, await readQuickenMacBytes(bytes), await matchImportAccounts(db, parsed));
      expect(again.accounts.flatMap((a) => a.txns.filter((t) => t.include))).toEqual([]);
      expect(await undoLast(db)).toBe("Import");
      expect(await fileContent(db)).toEqual(before);
    }
  });
});

describe("the store's catalogue and values", () => {
  it("reads each column's name and type from CREATE TABLE texts, constraints aside", () => {
    const sql = `CREATE TABLE ZT ( Z_PK INTEGER PRIMARY KEY, "ZNAME" VARCHAR, [ZAMOUNT] DECIMAL(10, 2), \`zNote\` , 9BAD INTEGER, CONSTRAINT c CHECK (a, b), PRIMARY KEY (Z_PK, ZNAME), foreign key (x) references y )`;
    expect(declaredColumns(sql)).toEqual([
      { name: "Z_PK", type: "INTEGER" },
      { name: "ZNAME", type: "VARCHAR" },
      { name: "ZAMOUNT", type: "DECIMAL" },
      { name: "ZNOTE", type: "" },
    ]);
  });

  it.each([
    [0, "2001-01-01"],
    [-1, "2000-12-31"],
    [86_399.9, "2001-01-01"],
    ["86400", "2001-01-02"],
    [1e15, null],
    ["soon", null],
    [null, null],
  ])("dates the Core Data time %s as %s", (value, date) => {
    expect(coreDataDate(value)).toBe(date);
  });

  it.each([
    ["SAVINGS", "savings"], ["Savings Plus", "checking"], ["CreditCard", "credit"], ["CASH", "cash"], ["Roth IRA", "investment"],
    ["401(k)", "investment"], ["HSA", "investment"], ["Home Mortgage", "loan"], ["Other Liability", "liability"],
    ["Real Estate", "checking"], ["RealEstate", "asset"], ["Vehicle", "asset"], [undefined, "checking"],
  ] as const)("takes the account type %s as %s", (name, type) => {
    expect(quickenAccountType(name)).toBe(type);
  });

  it.each([
    ["Misc", 0, 0, true, "split"], ["Reinvest LT", 5, -100, false, "reinv"], ["Return of Capital", 0, 50, false, "retcap"],
    ["Transfer Out", -3, 0, false, "shrsout"], ["Add Shares", 3, 0, false, "shrsin"], ["Sold", -1, 10, false, "sell"],
    ["Bought", 1, -10, false, "buy"], ["Capital Gain Dist", 0, 10, false, "div"], [undefined, 2, -10, false, "buy"],
    [undefined, 2, 0, false, "shrsin"], [undefined, -2, 10, false, "sell"], [undefined, -2, 0, false, "shrsout"], [undefined, 0, 10, false, "div"],
    [undefined, null, 10, false, "div"], [undefined, null, -100, false, "buy"], [undefined, null, 0, false, "buy"], [undefined, 0, -10, false, "buy"],
  ] as const)("takes the investment entry %s (units %s, amount %s, ratio %s) as %s", (name, units, amount, ratio, action) => {
    expect(quickenInvAction(name, units, amount, ratio)).toBe(action);
  });
});

describe.skipIf(!tool)("readQuickenMacFile on the host", () => {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-quicken-"));
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  async function writeStore(name: string, bytes: Uint8Array): Promise<string> {
    const path = join(folder, name);
    mkdirSync(path);
    writeFileSync(join(path, "data"), bytes);
    return path;
  }

  /** A fresh data file on the host, and `chosen`, which picks a store in the host's file dialog and answers its path. */
  /** Books on the host; `sending` is told of each command the driver sends. */
  async function onHost(sending: (command: string, args: Record<string, unknown>) => void = () => undefined) {
    const { call, handOut } = hostPipeSession(tool!);
    const driver = commandDriver(<T,>(command: string, args: Record<string, unknown>) => (sending(command, args), call<T>(command, args)));
    return { db: await openDb(driver), chosen: async (path: string) => (await handOut(path), path) };
  }

  /** True when no schema qm is attached. */
  const detached = (db: Db) => db.query("SELECT name FROM qm.sqlite_master").then(() => false, () => true);

  it("reads a .quicken package through a snapshot attached as qm, as the browser reads the same bytes", async () => {
    const { db, chosen } = await onHost();
    const { store, txn } = householdStore();
    const bytes = await store.bytes();
    const path = await chosen(await writeStore("Household.quicken", bytes));
    expect(await readQuickenMacFile(db, path)).toEqual(householdExpected(txn));
    expect(await detached(db)).toBe(true);
  });

  it("turns the host's failures into the messages for the user, and detaches after a failed read", async () => {
    const { db, chosen } = await onHost();
    const random = await writeStore("Random.quicken", Uint8Array.from({ length: 8192 }, (_, i) => (i * 31) % 256));
    const other = await writeStore("Other.quicken", await new QuickenMacStore({ omitTables: ["ZACCOUNT", "Z_METADATA"] }).bytes());

    const encrypted = await readError(readQuickenMacFile(db, await chosen(random)));
    expect(encrypted).toBeInstanceOf(QuickenFileError);
    expect((encrypted as Error).message).toBe(quickenEncryptedMessage);
    const notQuicken = await readError(readQuickenMacFile(db, await chosen(other)));
    expect((notQuicken as Error).message).toBe(notQuickenMessage);
    expect(await detached(db)).toBe(true);
    const missing = await readError(readQuickenMacFile(db, await chosen(join(folder, "Missing.quicken"))));
    expect(missing).not.toBeInstanceOf(QuickenFileError);
    expect((missing as Error).message).toBe(`No Quicken data file at ${join(folder, "Missing.quicken")}`);
  });

  it.each(brokenStores)("refuses %s in the words the browser uses, naming no copy of it", async (name, bytes, message) => {
    const { db, chosen } = await onHost();
    const path = await chosen(await writeStore(`${name}.quicken`, await bytes()));
    const failure = await readError(readQuickenMacFile(db, path));
    expect(failure).toBeInstanceOf(QuickenFileError);
    expect((failure as Error).message).toBe(message);
    expect(await detached(db)).toBe(true);
  });

  it.each(unreadableAmounts)("leaves %s unticked in the words the browser uses", async (name, spoil, text, entry) => {
    const { db, chosen } = await onHost();
    const path = await chosen(await writeStore(`${name}.quicken`, await spoiledStore(spoil)));
    expectUnreadable(await readQuickenMacFile(db, path), text, entry);
  });

  it.each(unusableShares)("leaves %s unticked as a buy in the words the browser uses", async (name, spoil, warning) => {
    const { db, chosen } = await onHost();
    const path = await chosen(await writeStore(`${name}.quicken`, await spoiledStore(spoil)));
    expectUntickedTrade(await readQuickenMacFile(db, path), warning);
  });

  it.each(longTexts)("keeps the first 10,000 characters of %s in the words the browser uses", async (name, spoil, shown, what) => {
    const { db, chosen } = await onHost();
    const path = await chosen(await writeStore(`${name}.quicken`, await spoiledStore(spoil)));
    expectCut(await readQuickenMacFile(db, path), shown, what);
  });

  it("is refused inside a change, and waits for a change under way before it attaches", async () => {
    // What the host is sent, in order: each command by name, a script by its text.
    const heard: string[] = [];
    const { db, chosen } = await onHost((command, args) => heard.push(command === "db_exec" ? String(args.sql) : command));
    const { store, txn } = householdStore();
    const path = await chosen(await writeStore("Queued.quicken", await store.bytes()));
    const inside = await readError(db.tx((t) => readQuickenMacFile(t, path), null));
    expect((inside as Error).message).toBe("A Quicken for Mac file cannot be read inside a change: read it before the change begins.");

    let release!: () => void;
    let held!: () => void;
    const holding = new Promise<void>((resolve) => (held = resolve));
    heard.length = 0;
    const change = db.tx(async (t) => {
      await t.run("INSERT INTO accounts (name, type) VALUES ('Held open', 'checking')");
      await new Promise<void>((resolve) => {
        release = resolve;
        held();
      });
    }, null);
    await holding;
    const read = readQuickenMacFile(db, path);
    release();
    await change;
    expect(await read).toEqual(householdExpected(txn));
    // Asked while the change held the file, the read took its snapshot only once the change had ended.
    expect(heard.slice(0, 4)).toEqual(["BEGIN", "db_run", "COMMIT", "qm_snapshot"]);
  });
});
