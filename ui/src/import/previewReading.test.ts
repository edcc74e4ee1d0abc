import { describe, expect, it } from "vitest";
import { booksChangedSince } from "../core/booksRead";
import { openDb } from "../core/openDb";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { driverFactories } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { newParsedAccount, newParsedImport } from "./parsedImport";
import { previewTargets } from "./previewEdits";
import { readPreview } from "./previewReading";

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
    const first = await readPreview(db, parsed);
    await db.tx((t) => commitImportPreview(t, first.value), "Import");

    const again = await readPreview(db, parsed);
    expect(again.value.accounts[0].txns.map((t) => t.status)).toEqual(["duplicate", "duplicate"]);
    expect(await undoLast(db)).toBe("Import");
    expect(booksChangedSince(db, again.readAt)).toBe(true);

    const reread = await readPreview(db, parsed, previewTargets(again.value));
    expect(reread.value.accounts[0].targetId).toBeUndefined();
    expect(reread.value.accounts[0].txns.map((t) => t.status)).toEqual(["new", "new"]);
    expect(booksChangedSince(db, reread.readAt)).toBe(false);
    const counts = await db.tx((t) => commitImportPreview(t, reread.value), "Import");
    expect(counts).toMatchObject({ accountsCreated: 1, transactions: 2 });
  });
});
