import { describe, expect, it } from "vitest";
import { BooksChanged, booksChangedSince } from "../core/booksRead";
import { openDb } from "../core/openDb";
import { createAccount } from "../core/accounts";
import { saveTransaction } from "../core/transactions";
import { redoLast, undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { driverFactories } from "../platform/testSupport";
import { newParsedAccount, newParsedImport } from "./parsedImport";
import { previewTargets } from "./previewEdits";
import { commitReadPreview, readPreview } from "./previewReading";

const parsed = {
  ...newParsedImport("qif"),
  accounts: [
    {
      ...newParsedAccount({ name: "Checking" }),
      txns: [
        { date: "2024-03-01", amount: -4520, payee: "Whole Foods Market" },
        { date: "2024-03-05", amount: 200000, payee: "Employer" },
      ],
    },
  ],
};

describe.each(driverFactories)("a preview read again on the $name road", ({ open }) => {
  it("after the undo of the import it duplicated, goes to a new account again and commits", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    await commitReadPreview(db, await readPreview(db, parsed));

    const again = await readPreview(db, parsed);
    expect(again.value.accounts[0].txns.map((t) => t.status)).toEqual(["duplicate", "duplicate"]);
    expect(await undoLast(db)).toBe("Import");
    expect(booksChangedSince(db, again.readAt)).toBe(true);

    const reread = await readPreview(db, parsed, previewTargets(again.value));
    expect(reread.value.accounts[0].targetId).toBeUndefined();
    expect(reread.value.accounts[0].txns.map((t) => t.status)).toEqual(["new", "new"]);
    expect(booksChangedSince(db, reread.readAt)).toBe(false);
    expect(await commitReadPreview(db, reread)).toMatchObject({ accountsCreated: 1, transactions: 2 });
  });

  it("asks its questions in the import's change: a No there writes nothing and leaves no undo step", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const read = await readPreview(db, parsed);
    const no = new Error("No");
    let asked = false;
    const refusing = async (t: typeof db) => {
      asked = t.inTransaction;
      throw no;
    };
    await expect(commitReadPreview(db, read, refusing)).rejects.toBe(no);
    expect(asked).toBe(true);
    expect(await db.query("SELECT COUNT(*) AS n FROM accounts")).toEqual([{ n: 0 }]);
    expect(await undoLast(db)).toBeNull();
    expect(await commitReadPreview(db, read, async () => undefined)).toMatchObject({ accountsCreated: 1, transactions: 2 });
  });

  it("imported while a redo brings back an entry of the file, writes nothing", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const checking = await db.tx((t) => createAccount(t, { name: "Checking", type: "checking" }), "Add account");
    await db.tx((t) => saveTransaction(t, { accountId: checking, date: "2024-03-01", payee: "Whole Foods Market", splits: [{ amount: -4520 }] }), "Enter");
    await undoLast(db);
    const read = await readPreview(db, parsed);
    expect(read.value.accounts[0].txns.map((t) => t.status)).toEqual(["new", "new"]);
    const redone = redoLast(db);
    await expect(commitReadPreview(db, read)).rejects.toBeInstanceOf(BooksChanged);
    expect(await redone).toBe("Enter");
    expect(await db.query("SELECT amount FROM transactions")).toEqual([{ amount: -4520 }]);
  });
});
