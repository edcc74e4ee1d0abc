// Test support: a DbDriver over the real host, the host_pipe tool on a fresh data file in a
// temporary folder. Each method sends the host command the desktop program's driver sends.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll } from "vitest";
import { commandDriver } from "./commandDriver";
import type { DbDriver } from "./dbDriver";
import { type HostPipe, type HostPipeOptions, startHostPipe } from "./hostPipe";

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
  return hostPipeSession(tool).driver;
}

/** The driver, the host's command call and its file dialog's record on the same fresh data file, for tests of other host commands. */
export function hostPipeSession(
  tool: string,
  options: HostPipeOptions = {},
): { driver: DbDriver; call: HostPipe["call"]; handOut: HostPipe["handOut"] } {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-host-pipe-"));
  const pipe = startHostPipe(tool, join(folder, "data.sqlite3"), options);
  started.push({ pipe, folder });
  return { driver: commandDriver(pipe.call), call: pipe.call, handOut: pipe.handOut };
}
