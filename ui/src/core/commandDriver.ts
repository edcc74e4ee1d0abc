// A DbDriver whose every method is one SQL command of the host, sent through the given call
// function; the host's answers and error texts pass through unchanged.

import type { DbDriver, Row, RunResult } from "./dbDriver";

export type CommandCall = <T>(command: string, args: Record<string, unknown>) => Promise<T>;

export function commandDriver(call: CommandCall): DbDriver {
  return {
    query: (sql, params) => call<Row[]>("db_query", { sql, params }),
    run: (sql, params) => call<RunResult>("db_run", { sql, params }),
    exec: async (sql) => {
      await call("db_exec", { sql });
    },
    batch: async (stmts) => {
      await call("db_batch", { stmts });
    },
    nameKeyInEngine: true,
    migrate: async (sql, version) => {
      await call("db_migrate", { sql, version });
    },
    metaSet: async (key, value) => {
      await call("meta_set", { key, value });
    },
    metaDel: async (key) => {
      await call("meta_del", { key });
    },
    importRows: (payload) => call<number>("import_rows", { payload }),
    qmSnapshot: (path) => call<string>("qm_snapshot", { path }),
    discardTemp: async (path) => {
      await call("discard_temp", { path });
    },
  };
}
