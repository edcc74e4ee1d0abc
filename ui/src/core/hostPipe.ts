// Test support: the host_pipe tool as a process, the real host's commands on one data file. A call
// answers the command's value, or rejects with the host's plain error text as the program's bridge
// does.

import { type ChildProcess, spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { hostJson } from "./hostJson";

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

export interface HostPipe {
  call<T = unknown>(cmd: string, args?: object): Promise<T>;
  /** The next file dialog the host opens answers `path` (null: cancelled). */
  answerNextPick(path: string | null): Promise<void>;
  /** The user chooses `path` in the host's file dialog: from then on the host takes it from the page. */
  handOut(path: string): Promise<void>;
  /** Ends the tool's input, which ends the tool; resolves once it has closed the file. */
  close(): Promise<void>;
  /** The tool's process id, for a benchmark that reads its memory. */
  pid: number | undefined;
}

export interface HostPipeOptions {
  /** A PEM file that https_request trusts instead of the program's own roots (the loopback stand-in's). */
  testCa?: string;
  /** Receives what the host writes on standard error, which otherwise goes to the test's own. */
  onStderr?: (text: string) => void;
  /** A folder whose files SQLite finds on a full disk. */
  fullDisk?: string;
  /** The user the tool runs as (a test running as root sees file permissions as this user would). */
  user?: { uid: number; gid: number };
  /** How long each of the page's statements may run before the host stops it, instead of the program's limit. */
  statementLimitMs?: number;
  /** The longest command call the host reads, instead of the program's limit. */
  callLimitBytes?: number;
}

export function startHostPipe(tool: string, dataFile: string, { testCa, onStderr, fullDisk, user, statementLimitMs, callLimitBytes }: HostPipeOptions = {}): HostPipe {
  const args = [
    ...(testCa ? ["--test-ca", testCa] : []),
    ...(fullDisk ? ["--full-disk", fullDisk] : []),
    ...(statementLimitMs !== undefined ? ["--statement-limit-ms", String(statementLimitMs)] : []),
    ...(callLimitBytes !== undefined ? ["--call-limit", String(callLimitBytes)] : []),
    dataFile,
  ];
  const child: ChildProcess = spawn(tool, args, { stdio: ["pipe", "pipe", onStderr ? "pipe" : "inherit"], ...user });
  child.stderr?.setEncoding("utf8").on("data", (text: string) => onStderr?.(text));
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let ended: string | null = null;
  const exited = new Promise<void>((done) => child.once("close", () => done()));

  const endAll = (why: string) => {
    ended = why;
    pending.forEach((p) => p.reject(why));
    pending.clear();
  };
  child.on("error", (failure) => endAll(`host_pipe failed to start: ${failure.message}`));
  child.on("exit", (code) => endAll(`host_pipe ended with code ${code}`));
  createInterface({ input: child.stdout! }).on("line", (line) => {
    const answer = JSON.parse(line) as Answer;
    const call = pending.get(answer.id);
    pending.delete(answer.id);
    if (answer.ok) call?.resolve(answer.value);
    else call?.reject(answer.error ?? "");
  });

  const send = <T>(line: object) =>
    new Promise<T>((resolve, reject) => {
      if (ended !== null) return reject(ended);
      const id = nextId++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      child.stdin!.write(`${hostJson({ id, ...line })}\n`);
    });

  return {
    call: <T>(cmd: string, args: object = {}) => send<T>({ cmd, args }),
    answerNextPick: (path: string | null) => send<void>({ pick: path }),
    handOut: async (path: string) => {
      await send<void>({ pick: path });
      await send<string>({ cmd: "pick_path", args: { mode: "open", title: "Open", exts: [] } });
    },
    close: async () => {
      if (ended === null) child.stdin!.end();
      await exited;
    },
    pid: child.pid,
  };
}
