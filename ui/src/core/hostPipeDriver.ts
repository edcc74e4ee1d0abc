// Test support: a DbDriver over the real host, the host_pipe tool on a fresh data file in a
// temporary folder. Each method sends the host command the desktop program's driver sends.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll } from "vitest";
import type { DbDriver, Row, RunResult } from "./dbDriver";
import { type HostPipe, startHostPipe } from "./hostPipe";

const started: { pipe: HostPipe; folder: string }[] = [];

afterAll(async () => {
  await Promise.all(
    started.splice(0).map(async ({ pipe, folder }) => {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }),
  );
});

export function hostPipeDriver(tool: string): DbDriver {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-host-pipe-"));
  const pipe = startHostPipe(tool, join(folder, "data.sqlite3"));
  started.push({ pipe, folder });
  const { call } = pipe;
  return {
    query: (sql, params) => call<Row[]>("db_query", { sql, params }),
    run: (sql, params) => call<RunResult>("db_run", { sql, params }),
    exec: async (sql) => {
      await call("db_exec", { sql });
    },
    batch: async (stmts) => {
      await call("db_batch", { stmts });
    },
    migrate: async (sql, version) => {
      await call("db_migrate", { sql, version });
    },
    metaSet: async (key, value) => {
      await call("meta_set", { key, value });
    },
    metaDel: async (key) => {
      await call("meta_del", { key });
    },
  };
}
