// The BulkWriter of the page's own saves: queued statements sent as one batch (one host command).

import type { BulkWriter } from "./bulkWriter";
import type { Db } from "./db";
import type { SqlParam, Stmt } from "./dbDriver";
import { RowIds } from "./rowIds";

export class StatementBatch implements BulkWriter {
  private stmts: Stmt[] = [];
  private readonly ids: RowIds;

  constructor(readonly db: Db) {
    this.ids = new RowIds(db);
  }

  /** MAX(rowid) + 1 at the first call per table since the last flush, then one more each call. */
  id(table: string): Promise<number> {
    return this.ids.id(table);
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
    this.ids.clear();
    return this.db.batch(stmts);
  }
}
