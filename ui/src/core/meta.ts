// Writers of the `meta` table (settings of the file as key and text value). In the host they go
// through the typed meta commands, the only road to `meta` there. Neither opens a transaction.

import type { Db } from "./db";

export async function setMeta(db: Db, key: string, value: string): Promise<void> {
  if (db.driver.metaSet) return db.driver.metaSet(key, value);
  await db.run("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", [key, value]);
}

export async function deleteMeta(db: Db, key: string): Promise<void> {
  if (db.driver.metaDel) return db.driver.metaDel(key);
  await db.run("DELETE FROM meta WHERE key = ?", [key]);
}
