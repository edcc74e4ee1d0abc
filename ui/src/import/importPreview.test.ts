import { describe, expect, it } from "vitest";
import { createAccount, updateAccount } from "../core/accounts";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { saveInvestmentTxn } from "../investments/investmentTxns";
import { ensureSecurity } from "../investments/securities";
import { saveRule } from "./importRules";
import { matchImportAccounts, previewImport } from "./importPreview";
import { newParsedAccount, newParsedImport, type ParsedAccount, type ParsedTxn } from "./parsedImport";

const parsedOf = (...accounts: ParsedAccount[]) => ({ ...newParsedImport("qif"), accounts });
const account = (name: string | undefined, txns: ParsedTxn[], fields: Partial<ParsedAccount> = {}) => ({ ...newParsedAccount({ name, ...fields }), txns });
const txn = (date: string, amount: number, payee?: string, fields: Partial<ParsedTxn> = {}): ParsedTxn => ({ date, amount, ...(payee && { payee }), ...fields });
const statuses = (items: { status: string; note?: string; include: boolean }[]) => items.map((i) => [i.status, i.note, i.include]);

async function booksWith(open: () => Promise<DbDriver>, existing: ParsedTxn[]): Promise<{ db: Db; checking: number }> {
  const db = await openDb(await open());
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  for (const t of existing) await saveTransaction(db, { accountId: checking, date: t.date, payee: t.payee, fitid: t.fitid, splits: [{ amount: t.amount }] });
  return { db, checking };
}

describe.each(driverFactories)("the duplicate preview on the $name road", ({ open }) => {
  it("targets accounts by external id first, then by name in any case, unnamed ones as Imported", async () => {
    const db = await openDb(await open());
    const savings = await createAccount(db, { name: "Savings", type: "savings", externalId: "123" });
    const imported = await createAccount(db, { name: "imported", type: "cash" });
    const parsed = parsedOf(account("Account …0123", [], { externalId: "123" }), account("SAVINGS", []), account(undefined, []), account("Other", []));
    expect(await matchImportAccounts(db, parsed)).toEqual([savings, savings, imported, null]);
    const preview = await previewImport(db, parsed, [savings, null, imported, undefined]);
    expect(preview.accounts.map((a) => [a.targetId, a.name, a.type])).toEqual([
      [savings, "Savings", "checking"],
      [undefined, "SAVINGS", "checking"],
      [imported, "imported", "checking"],
      [undefined, "Other", "checking"],
    ]);
  });

  it("classifies against the books: fingerprint, bank id, date-amount-payee, near dates; each existing one used once", async () => {
    const { db, checking } = await booksWith(open, [
      txn("2024-03-01", -500, "Corner Shop"),
      txn("2024-03-02", -700),
      txn("2024-03-10", -900, "Bakery"),
      txn("2024-02-01", 100, "Bank", { fitid: "F9" }),
    ]);
    const file = [
      txn("2024-03-01", -500, "CORNER SHOP!"),
      txn("2024-03-01", -500, "Corner Shop"),
      txn("2024-03-02", -700, "Anyone"),
      txn("2024-03-07", -900, "Bake"),
      txn("2024-03-14", -900, "Bake"),
      txn("2024-04-01", 100, "Bank", { fitid: "F9" }),
    ];
    const first = await previewImport(db, parsedOf(account("Checking", file)), [checking]);
    expect(statuses(first.accounts[0].txns)).toEqual([
      ["duplicate", "Same date, amount and payee", false],
      ["new", undefined, true],
      ["duplicate", "Same date, amount and payee", false],
      ["possible", "Looks like 2024-03-10 Bakery", false],
      ["new", undefined, true],
      ["duplicate", "Same bank transaction id", false],
    ]);
    for (const { item } of first.accounts[0].txns.filter((t) => t.include)) {
      await saveTransaction(db, { accountId: checking, date: item.date, payee: item.payee, importFp: item.importFp, splits: [{ amount: item.amount }] });
    }
    const again = await previewImport(db, parsedOf(account("Checking", file)), [checking]);
    expect(statuses(again.accounts[0].txns).map(([s, n]) => `${s} ${n}`)).toEqual([
      "duplicate Same date, amount and payee",
      "duplicate Same import fingerprint",
      "duplicate Same date, amount and payee",
      "possible Looks like 2024-03-10 Bakery",
      "duplicate Same import fingerprint",
      "duplicate Same bank transaction id",
    ]);
  });

  // The fingerprint's payee key keeps only a to z and digits: payees in other scripts must still tell apart.
  it.each([
    ["Cyrillic", "Оплата МТС", "Оплата Билайн", "possible"],
    ["Greek", "Πληρωμή ΔΕΗ", "Πληρωμή ΕΥΔΑΠ", "possible"],
    ["Japanese", "東京ガス", "東京電力", "possible"],
    ["Latin", "Payment MTS", "Payment Beeline", "possible"],
    ["Latin differing only in accents and case", "Joe's Café #12", "JOES CAF 12", "duplicate"],
  ])("tells %s payees apart on one day and amount as Latin letters are", async (_, first, second, status) => {
    for (const imported of [true, false]) {
      const { db, checking } = await booksWith(open, []);
      const once = await previewImport(db, parsedOf(account("Checking", [txn("2024-03-01", -30000, first)])), [checking]);
      const { item } = once.accounts[0].txns[0];
      await saveTransaction(db, { accountId: checking, date: item.date, payee: first, importFp: imported ? item.importFp : undefined, splits: [{ amount: -30000 }] });
      const other = await previewImport(db, parsedOf(account("Checking", [txn("2024-03-01", -30000, second)])), [checking]);
      const note = status === "possible" ? `Looks like 2024-03-01 ${first}` : imported ? "Same import fingerprint" : "Same date, amount and payee";
      expect(statuses(other.accounts[0].txns), `${second}, the other entry imported: ${imported}`).toEqual([[status, note, false]]);
      const again = await previewImport(db, parsedOf(account("Checking", [txn("2024-03-01", -30000, first)])), [checking]);
      expect(statuses(again.accounts[0].txns)[0][1]).toBe(imported ? "Same import fingerprint" : "Same date, amount and payee");
    }
  });

  it("from 20,000 entries on compares only fingerprints and bank ids", async () => {
    const { db, checking } = await booksWith(open, [txn("2024-03-01", -500, "Shop", { fitid: "F1" })]);
    const many = Array.from({ length: 20_000 }, (_, i) => txn("2024-03-01", -500, "Shop", { fitid: i === 5 ? "F1" : undefined }));
    const [preview] = (await previewImport(db, parsedOf(account("Checking", many)), [checking])).accounts;
    expect(preview.txns.filter((t) => t.status !== "new").map((t) => [t.status, t.note])).toEqual([["duplicate", "Same bank transaction id"]]);
  });

  it("pairs the sides of transfers across accounts and hands the counterpart's status over", async () => {
    const db = await openDb(await open());
    const parsed = parsedOf(
      account("Checking", [
        txn("2024-03-01", -5000, "Move", { transfer: "Savings", status: "" }),
        txn("2024-03-02", -3000, "Split", { splits: [{ amount: -1000, category: "Food" }, { amount: -2000, transfer: "Savings" }] }),
      ]),
      account("Savings", [txn("2024-03-01", 5000, "Move", { transfer: "checking", status: "c" })]),
      account("Cash", [txn("2024-03-03", 700, "W", { transfer: "Card", status: "R" })]),
      account("Card", [
        txn("2024-03-03", -700, "W", { splits: [{ amount: -700, transfer: "Cash" }], status: "c" }),
        txn("2024-03-03", -1, "Self", { transfer: "Card" }),
      ]),
    );
    const [checking, savings, cash, card] = (await previewImport(db, parsed, [])).accounts;
    expect(statuses(savings.txns)).toEqual([["counterpart", "Other side of transfer from checking", false]]);
    expect(checking.txns.map((t) => [t.status, t.counterStatus])).toEqual([["new", "c"], ["new", undefined]]);
    expect(statuses(cash.txns)).toEqual([["counterpart", "Other side of a split transfer in Card", false]]);
    expect(card.txns.map((t) => [t.status, t.counterStatus])).toEqual([["new", "R"], ["new", undefined]]);
  });

  it("applies rules after fingerprinting; a rule's note only on an entry that has none", async () => {
    const { db, checking } = await booksWith(open, [txn("2024-03-01", -500, "Store")]);
    await saveRule(db, { match: "contains", pattern: "amzn", rename: "Amazon" });
    await saveRule(db, { match: "starts", pattern: "store", tags: "shop" });
    const file = [txn("2024-03-05", -100, "AMZN Mktp"), txn("2024-03-01", -500, "Store #5")];
    const [preview] = (await previewImport(db, parsedOf(account("Checking", file)), [checking])).accounts;
    const [plain] = (await previewImport(db, parsedOf(account("Checking", [file[0]])), [])).accounts;
    expect(preview.txns.map((t) => [t.item.payee, t.item.tags, t.status, t.note])).toEqual([
      ["Amazon", undefined, "new", "Categorised by a rule"],
      ["Store #5", ["shop"], "possible", "Looks like 2024-03-01 Store"],
    ]);
    expect(preview.txns[0].item.importFp).toBe(plain.txns[0].item.importFp);
  });

  it("finds investment entries again by fingerprint, bank id, or date, action, shares and security", async () => {
    const db = await openDb(await open());
    const broker = await createAccount(db, { name: "Broker", type: "investment" });
    await updateAccount(db, broker, { externalId: "B" });
    const acme = await ensureSecurity(db, { name: "Acme Corp.", symbol: "ACM" });
    await saveInvestmentTxn(db, { accountId: broker, date: "2024-01-05", action: "buy", securityId: acme, qty: 10, price: 5 });
    await saveInvestmentTxn(db, { accountId: broker, date: "2024-01-06", action: "div", securityId: acme, amount: 300, fitid: "D1" });
    const parsed = parsedOf({
      ...account("Broker", []),
      inv: [
        { date: "2024-01-05", action: "buy", security: "ACME CORP", qty: 10.0000001, amount: 5000 },
        { date: "2024-01-05", action: "buy", security: "Other name", symbol: "acm", qty: 10, amount: 5000 },
        { date: "2024-01-05", action: "buy", security: "Acme Corp.", qty: 11, amount: 5500 },
        { date: "2024-02-01", action: "div", security: "Acme Corp.", amount: 300, fitid: "D1" },
        { date: "2024-02-02", action: "div", security: "Acme Corp.", amount: 300, fitid: "D2" },
        { date: "2024-02-03", action: "div", security: "Acme Corp.", amount: 300, fitid: "D2" },
      ],
    });
    const [preview] = (await previewImport(db, parsed, [broker])).accounts;
    expect(preview.inv.map((i) => i.status)).toEqual(["duplicate", "duplicate", "new", "duplicate", "new", "duplicate"]);
  });
});
