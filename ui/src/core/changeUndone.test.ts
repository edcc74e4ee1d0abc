import { describe, expect, it } from "vitest";
import { isUndone, newestChange } from "./changeUndone";
import type { Db } from "./db";
import { openDb } from "./openDb";
import { driverFactories } from "../platform/testSupport";
import { undoLast } from "./undo";
import { installUndo } from "./undoLog";
import { undoTrimOffset } from "./undoTrim";

const addPayee = (db: Db, name: string, label = "Import") => db.tx((t) => t.run("INSERT INTO payees (name) VALUES (?)", [name]), label);

describe.each(driverFactories)("a change undone or not, on the $name road", ({ open }) => {
  it("is done until undone, also once a later change takes its place in the log", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    await addPayee(db, "Before", "Change");
    await addPayee(db, "Imported");
    const change = (await newestChange(db))!;
    expect(change.label).toBe("Import");
    await addPayee(db, "After", "Change");
    expect(await isUndone(db, change)).toBe(false);
    await undoLast(db);
    await undoLast(db);
    expect(await isUndone(db, change)).toBe(true);
    await addPayee(db, "Later", "Change");
    expect(await isUndone(db, change)).toBe(true);
  });

  it("is still done when the oldest history is trimmed away", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    await addPayee(db, "Imported");
    const change = (await newestChange(db))!;
    for (let i = 0; i <= undoTrimOffset + 1; i++) await addPayee(db, `Payee ${i}`, "Change");
    expect(await db.get("SELECT 1 AS kept FROM undolog WHERE seq = ?", [change.seq])).toBeUndefined();
    expect(await isUndone(db, change)).toBe(false);
  });
});
