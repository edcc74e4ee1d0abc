// A journey on a prepared data file with the real host's commands (the host_pipe tool) behind the
// built page in chromium, on a fixed day. Its file dialogs are answered from a queue that the
// journey fills, through the host's own dialog so that the host grants an export its path; the
// commands the page sends are recorded by name.

import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { commandDriver } from "../src/core/commandDriver";
import type { Db } from "../src/core/db";
import { type HostPipe, startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { answerCommands } from "./hostRoad";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";

export interface HostJourney {
  page: Page;
  host: HostPipe;
  /** A temporary folder of the journey's own, for the data file and the exports. */
  folder: string;
  /** What the next file dialogs answer, in order (null: cancelled). */
  picks: (string | null)[];
  /** The arguments of each file dialog the page asked for. */
  asked: unknown[];
  /** The name of every command the page sent, in order. */
  sent: string[];
  problems: string[];
  close(): Promise<void>;
}

export interface HostJourneyOptions {
  /** How long each of the page's statements may run before the host stops it. */
  statementLimitMs?: number;
  /** The arguments the host receives in place of those the page sent. */
  substitute?: (cmd: string, args: object) => object;
  /** What each command waits for before the host receives it: how a journey holds the page's commands back. */
  hold?: (cmd: string) => Promise<void>;
}

export async function startHostJourney(
  dist: string,
  tool: string,
  seed: (db: Db) => Promise<void>,
  today: string,
  { statementLimitMs, substitute = (_cmd, args) => args, hold = async () => undefined }: HostJourneyOptions = {},
): Promise<HostJourney> {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-journey-"));
  const host = startHostPipe(tool, join(folder, "books.sqlite3"), { statementLimitMs });
  await seed(await openDb(commandDriver(host.call)));
  const { server, url } = await servePage(dist);
  let browser: Browser | undefined;
  const close = async () => {
    await browser?.close();
    server.close();
    await host.close();
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    browser = await launchChromium();
    const page = await journeyPage(browser, { viewport: { width: 1360, height: 900 } });
    const journey: HostJourney = { page, host, folder, picks: [], asked: [], sent: [], problems: watchProblems(page), close };
    await answerCommands(page, async (cmd, args) => {
      journey.sent.push(cmd);
      if (cmd === "pick_path") {
        journey.asked.push(args);
        assert.ok(journey.picks.length > 0, "an unexpected file dialog");
        await host.answerNextPick(journey.picks.shift()!);
      }
      await hold(cmd);
      return host.call(cmd, substitute(cmd, args));
    });
    await page.clock.setFixedTime(new Date(`${today}T12:00:00`));
    await page.goto(url);
    await page.locator(".sidebar .brand").waitFor();
    return journey;
  } catch (failure) {
    await close();
    throw failure;
  }
}
