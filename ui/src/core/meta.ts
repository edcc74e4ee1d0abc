// The `meta` table (settings of the file as key and text value). In the host the writers go
// through the typed meta commands, the only road to `meta` there. None opens a transaction. Once
// undo is installed each writer logs how to put the row back before it writes, as the triggers do
// for the other tables: the host lets no trigger watch `meta`.

import type { Db } from "./db";
import { metaUndoLog } from "./undoTriggers";

async function logUndo(db: Db, key: string, deleting: boolean): Promise<void> {
  if (!db.undo) return;
  const log = metaUndoLog(key, deleting);
  await db.run(log.sql, log.params);
}

/** The row's value, or null when there is no row. */
export async function getMeta(db: Db, key: string): Promise<string | null> {
  return (await db.get<{ value: string | null }>("SELECT value FROM meta WHERE key = ?", [key]))?.value ?? null;
}

export async function setMeta(db: Db, key: string, value: string): Promise<void> {
  await logUndo(db, key, false);
  if (db.driver.metaSet) return db.driver.metaSet(key, value);
  await db.run("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", [key, value]);
}

export async function deleteMeta(db: Db, key: string): Promise<void> {
  await logUndo(db, key, true);
  if (db.driver.metaDel) return db.driver.metaDel(key);
  await db.run("DELETE FROM meta WHERE key = ?", [key]);
}
