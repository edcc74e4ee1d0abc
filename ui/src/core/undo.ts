// Undo and redo of whole labelled changes. Undo replays the newest group newest first and keeps
// what the replay logged as a redo group; redo replays that and makes it a new undo group. An
// import group is replayed with logging off and cannot be redone.

import type { Db } from "./db";
import { isImportUndo, undoTip } from "./undoLog";
import { replayStatements } from "./undoReplay";

interface LoggedRow {
  sql: string;
}

/**
 * One step through the history: the label of the change undone or redone (null: nothing to do),
 * and the statements the step logged, in order, which hold what it changed (null: not known, as
 * for an import's undo, which logs nothing). The step records that in the file's change log.
 */
export interface HistoryStep {
  label: string | null;
  logged: string[] | null;
}

const nothing: HistoryStep = { label: null, logged: [] };

/** Undoes the newest change; gives its label, or null when there is nothing to undo. */
export async function undoLast(db: Db): Promise<string | null> {
  return (await undoStep(db)).label;
}

/** Redoes the newest undone change while nothing has been done since; gives its label or null. */
export async function redoLast(db: Db): Promise<string | null> {
  return (await redoStep(db)).label;
}

/** undoLast, answering what the undo changed as well. */
async function undoStep(db: Db): Promise<HistoryStep> {
  if (!db.undo) return nothing;
  return db.historyTx(async (t) => {
    const marker = await t.get<{ seq: number; label: string }>(
      "SELECT seq, label FROM undolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1",
    );
    if (!marker) return nothing;
    const group = await t.query<LoggedRow>("SELECT sql FROM undolog WHERE seq > ? ORDER BY seq DESC", [marker.seq]);
    const isImport = group.some((r) => isImportUndo(r.sql));
    const tip = await undoTip(t);
    await t.exec(`${isImport ? "UPDATE undo_state SET active = 0; " : ""}PRAGMA defer_foreign_keys = ON;`);
    try {
      await replayStatements(t, group);
    } finally {
      if (isImport) await t.run("UPDATE undo_state SET active = 1");
    }
    if (isImport) {
      await t.exec("DELETE FROM redolog");
      await t.run("DELETE FROM undolog WHERE seq >= ?", [marker.seq]);
      return { label: marker.label, logged: null };
    }
    const reversal = await t.query<LoggedRow>("SELECT sql FROM undolog WHERE seq > ? ORDER BY seq", [tip]);
    await t.run("DELETE FROM undolog WHERE seq >= ?", [marker.seq]);
    await t.run("INSERT INTO redolog(sql, label, tip) VALUES (NULL, ?, ?)", [marker.label, await undoTip(t)]);
    await t.batch(reversal.map((r) => ({ sql: "INSERT INTO redolog(sql) VALUES (?)", params: [r.sql] })));
    return { label: marker.label, logged: reversal.map((r) => r.sql) };
  });
}

/** redoLast, answering what the redo changed as well. */
async function redoStep(db: Db): Promise<HistoryStep> {
  if (!db.undo) return nothing;
  return db.historyTx(async (t) => {
    const marker = await t.get<{ seq: number; label: string; tip: number }>(
      "SELECT seq, label, tip FROM redolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1",
    );
    if (!marker) return nothing;
    if (marker.tip !== (await undoTip(t))) {
      await t.exec("DELETE FROM redolog");
      return nothing;
    }
    const group = await t.query<LoggedRow>("SELECT sql FROM redolog WHERE seq > ? ORDER BY seq DESC", [marker.seq]);
    const opened = await t.run("INSERT INTO undolog(sql, label) VALUES (NULL, ?)", [marker.label]);
    await t.exec("PRAGMA defer_foreign_keys = ON;");
    await replayStatements(t, group);
    const logged = await t.query<LoggedRow>("SELECT sql FROM undolog WHERE seq > ? ORDER BY seq", [opened.lastId]);
    await t.run("DELETE FROM redolog WHERE seq >= ?", [marker.seq]);
    await t.run("UPDATE redolog SET tip = ? WHERE seq = (SELECT MAX(seq) FROM redolog WHERE sql IS NULL)", [
      await undoTip(t),
    ]);
    return { label: marker.label, logged: logged.map((r) => r.sql) };
  });
}
