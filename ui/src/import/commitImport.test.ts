import { describe, expect, it } from "vitest";
import { createAccount, listAccounts } from "../core/accounts";
import type { Db } from "../core/db";
import { setFxRate } from "../core/fx";
import { openDb } from "../core/openDb";
import { driverFactories, fileContent } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { ensureBalanceSnapshots } from "../core/snapshots";
import { ensureCategoryPath, listCategories } from "../core/categories";
import { loadHoldings } from "../investments/holdings";
import { ensureSecurity } from "../investments/securities";
import { commitImportPreview } from "./commitImport";
import { nothingNew } from "./emptyImport";
import { fixtureText } from "./importFixtures";
import { previewImport } from "./importPreview";
import { ofxToParsedImport } from "./ofxReader";
import { qifToParsedImport } from "./qifReader";
import { newParsedAccount, newParsedImport, type ParsedAccount, type ParsedImport, type ParsedTxn } from "./parsedImport";

const parsedOf = (accounts: ParsedAccount[], extra: Partial<ParsedImport> = {}): ParsedImport => ({ ...newParsedImport("qif"), accounts, ...extra });
const named = (name: string, txns: ParsedTxn[], fields: Partial<ParsedAccount> = {}) => ({ ...newParsedAccount({ name, ...fields }), txns });

async function importInto(db: Db, parsed: ParsedImport, targets: (number | null)[] = []) {
  const preview = await previewImport(db, parsed, targets);
  return { preview, counts: await db.tx((t) => commitImportPreview(t, preview), "Import") };
}

describe.each(driverFactories)("the import commit on the $name road", ({ open }) => {
  it("rescales to the account's digits, finds transfer targets in any case, opening balances stay home", async () => {
    const db = await openDb(await open());
    const yen = await createAccount(db, { name: "Yen", type: "cash", currency: "JPY" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const parsed = parsedOf([
      named("Yen", [
        { date: "2024-01-01", amount: 12345, payee: "OPENING balance", transfer: "Whatever" },
        { date: "2024-01-02", amount: -150, payee: "Move", splits: [{ amount: -100, transfer: "SAVINGS" }, { amount: -50, transfer: "Credit Union", memo: "loan" }] },
      ]),
    ]);
    const { counts } = await importInto(db, parsed, [yen]);
    const union = (await listAccounts(db)).find((a) => a.name === "Credit Union")!;
    expect(counts).toEqual({ accountsCreated: 1, transactions: 2, investments: 0, updated: 0, skipped: 0, accountIds: [yen], names: { categories: 0, securities: 0, prices: 0 } });
    expect(union.type).toBe("checking");
    // Hundredths to yen round halves up (-0.50 is 0); without a rate a yen arrives as a dollar.
    expect(await db.query("SELECT account_id, amount FROM transactions ORDER BY id")).toEqual([
      { account_id: yen, amount: 123 },
      { account_id: yen, amount: -1 },
      { account_id: savings, amount: 100 },
      { account_id: union.id, amount: 0 },
    ]);
  });

  it.each([
    ["retargeted to another account", "My Savings", "My Savings"],
    ["made new under another name", null, "Savings 2"],
  ])("pairs the transfers of a file account %s, and makes no account by its file name", async (_, existing, shown) => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    const target = existing === null ? null : await createAccount(db, { name: existing, type: "savings" });
    const parsed = parsedOf([
      named("Checking", [{ date: "2025-04-02", amount: -5000, payee: "Move", transfer: "Savings" }]),
      named("Savings", [{ date: "2025-04-02", amount: 5000, payee: "Move", transfer: "Checking" }]),
    ]);
    const preview = await previewImport(db, parsed, [checking, target]);
    expect(preview.accounts[1].txns.map((t) => t.status)).toEqual(["counterpart"]);
    preview.accounts[1].name = shown;
    await db.tx((t) => commitImportPreview(t, preview), "Import");
    expect((await listAccounts(db)).map((a) => [a.name, a.balance])).toEqual([
      ["Checking", -5000],
      [shown, 5000],
    ]);
  });

  it("converts a transfer into another currency unless the file gives what arrives", async () => {
    const db = await openDb(await open());
    const eur = await createAccount(db, { name: "Euro", type: "savings", currency: "EUR" });
    await setFxRate(db, "EUR", "2024-01-01", 1.25);
    const parsed = parsedOf([
      named("Checking", [
        { date: "2024-01-05", amount: -1000, transfer: "Euro" },
        { date: "2024-01-06", amount: -1000, transfer: "Euro", transferAmount: 777 },
      ]),
    ]);
    await importInto(db, parsed);
    expect(await db.query("SELECT amount FROM transactions WHERE account_id = ? ORDER BY id", [eur])).toEqual([{ amount: 800 }, { amount: 777 }]);
  });

  it("books a QIF transfer between accounts of two currencies once, each side its own amount, again after its undo", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    const euro = await createAccount(db, { name: "Euro", type: "savings", currency: "EUR" });
    const before = await fileContent(db);
    const qif = "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/11/24\nT-110.00\nL[Euro]\nC*\n^\n!Account\nNEuro\nTBank\n^\n!Type:Bank\nD1/11/24\nT100.00\nL[Checking]\nCX\n^\n";
    for (const round of ["first", "after the undo"]) {
      const { preview, counts } = await importInto(db, qifToParsedImport(qif), [checking, euro]);
      expect(preview.accounts.map((a) => a.txns.map((t) => t.status)), round).toEqual([["new"], ["counterpart"]]);
      expect(counts.transactions).toBe(1);
      expect((await listAccounts(db)).map((a) => [a.name, a.balance])).toEqual([
        ["Checking", -11000],
        ["Euro", 10000],
      ]);
      expect(await db.query("SELECT account_id, amount, status FROM transactions ORDER BY id")).toEqual([
        { account_id: checking, amount: -11000, status: "c" },
        { account_id: euro, amount: 10000, status: "R" },
      ]);
      const again = await previewImport(db, qifToParsedImport(qif), [checking, euro]);
      expect(again.accounts.flatMap((a) => a.txns.filter((t) => t.include))).toEqual([]);
      expect(await undoLast(db)).toBe("Import");
      expect(await fileContent(db)).toEqual(before);
    }
  });

  it("writes investment entries with their cash sides, picks lots by the file's ids and drops unknown picks", async () => {
    const db = await openDb(await open());
    const parsed = parsedOf(
      [
        {
          ...named("Broker", [], { type: "investment" }),
          inv: [
            { date: "2024-01-05", action: "buy", security: "Acme", symbol: "ACM", qty: 10, price: 5, amount: 5000, fitid: "B1" },
            { date: "2024-01-06", action: "div", security: "Acme", amount: 120 },
            { date: "2024-02-01", action: "sell", security: "Acme", qty: 4, amount: 2400, fee: 10, lotPicks: [{ lotFitid: "B1", qty: 4 }, { lotFitid: "nope", qty: 1 }] },
          ],
        },
      ],
      { securities: [{ name: "Acme", symbol: "ACM" }], prices: [{ security: "ACM", date: "2024-01-31", price: 6.5 }], categories: [{ path: "Gifts", income: true }] },
    );
    const { counts } = await importInto(db, parsed);
    expect(counts).toMatchObject({ accountsCreated: 1, investments: 3 });
    expect(await db.query("SELECT sell_id, lot_id, qty FROM lot_picks")).toEqual([{ sell_id: 3, lot_id: 1, qty: 4 }]);
    expect(await db.query("SELECT t.amount, p.name AS payee FROM transactions t JOIN payees p ON p.id = t.payee_id ORDER BY t.id")).toEqual([
      { amount: -5000, payee: "Acme" },
      { amount: 120, payee: "Acme" },
      { amount: 2400, payee: "Acme" },
    ]);
    expect(await db.query("SELECT s.name, p.price FROM prices p JOIN securities s ON s.id = p.security_id")).toEqual([{ name: "Acme", price: 6.5 }]);
    expect(await db.query("SELECT c.name FROM inv_txns i JOIN categories c ON c.id = i.category_id")).toEqual([{ name: "Dividends" }]);
    expect((await db.query<{ name: string }>("SELECT name FROM categories WHERE parent_id IS NULL ORDER BY name")).map((c) => c.name)).toEqual(["Gifts", "Income"]);
  });

  it("writes a QIF buy without a total at its shares' worth and commission, cash side too, in an investment account of its own", async () => {
    const db = await openDb(await open());
    const parsed = qifToParsedImport("!Type:Bank\nD01/05/2024\nT-5.00\nPShop\n^\n!Type:Invst\nD2/14'2020\nNBuy\nYAAPL\nI32.00\nQ376\nO10\n^\n");
    await importInto(db, parsed);
    expect(await db.query("SELECT a.name, a.type, i.qty, i.price, i.fee, i.amount FROM inv_txns i JOIN accounts a ON a.id = i.account_id")).toEqual([
      { name: "Imported investments", type: "investment", qty: 376, price: 32, fee: 1000, amount: 1204200 },
    ]);
    expect(await db.query("SELECT a.name, a.type, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id ORDER BY t.id")).toEqual([
      { name: "Imported", type: "checking", amount: -500 },
      { name: "Imported investments", type: "investment", amount: -1204200 },
    ]);
  });

  it("values shares transferred in at the prices the statement gives, the position's being the latest", async () => {
    const db = await openDb(await open());
    await importInto(db, ofxToParsedImport(fixtureText("401k.ofx")));
    const holdings = await loadHoldings(db);
    expect(holdings.map((h) => [h.qty, h.cost, h.price, h.value, h.gain])).toEqual([
      [6.801, 19869, 29.214855, 19869, 0],
      [2, 56000, 281.3371623586104, 56267, 267],
    ]);
    const onTheDay = await loadHoldings(db, undefined, "2024-01-10");
    expect(onTheDay.map((h) => [h.price, h.value])).toEqual([[29.214856, 19869]]);
  });

  it("skips what the user left out, writes a kept duplicate without its fingerprint and bank id", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    await saveTransaction(db, { accountId: checking, date: "2024-01-05", fitid: "F1", splits: [{ amount: -100 }] });
    const file = parsedOf([named("Checking", [
      { date: "2024-01-05", amount: -100, fitid: "F1" },
      { date: "2024-01-06", amount: -200, fitid: "F2" },
      { date: "2024-01-07", amount: -300, fitid: "F3" },
    ])]);
    const preview = await previewImport(db, file, [checking]);
    preview.accounts[0].txns[0].include = true;
    preview.accounts[0].txns[2].include = false;
    const counts = await db.tx((t) => commitImportPreview(t, preview));
    expect([counts.transactions, counts.skipped]).toEqual([2, 1]);
    expect(await db.query("SELECT fitid, import_fp IS NULL AS bare FROM transactions WHERE id > 1 ORDER BY id")).toEqual([
      { fitid: null, bare: 1 },
      { fitid: "F2", bare: 0 },
    ]);
  });

  it("takes a bank id repeated in the file on another entry as a new entry without the id, with a warning", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    await saveTransaction(db, { accountId: checking, date: "2025-03-01", fitid: "SG-0001", splits: [{ amount: -100 }] });
    const file = parsedOf([named("Checking", [
      { date: "2025-04-01", amount: -60000, payee: "LANDLORD LLC", fitid: "SG-0003" },
      { date: "2025-04-06", amount: -999, payee: "STREAMFLIX", fitid: "SG-0003" },
      { date: "2025-04-01", amount: -60000, payee: "LANDLORD LLC", fitid: "SG-0003" },
      { date: "2025-04-09", amount: -250, payee: "CAFE", fitid: "SG-0001" },
    ])]);
    const { preview } = await importInto(db, file, [checking]);
    expect(preview.accounts[0].txns.map((t) => [t.status, t.note, t.include, t.item.fitid])).toEqual([
      ["new", undefined, true, "SG-0003"],
      ["new", undefined, true, undefined],
      ["duplicate", "Same bank transaction id", false, "SG-0003"],
      ["duplicate", "Same bank transaction id", false, "SG-0001"],
    ]);
    expect(preview.warnings).toEqual(["Bank transaction id SG-0003 repeats on 2025-04-06 STREAMFLIX: imported as a new entry without it"]);
    expect(await db.query("SELECT amount, fitid, import_fp IS NOT NULL AS fp FROM transactions WHERE id > 1 ORDER BY id")).toEqual([
      { amount: -60000, fitid: "SG-0003", fp: 1 },
      { amount: -999, fitid: null, fp: 1 },
    ]);
    const again = await previewImport(db, file, [checking]);
    expect(again.accounts[0].txns.map((t) => t.status)).toEqual(["duplicate", "duplicate", "duplicate", "duplicate"]);
  });

  it("refuses a new account without a name or named like an existing one, before writing anything", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    await createAccount(db, { name: "Checking", type: "checking" });
    const before = await fileContent(db);
    const file = parsedOf([named("Other", [{ date: "2024-01-05", amount: 1 }]), named("checking", [{ date: "2024-01-05", amount: 1 }])], {
      categories: [{ path: "Made", income: false }],
    });
    const preview = await previewImport(db, file, [null, null]);
    await expect(db.tx((t) => commitImportPreview(t, preview), "Import")).rejects.toThrow(
      "An account named checking already exists: choose it as the target or give the new account another name",
    );
    preview.accounts[1].name = "  ";
    await expect(db.tx((t) => commitImportPreview(t, preview), "Import")).rejects.toThrow("Name is required");
    expect(await fileContent(db)).toEqual(before);
  });

  // Twins of one key as an earlier build made them, each named exactly, and names in Turkish
  // capitals or with a plain space for a no-break one: no second name, each line to its own twin.
  it("books a file's names to the names they find, a twin spelt exactly to itself, and makes none twice", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Girokonto", type: "checking", currency: "EUR" });
    for (const name of ["Épargne", "épargne"]) {
      await db.run("INSERT INTO accounts (name, type, currency) VALUES (?, 'savings', 'EUR')", [name]);
      await db.run("INSERT INTO categories (name) VALUES (?)", [name]);
    }
    for (const name of ["Müller GmbH", "MÜller GmbH", "Kırtasiye", "Stadtwerke\u00a0Köln"]) await db.run("INSERT INTO payees (name) VALUES (?)", [name]);
    const lines = [
      "PMÜller GmbH\nL[épargne]",
      "PMüller GmbH\nL[Épargne]",
      "PMÜLLER GMBH\nLépargne",
      "PKIRTASİYE\nLÉPARGNE",
      "PStadtwerke Köln\nLEPARGNE",
      "PStadtwerke Koln\nLEpargne",
    ];
    const text = `!Type:Bank\n${lines.map((l, i) => `D03/0${i + 1}/2024\nT-${i + 1}.00\n${l}\n^\n`).join("")}`;
    await importInto(db, qifToParsedImport(text), [checking]);
    const booked = await db.query<{ payee: string; target: string }>(
      "SELECT p.name AS payee, COALESCE(c.name, '[' || o.name || ']') AS target FROM transactions t JOIN payees p ON p.id = t.payee_id " +
        "JOIN all_splits s ON s.txn_id = t.id LEFT JOIN categories c ON c.id = s.category_id LEFT JOIN accounts o ON o.id = s.transfer_account_id " +
        "WHERE t.account_id = ? ORDER BY t.date",
      [checking],
    );
    expect(booked.map((r) => `${r.payee} ${r.target}`)).toEqual([
      "MÜller GmbH [épargne]",
      "Müller GmbH [Épargne]",
      "Müller GmbH épargne",
      "Kırtasiye Épargne",
      "Stadtwerke\u00a0Köln EPARGNE",
      "Stadtwerke Koln EPARGNE",
    ]);
    const count = async (table: string) => (await db.get<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))!.n;
    expect([await count("accounts"), await count("categories"), await count("payees")]).toEqual([3, 3, 5]);
  });

  it("tells what a file of lists alone adds, adds just that, and tells nothing to import once the books hold it", async () => {
    const db = await openDb(await open());
    await ensureCategoryPath(db, "Food");
    await ensureSecurity(db, { name: "Acme Corp", symbol: "ACME" });
    const lists = parsedOf([], {
      categories: [
        { path: "food", income: false },
        { path: "Food:Groceries", income: false },
        { path: "Salary", income: true },
        { path: "SALARY", income: true },
      ],
      securities: [{ name: "Acme Corp", symbol: "ACME" }, { name: "Bond Fund" }],
      prices: [
        { security: "Bond Fund", date: "2024-01-02", price: 10 },
        { security: "Cash Fund", date: "2024-01-02", price: 1 },
      ],
    });
    const { preview, counts } = await importInto(db, lists);
    expect(preview.names).toEqual({ categories: 2, securities: 2, prices: 2 });
    expect(counts).toMatchObject({ transactions: 0, investments: 0, accountsCreated: 0, names: preview.names });
    // Only what the lists name: no dividends category for a file without dividends.
    expect((await listCategories(db)).map((c) => c.path)).toEqual(["Food", "Food:Groceries", "Salary"]);
    expect(nothingNew(await previewImport(db, lists, []))).toBe("");
    expect(nothingNew(await previewImport(db, { ...lists, prices: [] }, []))).toBe(
      "Nothing to import: the books already hold every category and security this file lists.",
    );
  });

  // A memo past what the host takes in one value once failed there with "not an error", while a browser took it whole.
  it("writes a bank file's over-long memo cut to what a reader keeps, as every road does", async () => {
    const db = await openDb(await open());
    const memo = "m".repeat(17 << 20);
    const parsed = ofxToParsedImport(
      `<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>20240105<TRNAMT>-5<NAME>Shop<MEMO>${memo}</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>`,
    );
    expect(parsed.warnings).toEqual([`MEMO "${"m".repeat(40)}\u2026" cut to its first 10,000 characters`]);
    expect((await importInto(db, parsed)).counts.transactions).toBe(1);
    expect(await db.query("SELECT length(memo) AS n, amount FROM transactions")).toEqual([{ n: 10_000, amount: -500 }]);
  });

  it("keeps the month-end snapshots for up to 200 entries and rebuilds them all above", async () => {
    const db = await openDb(await open());
    const cash = await createAccount(db, { name: "Cash", type: "cash" });
    await saveTransaction(db, { accountId: cash, date: "2024-01-10", splits: [{ amount: 100 }] });
    await ensureBalanceSnapshots(db, "2024-02-29");
    // A snapshot the rebuild would write otherwise.
    await db.run("UPDATE balance_snapshots SET balance = 7 WHERE account_id = ? AND asof = '2024-01-31'", [cash]);
    const stale = () => db.get("SELECT balance FROM balance_snapshots WHERE account_id = ? AND asof = '2024-01-31'", [cash]);
    const entries = (n: number) => Array.from({ length: n }, (_, i) => ({ date: "2024-02-15", amount: i + 1, payee: `P${i}` }));
    await importInto(db, parsedOf([named("A", entries(200))]));
    expect(await stale()).toEqual({ balance: 7 });
    await importInto(db, parsedOf([named("B", entries(201))]));
    expect(await stale()).toEqual({ balance: 100 });
  });
});
