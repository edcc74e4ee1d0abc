import { describe, expect, it } from "vitest";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { installUndo } from "../core/undoLog";
import { historyStep } from "./historyStep";

describe("undo and redo steps of the frame", () => {
  it("names what was undone and redone, and says when there is nothing", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    expect(await historyStep(db, "undo")).toEqual({ toast: "Nothing to undo", done: true });
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    expect(await historyStep(db, "undo")).toEqual({ toast: "Undid: New payee", done: true });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Redid: New payee", done: true });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Nothing to redo", done: true });
  });

  it("turns a failing step into its message instead of swallowing it", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    await db.exec("DROP TABLE temp.undolog");
    expect(await historyStep(db, "undo")).toEqual({ toast: expect.stringContaining("no such table"), done: false });
  });
});
