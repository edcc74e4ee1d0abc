// The BulkWriter of the page's own saves: queued statements sent as one batch (one host command).

import type { BulkWriter } from "./bulkWriter";
import type { Db } from "./db";
import type { SqlParam, Stmt } from "./dbDriver";

export class StatementBatch implements BulkWriter {
  private stmts: Stmt[] = [];
  private next = new Map<string, Promise<number>>();

  constructor(readonly db: Db) {}

  /** MAX(rowid) + 1 at the first call per table since the last flush, then one more each call. */
  id(table: string): Promise<number> {
    const last =
      this.next.get(table) ??
      this.db.get<{ m: number }>(`SELECT COALESCE(MAX(rowid), 0) AS m FROM ${table}`).then((r) => r?.m ?? 0);
    const id = last.then((n) => n + 1);
    this.next.set(table, id);
    return id;
  }

  push(sql: string, params: readonly SqlParam[]): void {
    this.stmts.push({ sql, params });
  }

  size(): number {
    return this.stmts.length;
  }

  flush(): Promise<void> {
    const stmts = this.stmts;
    this.stmts = [];
    this.next.clear();
    return this.db.batch(stmts);
  }
}
