import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";
import { saveTransaction, setTxnStatus, type SplitInput } from "../core/transactions";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { driverFactories, fileContent } from "../platform/testSupport";
import { changesLeft, explainedByChanges, reconciledAmong, takenChanges } from "./bankChanges";
import { commitImportPreview } from "./commitImport";
import { previewImport } from "./importPreview";
import { newParsedAccount, newParsedImport, type ImportFormat, type ParsedTxn } from "./parsedImport";

const download = (txns: ParsedTxn[], format: ImportFormat = "bank-sync") => ({
  ...newParsedImport(format),
  accounts: [{ ...newParsedAccount({ name: "Checking" }), txns }],
});
const entry = (fitid: string, date: string, amount: number): ParsedTxn => ({ date, amount, payee: "Bistro", fitid });

/** Checking with transactions an earlier download booked: plain, a transfer to Savings, and one split over two categories. */
async function bookedBooks(open: () => Promise<DbDriver>) {
  const db = await openDb(await open());
  await installUndo(db);
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const savings = await createAccount(db, { name: "Savings", type: "savings" });
  const food = await ensureCategoryPath(db, "Food");
  const home = await ensureCategoryPath(db, "Home");
  const book = (fitid: string, date: string, splits: SplitInput[]) => saveTransaction(db, { accountId: checking, date, payee: "Bistro", fitid, splits });
  const ids = {
    plain: await book("sfin:plain", "2024-03-01", [{ amount: -1234, categoryId: food }]),
    transfer: await book("sfin:transfer", "2024-03-02", [{ amount: -2000, transferAccountId: savings }]),
    split: await book("sfin:split", "2024-03-03", [
      { amount: -600, categoryId: food },
      { amount: -400, categoryId: home },
    ]),
    same: await book("sfin:same", "2024-03-04", [{ amount: -500 }]),
  };
  return { db, checking, savings, ids };
}

const figures = (db: Db) =>
  db.query("SELECT t.account_id, t.date, t.amount, (SELECT GROUP_CONCAT(s.amount) FROM splits s WHERE s.txn_id = t.id) AS splits FROM transactions t ORDER BY t.id");

describe.each(driverFactories)("the bank's changes to booked transactions on the $name road", ({ open }) => {
  it.each([
    ["a bank download", "bank-sync", 0],
    ["a bank download of 20,000 entries", "bank-sync", 20_000],
    ["an OFX file", "ofx", 0],
  ] as const)("are told apart from duplicates in %s", async (_, format, filler) => {
    const { db, checking, ids } = await bookedBooks(open);
    const txns = [
      entry("sfin:plain", "2024-03-01", -1299),
      entry("sfin:transfer", "2024-03-05", -2000),
      entry("sfin:split", "2024-03-04", -1200),
      entry("sfin:same", "2024-03-04", -500),
      ...Array.from({ length: filler }, (_, i) => entry(`sfin:more-${i}`, "2024-04-01", -100)),
    ];
    const [account] = (await previewImport(db, download(txns, format), [checking])).accounts;
    const shown = account.txns.slice(0, 4).map((t) => [t.status, t.note, t.include, t.change?.id]);
    if (format !== "bank-sync") {
      expect(shown.map(([status, note]) => `${status} ${note}`)).toEqual(Array(4).fill("duplicate Same bank transaction id"));
      return;
    }
    expect(shown).toEqual([
      ["changed", "changed since it was imported: -12.34 → -12.99", true, ids.plain],
      ["changed", "changed since it was imported: 2024-03-02 → 2024-03-05", true, ids.transfer],
      ["changed", "changed since it was imported: 2024-03-03 → 2024-03-04, -10.00 → -12.00", true, ids.split],
      ["duplicate", "Same bank transaction id", false, undefined],
    ]);
  });

  it("take the bank's figures for the ticked ones in the import's one undo step, the other sides and splits following", async () => {
    const { db, checking, savings } = await bookedBooks(open);
    const before = await fileContent(db);
    const txns = [entry("sfin:plain", "2024-03-01", -1299), entry("sfin:transfer", "2024-03-05", -2500), entry("sfin:split", "2024-03-03", -1200), entry("sfin:new", "2024-03-06", -300)];
    const preview = await previewImport(db, download(txns), [checking]);
    preview.accounts[0].txns[0].include = false;
    const counts = await db.tx((t) => commitImportPreview(t, preview), "Bank sync");
    expect(counts).toMatchObject({ transactions: 1, updated: 2, skipped: 1 });
    expect(await figures(db)).toEqual([
      { account_id: checking, date: "2024-03-01", amount: -1234, splits: "-1234" },
      { account_id: checking, date: "2024-03-05", amount: -2500, splits: "-2500" },
      { account_id: savings, date: "2024-03-05", amount: 2500, splits: "2500" },
      { account_id: checking, date: "2024-03-03", amount: -1200, splits: "-720,-480" },
      { account_id: checking, date: "2024-03-04", amount: -500, splits: "-500" },
      { account_id: checking, date: "2024-03-06", amount: -300, splits: "-300" },
    ]);
    expect((await db.get<{ balance_cached: number }>("SELECT balance_cached FROM accounts WHERE id = ?", [savings]))?.balance_cached).toBe(2500);

    expect(await undoLast(db)).toBe("Bank sync");
    expect(await fileContent(db)).toEqual(before);
  });

  it("count the ticked ones that would alter a reconciled transaction, on either side of a transfer", async () => {
    const { db, checking, savings, ids } = await bookedBooks(open);
    const txns = [entry("sfin:plain", "2024-03-01", -1299), entry("sfin:transfer", "2024-03-02", -2500), entry("sfin:split", "2024-03-03", -1200)];
    const preview = await previewImport(db, download(txns), [checking]);
    expect(await reconciledAmong(db, takenChanges(preview.accounts))).toBe(0);
    await setTxnStatus(db, [ids.plain], "R");
    const otherSide = await db.get<{ id: number }>("SELECT id FROM transactions WHERE account_id = ?", [savings]);
    await setTxnStatus(db, [otherSide!.id], "R");
    expect(await reconciledAmong(db, takenChanges(preview.accounts))).toBe(2);
    preview.accounts[0].txns[1].include = false;
    expect(await reconciledAmong(db, takenChanges(preview.accounts))).toBe(1);
  });

  it("left as booked, explain what they change of the balance up to the statement's date", async () => {
    const { db, checking, ids } = await bookedBooks(open);
    const txns = [entry("sfin:plain", "2024-03-01", -1299), entry("sfin:transfer", "2024-03-09", -2000), entry("sfin:split", "2024-03-03", -1200)];
    const preview = await previewImport(db, download(txns), [checking]);
    for (const item of preview.accounts[0].txns) item.include = false;
    const left = changesLeft(preview.accounts[0]);
    expect(left.map((c) => c.id)).toEqual([ids.plain, ids.transfer, ids.split]);
    // By the 5th the transfer the bank moved to the 9th is out of the bank's balance.
    expect(await explainedByChanges(db, left, "2024-03-05")).toEqual({ count: 3, amount: -65 + 2000 - 200 });
    expect(await explainedByChanges(db, left, "2024-03-10")).toEqual({ count: 2, amount: -65 - 200 });
    // A transaction since given the bank's figures explains nothing more.
    await saveTransaction(db, { id: ids.plain, accountId: checking, date: "2024-03-01", payee: "Bistro", splits: [{ amount: -1299 }] });
    expect(await explainedByChanges(db, left, "2024-03-10")).toEqual({ count: 1, amount: -200 });
  });
});
