import { describe, expect, it } from "vitest";
import { openDb } from "../core/openDb";
import { installUndo } from "../core/undoLog";
import { driverFactories } from "../platform/testSupport";
import { historySteps, workingAfterMs } from "./historySteps";

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe("the frame's undo and redo, one step at a time", () => {
  it("says that a long step is working, refuses a key pressed meanwhile in words, and then takes the next", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    const working: (string | null)[] = [];
    const told: string[] = [];
    let reloads = 0;
    const step = historySteps(db, { working: (text) => working.push(text), notify: (text) => told.push(text), changed: () => reloads++ });

    // A change still running holds the undo back, as a long replay does.
    let release = () => undefined as void;
    const held = db.tx(() => new Promise<void>((resolve) => (release = resolve)), null);
    const undo = step("undo");
    await pause(workingAfterMs + 200);
    expect(working).toEqual(["Undoing “New payee”…"]);
    await step("redo");
    await step("undo");
    expect(told).toEqual([
      "Still undoing “New payee”: wait until it is done, then press again.",
      "Still undoing “New payee”: wait until it is done, then press again.",
    ]);
    expect(reloads).toBe(0);

    release();
    await held;
    await undo;
    expect([working.at(-1), told.at(-1), reloads]).toEqual([null, "Undid: New payee", 1]);
    await step("redo");
    expect([told.at(-1), reloads]).toEqual(["Redid: New payee", 2]);
    expect(working).toEqual(["Undoing “New payee”…", null, null]);
  });
});
