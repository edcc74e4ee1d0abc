// Test support: a DbDriver over the real host, the host_pipe tool on a fresh data file in a
// temporary folder. Each method sends the host command the desktop program's driver sends, and
// rejects with the host's plain error text as the program's bridge does.

import { type ChildProcess, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterAll } from "vitest";
import type { DbDriver, Row, RunResult } from "./dbDriver";

interface Answer {
  id: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: string): void;
}

const started: { child: ChildProcess; folder: string }[] = [];

// The end of its input ends the tool; its folder goes once it has closed the file.
afterAll(async () => {
  const closing = started.splice(0).map(
    ({ child, folder }) =>
      new Promise<void>((done) => {
        const remove = () => {
          rmSync(folder, { recursive: true, force: true });
          done();
        };
        if (child.exitCode !== null || child.signalCode !== null) return remove();
        child.once("exit", remove);
        child.stdin?.end();
      }),
  );
  await Promise.all(closing);
});

export function hostPipeDriver(tool: string): DbDriver {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-host-pipe-"));
  const child = spawn(tool, [join(folder, "data.sqlite3")], { stdio: ["pipe", "pipe", "inherit"] });
  started.push({ child, folder });
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let ended: string | null = null;

  const endAll = (why: string) => {
    ended = why;
    pending.forEach((p) => p.reject(why));
    pending.clear();
  };
  child.on("error", (failure) => endAll(`host_pipe failed to start: ${failure.message}`));
  child.on("exit", (code) => endAll(`host_pipe ended with code ${code}`));
  createInterface({ input: child.stdout }).on("line", (line) => {
    const answer = JSON.parse(line) as Answer;
    const call = pending.get(answer.id);
    pending.delete(answer.id);
    if (answer.ok) call?.resolve(answer.value);
    else call?.reject(answer.error ?? "");
  });

  const call = <T>(cmd: string, args: object): Promise<T> =>
    new Promise((resolve, reject) => {
      if (ended !== null) return reject(ended);
      const id = nextId++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });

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
