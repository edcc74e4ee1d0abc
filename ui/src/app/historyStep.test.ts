import { describe, expect, it } from "vitest";
import { openDb } from "../core/openDb";
import { driverFactories } from "../core/testSupport";
import { installUndo } from "../core/undoLog";
import { historyStep } from "./historyStep";

describe("undo and redo steps of the frame", () => {
  it("names what was undone and redone, says when there is nothing, and tells what changed", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    expect(await historyStep(db, "undo")).toEqual({ toast: "Nothing to undo", change: new Map() });
    await db.tx((t) => t.run("INSERT INTO payees (id, name) VALUES (4, 'Shop')"), "New payee");
    expect(await historyStep(db, "undo")).toEqual({
      toast: "Undid: New payee",
      change: new Map([["payees", new Map([[4, { id: 4, name: "Shop" }]])]]),
    });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Redid: New payee", change: new Map([["payees", new Map([[4, null]])]]) });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Nothing to redo", change: new Map() });
  });

  it("turns a failing step into its message instead of swallowing it", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    await db.exec("DROP TABLE temp.undolog");
    expect(await historyStep(db, "undo")).toEqual({ toast: expect.stringContaining("no such table") });
  });
});
