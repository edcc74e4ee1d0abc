// Opens the Db of a data file: foreign keys on, schema brought to the current version, integrity
// checked, stale cached balances repaired. Of the integrity checks only those whose findings the
// open acts on run here (SQLite's own and the cached balances): the split-sum and transfer-link
// checks change nothing at open and would cost a read of every transaction and split.

import { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { checkCachedBalances, runQuickCheck } from "./integrity";
import { applyMigrations } from "./migrations";
import { recomputeCachedBalancesSql } from "./schema";

export async function openDb(driver: DbDriver): Promise<Db> {
  const db = new Db(driver);
  await db.exec("PRAGMA foreign_keys = ON");
  await applyMigrations(db);
  const findings = [...(await runQuickCheck(db)), ...(await checkCachedBalances(db).catch(() => []))];
  if (findings.some((f) => f.code === "balance_cached")) await db.exec(recomputeCachedBalancesSql);
  const broken = findings.filter((f) => f.code === "sqlite").map((f) => f.detail);
  if (broken.length > 0) {
    throw new Error(
      `This data file failed SQLite integrity_check (${broken.join("; ")}). Restore from the newest file in the .backups folder next to the data file, or contact support with the crash log.`,
    );
  }
  return db;
}
