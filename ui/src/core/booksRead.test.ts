import { describe, expect, it } from "vitest";
import initSqlJs from "sql.js";
import { browserDriver } from "../platform/browserDriver";
import { createAccount, listAccounts } from "./accounts";
import { booksChangedSince, readBooks } from "./booksRead";
import type { Db } from "./db";
import { openDb } from "./openDb";
import { redoLast, undoLast } from "./undo";
import { installUndo } from "./undoLog";

async function books(): Promise<Db> {
  const db = await openDb(browserDriver(new (await initSqlJs()).Database()));
  await installUndo(db);
  return db;
}

describe("what the page read from the books", () => {
  it("is read after a change under way, and stamped with it", async () => {
    const db = await books();
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const change = db.tx(async (t) => {
      await gate;
      await createAccount(t, { name: "Checking", type: "checking" });
    }, "Add account");
    const read = readBooks(db, async () => (await listAccounts(db)).length);
    release();
    await change;
    const { value, readAt } = await read;
    expect(value).toBe(1);
    expect(booksChangedSince(db, readAt)).toBe(false);
  });

  it.each([
    { step: "an edit", change: (db: Db) => db.tx((t) => createAccount(t, { name: "Savings", type: "savings" }), "Add account"), changed: true },
    { step: "an undo", change: (db: Db) => undoLast(db), changed: true },
    { step: "a redo with nothing to redo", change: (db: Db) => redoLast(db), changed: false },
  ])("after $step the read no longer holds: $changed", async ({ change, changed }) => {
    const db = await books();
    await db.tx((t) => createAccount(t, { name: "Checking", type: "checking" }), "Add account");
    const { readAt } = await readBooks(db, () => listAccounts(db));
    await change(db);
    expect(booksChangedSince(db, readAt)).toBe(changed);
  });
});
