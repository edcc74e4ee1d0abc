// The `meta` table (settings of the file as key and text value). In the host the writers go
// through the typed meta commands, the only road to `meta` there. None opens a transaction.

import type { Db } from "./db";

/** The row's value, or null when there is no row. */
export async function getMeta(db: Db, key: string): Promise<string | null> {
  return (await db.get<{ value: string | null }>("SELECT value FROM meta WHERE key = ?", [key]))?.value ?? null;
}

export async function setMeta(db: Db, key: string, value: string): Promise<void> {
  if (db.driver.metaSet) return db.driver.metaSet(key, value);
  await db.run("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", [key, value]);
}

export async function deleteMeta(db: Db, key: string): Promise<void> {
  if (db.driver.metaDel) return db.driver.metaDel(key);
  await db.run("DELETE FROM meta WHERE key = ?", [key]);
}
