// A queued writer with explicit row ids: callers take ids, queue the rows that use them, and write
// everything at once with flush. Used inside one transaction, so that nobody else inserts between.

import type { Db } from "./db";
import type { SqlParam } from "./dbDriver";

export interface BulkWriter {
  readonly db: Db;
  /** The next free row id of the table. */
  id(table: string): Promise<number>;
  push(sql: string, params: readonly SqlParam[]): void;
  size(): number;
  flush(): Promise<void>;
}
