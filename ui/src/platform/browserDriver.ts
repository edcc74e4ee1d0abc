// The DbDriver of browser mode: statements run unguarded on an in-memory SQLite database of the
// browser SQLite module, which is given the books' name_key() as the host's connection has it. The
// driver frees its statements; closing the database is its owner's job.

import type { BindParams, Database, Statement } from "sql.js";
import type { DbDriver, Row, SqlParam, Stmt } from "../core/dbDriver";
import { nameKey } from "../core/nameKey";
import { wellFormedText } from "../core/wellFormedText";

/** The parameters as sql.js binds them, texts well-formed as the host's bridge sends them. */
const bindable = (params: readonly SqlParam[]) => params.map((p) => (typeof p === "string" ? wellFormedText(p) : p)) as BindParams;

export function browserDriver(database: Database): DbDriver {
  database.create_function("name_key", (text: unknown) => (text === null ? null : nameKey(String(text))));
  return {
    async query(sql: string, params: readonly SqlParam[]): Promise<Row[]> {
      const stmt = database.prepare(sql);
      try {
        stmt.bind(bindable(params));
        const rows: Row[] = [];
        while (stmt.step()) rows.push(stmt.getAsObject() as Row);
        return rows;
      } finally {
        stmt.free();
      }
    },

    async run(sql: string, params: readonly SqlParam[]) {
      database.run(sql, bindable(params));
      const changes = database.getRowsModified();
      const lastId = database.exec("SELECT last_insert_rowid()")[0].values[0][0] as number;
      return { changes, lastId };
    },

    async exec(sql: string): Promise<void> {
      database.exec(sql);
    },

    // Long batches repeat a few INSERT texts: each text is prepared once per call.
    async batch(stmts: readonly Stmt[]): Promise<void> {
      const prepared = new Map<string, Statement>();
      try {
        for (const { sql, params } of stmts) {
          let stmt = prepared.get(sql);
          if (!stmt) {
            stmt = database.prepare(sql);
            prepared.set(sql, stmt);
          }
          stmt.run(bindable(params));
        }
      } finally {
        for (const stmt of prepared.values()) stmt.free();
      }
    },
  };
}
