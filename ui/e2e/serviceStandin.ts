// The loopback HTTPS stand-in of tests/standin as a process of the test: it makes its own
// throw-away CA in a folder of its own, which only the test's host (host_pipe --test-ca) trusts,
// and ends when its input closes.

import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

export interface ServiceStandin {
  /** "https://127.0.0.1:PORT" */
  origin: string;
  /** The stand-in's CA certificate (a PEM file). */
  ca: string;
  /** What it was asked: the method and the path without its query, one line each. */
  requests(): string[];
  stop(): Promise<void>;
}

export async function startServiceStandin(script: string): Promise<ServiceStandin> {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-standin-"));
  const child = spawn("python3", [script, folder], { stdio: ["pipe", "pipe", "inherit"] });
  const exited = new Promise<void>((done) => child.once("close", () => done()));
  const first = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`the stand-in ended with code ${code}`)));
  });
  const { port, ca } = JSON.parse(first) as { port: number; ca: string };
  return {
    origin: `https://127.0.0.1:${port}`,
    ca,
    requests: () => {
      const log = join(folder, "requests.log");
      return existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
    },
    stop: async () => {
      child.stdin.end();
      await exited;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

/** A download address of the stand-in's bridge made to answer `accounts` accounts of its Many Bank; other addresses as they are. */
export function manyBankAccounts(url: string, accounts: number): string {
  const address = new URL(url);
  if (!address.pathname.endsWith("/simplefin/bridge/accounts")) return url;
  address.searchParams.set("accounts", String(accounts));
  return address.toString();
}
