// What the two online-service journeys share: the loopback stand-in and the real host trusting only
// its CA, on a data file of their own; the built page in chromium with its commands answered by
// that host, keeping the texts of what the host refused, of its output, of the page's console and
// of the page's questions; and the look for a secret in all of them.

import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Locator, Page } from "playwright-core";
import { commandDriver } from "../src/core/commandDriver";
import type { Db } from "../src/core/db";
import { type HostPipe, startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { answerCommands } from "./hostRoad";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { patience } from "./pageSteps";
import { type ServiceStandin, startServiceStandin } from "./serviceStandin";
import { closing, keepClosingAnswer } from "./windowClosing";

export interface HttpsRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
}

export interface ServicePage {
  page: Page;
  problems: string[];
  consoleLines: string[];
}

export interface ServiceJourney {
  standin: ServiceStandin;
  host: HostPipe;
  /** The books of the host's data file. */
  books: Db;
  /** The error texts of the commands the host refused. */
  refusals: string[];
  /** The texts of the questions the page asked (see answerQuestion). */
  questions: string[];
  /**
   * A 1360×900 page of the built page whose commands go to the host; `request` sees each HTTPS
   * request the page sends and answers the one the host is to send instead; each command waits for
   * what `hold` answers before the host receives it. The page's answer to the window's close is kept
   * (windowClosing).
   */
  openPage(request?: (args: HttpsRequest) => HttpsRequest, hold?: (cmd: string, args: object) => Promise<void>): Promise<ServicePage>;
  /** Where a secret must never show: the page's text, console and crash log, the texts above, and the host's output. */
  places(shown: ServicePage): Promise<Record<string, unknown>>;
  close(): Promise<void>;
}

export async function startServiceJourney(dist: string, tool: string, script: string): Promise<ServiceJourney> {
  const standin = await startServiceStandin(script);
  const folder = mkdtempSync(join(tmpdir(), "bramloft-service-journey-"));
  const hostOutput: string[] = [];
  const host = startHostPipe(tool, join(folder, "books.sqlite3"), { testCa: standin.ca, onStderr: (text) => hostOutput.push(text) });
  let browser: Browser | undefined;
  let server: { close(): void } | undefined;
  const close = async () => {
    await browser?.close();
    server?.close();
    await host.close();
    await standin.stop();
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const books = await openDb(commandDriver(host.call));
    const served = await servePage(dist);
    server = served.server;
    browser = await launchChromium();
    const opened = browser;
    const refusals: string[] = [];
    const questions: string[] = [];
    const openPage = async (request = (args: HttpsRequest) => args, hold = async (_cmd: string, _args: object) => undefined) => {
      const page = await journeyPage(opened, { viewport: { width: 1360, height: 900 } });
      const problems = watchProblems(page);
      const consoleLines: string[] = [];
      page.on("console", (message) => consoleLines.push(message.text()));
      await answerCommands(page, async (cmd, args) => {
        await hold(cmd, args);
        return host.call(cmd, cmd === "https_request" ? request(args as HttpsRequest) : args).catch((text: string) => {
          refusals.push(text);
          return Promise.reject(text);
        });
      });
      await keepClosingAnswer(page);
      await page.goto(served.url);
      return { page, problems, consoleLines };
    };
    const places = async ({ page, consoleLines }: ServicePage) => ({
      page: await page.locator("body").innerText(),
      console: consoleLines,
      crashLog: await page.evaluate(() => localStorage.getItem("sorvik.crashLog") ?? ""),
      refusals,
      questions,
      hostOutput,
    });
    return { standin, host, books, refusals, questions, openPage, places, close };
  } catch (failure) {
    await close();
    throw failure;
  }
}

/** Fails when one of the secrets shows in one of the places; `what` names them in the failure. */
export function shownNowhere(secrets: readonly string[], places: Record<string, unknown>, what: string): void {
  for (const secret of secrets) {
    for (const [place, text] of Object.entries(places)) assert.ok(!JSON.stringify(text).includes(secret), `${what} shows in the ${place}`);
  }
}

/** Answers the next question of the page and adds its text to questions; fails when none comes within `patience`. */
export function answerQuestion(page: Page, questions: string[], yes: boolean): Promise<void> {
  return new Promise<void>((done, fail) => {
    const late = setTimeout(() => fail(new Error("the page asked no question")), patience);
    page.once("dialog", async (dialog) => {
      clearTimeout(late);
      questions.push(dialog.message());
      await (yes ? dialog.accept() : dialog.dismiss());
      done();
    });
  });
}

/**
 * The secret typed into the page and not yet entered is held as typed work, and a logout enters
 * it; where the keychain cannot keep it (`missing`) the page's question is answered yes. `done`
 * shows once it was entered; `what` names the secret in a failure.
 */
export async function secretEnteredAtLogout(page: Page, questions: string[], missing: boolean, done: Locator, what: string): Promise<void> {
  assert.equal(await closing(page, "holds"), true, `${what} is held`);
  const keptInFile = missing ? answerQuestion(page, questions, true) : Promise.resolve();
  await closing(page, "enter");
  await keptInFile;
  await done.waitFor();
  assert.equal(await closing(page, "holds"), false, `${what} is no longer held`);
}
