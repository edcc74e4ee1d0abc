// The DbDriver of the desktop program: each method is one SQL command of the host, whose answers
// and error texts pass through unchanged.

import type { DbDriver, Row, RunResult } from "../core/dbDriver";
import { callNative } from "./bridge";

export const nativeDriver: DbDriver = {
  query: (sql, params) => callNative<Row[]>("db_query", { sql, params }),
  run: (sql, params) => callNative<RunResult>("db_run", { sql, params }),
  exec: async (sql) => {
    await callNative("db_exec", { sql });
  },
  batch: async (stmts) => {
    await callNative("db_batch", { stmts });
  },
  migrate: async (sql, version) => {
    await callNative("db_migrate", { sql, version });
  },
  metaSet: async (key, value) => {
    await callNative("meta_set", { key, value });
  },
  metaDel: async (key) => {
    await callNative("meta_del", { key });
  },
};

/** The path of the open data file. */
export function dbPath(): Promise<string> {
  return callNative<string>("db_path");
}
