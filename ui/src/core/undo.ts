// Undo and redo of whole labelled changes. Undo replays the newest group newest first and keeps
// what the replay logged as a redo group; redo replays that and makes it a new undo group. An
// import group is replayed with logging off and cannot be redone.
//
// Statements that wait for no answer are sent behind one another without waiting: the host runs
// them in order, and a failure of any rolls the whole step back, so each step takes few rounds.

import type { Db } from "./db";
import { isImportUndoSql, loggedAfter, undoTip } from "./undoLog";
import { type LoggedGroup, readPart, replayGroup } from "./undoReplay";

/**
 * One step through the history: the label of the change undone or redone (null: nothing to do),
 * and the statements the step logged, in order, which hold what it changed (null: not known, as
 * for an import's undo, which logs nothing, or a step too large to read back). The step records
 * that in the file's change log.
 */
export interface HistoryStep {
  label: string | null;
  logged: string[] | null;
}

const nothing: HistoryStep = { label: null, logged: [] };

/** The first part of a log's newest group, read in the same round as the group's marker. */
const newestGroupPart = (db: Db, log: LoggedGroup["log"]) => readPart(db, log, `seq > (SELECT MAX(seq) FROM ${log} WHERE sql IS NULL)`);

/** The size of the group whose marker is the row m. */
const groupSizeSql = (log: LoggedGroup["log"]) => `(SELECT COUNT(*) FROM ${log} g WHERE g.seq > m.seq) AS size`;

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
    const [marker, first, tip] = await Promise.all([
      t.get<{ seq: number; label: string; size: number; import: number }>(
        `SELECT seq, label, ${groupSizeSql("undolog")}, EXISTS (SELECT 1 FROM undolog g WHERE g.seq > m.seq AND g.${isImportUndoSql}) AS import FROM undolog m WHERE sql IS NULL ORDER BY seq DESC LIMIT 1`,
      ),
      newestGroupPart(t, "undolog"),
      undoTip(t),
    ]);
    if (!marker) return nothing;
    const isImport = marker.import === 1;
    try {
      await Promise.all([
        t.exec(`${isImport ? "UPDATE undo_state SET active = 0; " : ""}PRAGMA defer_foreign_keys = ON;`),
        replayGroup(t, { log: "undolog", marker: marker.seq, size: marker.size }, first),
      ]);
    } finally {
      if (isImport) await t.run("UPDATE undo_state SET active = 1");
    }
    if (isImport) {
      await t.exec("DELETE FROM redolog");
      await t.run("DELETE FROM undolog WHERE seq >= ?", [marker.seq]);
      return { label: marker.label, logged: null };
    }
    // The replay's log becomes the redo group, marked with the undo log's tip once the group undone
    // is gone from it.
    const [reversal] = await Promise.all([
      loggedAfter(t, tip),
      t.batch([
        {
          sql: "INSERT INTO redolog(sql, label, tip) VALUES (NULL, ?, (SELECT COALESCE(MAX(seq), 0) FROM undolog WHERE seq < ?))",
          params: [marker.label, marker.seq],
        },
        { sql: "INSERT INTO redolog(sql) SELECT sql FROM undolog WHERE seq > ? ORDER BY seq", params: [tip] },
        { sql: "DELETE FROM undolog WHERE seq >= ?", params: [marker.seq] },
      ]),
    ]);
    return { label: marker.label, logged: reversal };
  });
}

/** redoLast, answering what the redo changed as well. */
async function redoStep(db: Db): Promise<HistoryStep> {
  if (!db.undo) return nothing;
  return db.historyTx(async (t) => {
    const [marker, first, tip] = await Promise.all([
      t.get<{ seq: number; label: string; tip: number; size: number }>(
        `SELECT seq, label, tip, ${groupSizeSql("redolog")} FROM redolog m WHERE sql IS NULL ORDER BY seq DESC LIMIT 1`,
      ),
      newestGroupPart(t, "redolog"),
      undoTip(t),
    ]);
    if (!marker) return nothing;
    if (marker.tip !== tip) {
      await t.exec("DELETE FROM redolog");
      return nothing;
    }
    const [opened] = await Promise.all([
      t.run("INSERT INTO undolog(sql, label) VALUES (NULL, ?)", [marker.label]),
      t.exec("PRAGMA defer_foreign_keys = ON;"),
      replayGroup(t, { log: "redolog", marker: marker.seq, size: marker.size }, first),
    ]);
    const [logged] = await Promise.all([
      loggedAfter(t, opened.lastId),
      t.batch([
        { sql: "DELETE FROM redolog WHERE seq >= ?", params: [marker.seq] },
        {
          sql: "UPDATE redolog SET tip = (SELECT COALESCE(MAX(seq), 0) FROM undolog) WHERE seq = (SELECT MAX(seq) FROM redolog WHERE sql IS NULL)",
          params: [],
        },
      ]),
    ]);
    return { label: marker.label, logged };
  });
}
