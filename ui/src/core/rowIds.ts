// Explicit row ids handed out in memory: each table's largest rowid read once, then counted up.
// Only sound inside one transaction, where nobody else inserts between.

import type { Db } from "./db";

export class RowIds {
  /** Per table, the last id handed out. */
  private last = new Map<string, Promise<number>>();

  constructor(private readonly db: Db) {}

  /** MAX(rowid) + 1 at the first call per table since the last clear, then one more each call. */
  id(table: string): Promise<number> {
    const last = this.last.get(table) ?? this.db.get<{ m: number }>(`SELECT COALESCE(MAX(rowid), 0) AS m FROM ${table}`).then((r) => r?.m ?? 0);
    const id = last.then((n) => n + 1);
    this.last.set(table, id);
    return id;
  }

  /** Forgets the counts: the next id of each table is read afresh. */
  clear(): void {
    this.last.clear();
  }
}
