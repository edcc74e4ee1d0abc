// The two roads a page benchmark runs on: browser mode (sql.js) always, and the real host's SQL
// commands through host_pipe on a fresh data file in a temporary folder when the tool is named.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import initSqlJs from "sql.js";
import { browserDriver } from "../src/platform/browserDriver";
import { commandDriver } from "../src/core/commandDriver";
import type { DbDriver } from "../src/core/dbDriver";
import { startHostPipe } from "../src/core/hostPipe";

export async function onBothRoads(measure: (road: string, driver: DbDriver) => Promise<void>, hostPipe: string | undefined): Promise<void> {
  const sqlJs = await initSqlJs();
  await measure("browser (sql.js)", browserDriver(new sqlJs.Database()));
  if (!hostPipe) return;
  const folder = mkdtempSync(join(tmpdir(), "bramloft-bench-"));
  const pipe = startHostPipe(hostPipe, join(folder, "data.sqlite3"));
  try {
    await measure("host (host_pipe)", commandDriver(pipe.call));
  } finally {
    await pipe.close();
    rmSync(folder, { recursive: true, force: true });
  }
}
