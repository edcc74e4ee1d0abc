import { afterEach, describe, expect, it, vi } from "vitest";
import type { Db } from "../core/db";
import { openDb } from "../core/openDb";
import { installUndo, undoLabel } from "../core/undoLog";
import { driverFactories } from "../platform/testSupport";
import { historySteps, workingAfterMs, type HistoryShow } from "./historySteps";

/** Books with one labelled change per label, and a record of what the steps show. */
async function booksWithChanges(...labels: string[]) {
  const db = await openDb(await driverFactories[0].open());
  await installUndo(db);
  for (const label of labels) await db.tx((t) => t.run("INSERT INTO payees (name) VALUES (?)", [label]), label);
  const shown = { working: [] as (string | null)[], told: [] as string[], reloads: 0 };
  const show: HistoryShow = { working: (text) => shown.working.push(text), notify: (text) => shown.told.push(text), changed: () => shown.reloads++ };
  return { db, shown, show };
}

const payees = async (db: Db) => (await db.query<{ name: string }>("SELECT name FROM payees ORDER BY id")).map((r) => r.name);

describe("the frame's undo and redo, one step at a time", () => {
  afterEach(() => void vi.useRealTimers());

  it("says once a step has run a moment that it is working, refuses a key pressed meanwhile in words, and then takes the next", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { db, shown, show } = await booksWithChanges("New payee");
    const step = historySteps(db, show);

    // A change still running holds the undo back, as a long replay does.
    let release = () => undefined as void;
    const held = db.tx(() => new Promise<void>((resolve) => (release = resolve)), null);
    const undo = step("undo");
    await vi.advanceTimersByTimeAsync(workingAfterMs - 1);
    expect(shown.working).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(shown.working).toEqual(["Undoing “New payee”…"]);
    await step("redo");
    await step("undo");
    expect(shown.told).toEqual([
      "Still undoing “New payee”: wait until it is done, then press again.",
      "Still undoing “New payee”: wait until it is done, then press again.",
    ]);
    expect(shown.reloads).toBe(0);

    release();
    await held;
    await undo;
    expect([shown.working.at(-1), shown.told.at(-1), shown.reloads]).toEqual([null, "Undid: New payee", 1]);
    // A quick step draws nothing.
    await step("redo");
    expect([shown.told.at(-1), shown.reloads]).toEqual(["Redid: New payee", 2]);
    expect(shown.working).toEqual(["Undoing “New payee”…", null, null]);
  });

  it("refuses in words a key pressed while a step held the page, though it is heard only after the step", async () => {
    const { db, shown, show } = await booksWithChanges("Add account", "Import");
    // The browser hears keys pressed while its SQLite held the page's thread once the step is done,
    // with the time they were pressed: here as the step put its panel up, and as it was painted.
    const inside: number[] = [];
    const stamp = () => void inside.push(performance.now());
    const working = (text: string | null) => {
      if (text) stamp();
      show.working(text);
    };
    const step = historySteps(db, { ...show, working, painted: async () => stamp() });
    await step("undo", performance.now());
    for (const pressed of [...inside]) await step("undo", pressed);
    expect(shown.told).toEqual([
      "Undid: Import",
      "Still undoing “Import”: wait until it is done, then press again.",
      "Still undoing “Import”: wait until it is done, then press again.",
    ]);
    expect(await payees(db)).toEqual(["Add account"]);

    await step("undo", performance.now());
    expect([shown.told.at(-1), await payees(db)]).toEqual(["Undid: Add account", []]);
  });

  it("puts the working panel up and waits until it is painted before a step that holds the page", async () => {
    const { db, shown, show } = await booksWithChanges("Import");
    let paint = () => undefined as void;
    let paintAsked = () => undefined as void;
    const asked = new Promise<void>((resolve) => (paintAsked = resolve));
    const painted = () => (paintAsked(), new Promise<void>((resolve) => (paint = resolve)));
    const step = historySteps(db, { ...show, painted });
    const undo = step("undo");
    // The step asks for the paint and waits for it; a step that did not wait would end first.
    await Promise.race([asked, undo]);
    expect(shown.working).toEqual(["Undoing “Import”…"]);
    expect(await undoLabel(db)).toBe("Import");
    paint();
    await undo;
    expect([shown.working, shown.told, await payees(db)]).toEqual([["Undoing “Import”…", null], ["Undid: Import"], []]);
  });
});
