// How a bank download of many accounts goes, in Debian's chromium against the loopback stand-in's
// SimpleFIN Bridge (its Many Bank: one account per entry): on the host road (the built page with its
// commands answered by the real host, host_pipe) or in browser mode (the page on its in-memory
// file, the stand-in asked directly). For each number of accounts, on a file of its own: the first
// download from the press to the first drawn cards of its preview and on to those of its first page, its import
// from the press to the result page with every account's balance check, then a second download
// (every account and entry already booked) and its import when it offers one.
// Each step prints how long it took and its longest stretch without a frame. Run by hand; it
// asserts nothing.
// Usage: tsx e2e/bankSyncSpeed.ts <built page directory> <host_pipe tool | browser> <stand-in script> [accounts ...]

import { randomUUID } from "node:crypto";
import type { Page } from "playwright-core";
import { openImport } from "./importSteps";
import { launchChromium, servePage } from "./pageServer";
import { type HttpsRequest, startServiceJourney } from "./serviceJourney";
import { manyBankAccounts, startServiceStandin } from "./serviceStandin";
import { accountsPerPage } from "../src/import/previewPages";

const [dist, road, script, ...asked] = process.argv.slice(2);
if (!dist || !road || !script) throw new Error("usage: bankSyncSpeed.ts <built page directory> <host_pipe tool | browser> <stand-in script> [accounts ...]");
const counts = asked.length > 0 ? asked.map(Number) : [250, 500, 1000];
const longest = 30 * 60_000;

// Every frame's time, kept by the page from its start.
const frameClock = `
  window.__frames = [];
  const tick = (t) => { window.__frames.push(t); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
`;

interface Step {
  ms: number;
  /** The longest time between two frames while the step ran. */
  stall: number;
}

/** Presses the control and times it up to the first frame in which `shown` holds. */
async function timed(page: Page, press: () => Promise<void>, shown: () => boolean): Promise<Step> {
  const started = await page.evaluate(() => performance.now());
  await press();
  await page.waitForFunction(shown, undefined, { timeout: longest, polling: 100 });
  const ended = await page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const stall = await page.evaluate(
    ([from, to]) => {
      const frames = (window as unknown as { __frames: number[] }).__frames.filter((t) => t >= from && t <= to);
      const times = [from, ...frames, to];
      return Math.max(...times.slice(1).map((t, i) => t - times[i]));
    },
    [started, ended] as const,
  );
  return { ms: ended - started, stall };
}

const shown = ({ ms, stall }: Step) => `${(ms / 1000).toFixed(1)} s (longest without a frame ${(stall / 1000).toFixed(2)} s)`;

/** Connects the page's bank sync with a fresh token, answering any question with yes. */
async function connect(page: Page, origin: string): Promise<void> {
  const token = Buffer.from(`${origin}/simplefin/claim/${randomUUID()}`).toString("base64");
  await page.getByLabel("SimpleFIN setup token").fill(token);
  await page.getByRole("button", { name: "Connect", exact: true }).click();
  await page.getByRole("button", { name: "Download new transactions" }).waitFor({ timeout: longest });
}

/** Both downloads and their imports on a fresh file; prints each step. */
async function run(page: Page, origin: string, accounts: number): Promise<void> {
  page.on("dialog", (dialog) => void dialog.accept());
  await page.evaluate(([n, perPage]) => Object.assign(document.body.dataset, { accounts: String(n), perPage: String(perPage) }), [accounts, accountsPerPage]);
  await openImport(page);
  await connect(page, origin);
  const download = () => page.getByRole("button", { name: "Download new transactions" }).click();
  const importButton = page.locator(".preview-foot").getByRole("button", { name: "Import", exact: true });
  const steps: string[] = [];
  for (const round of ["first", "second"]) {
    // The whole preview: every account's card drawn.
    const preview = await timed(page, download, () => document.querySelectorAll(".preview-account").length > 0 && document.querySelector(".preview-foot") !== null);
    const cards = await timed(page, async () => undefined, () => document.querySelectorAll(".preview-account").length >= Math.min(Number(document.body.dataset.accounts), Number(document.body.dataset.perPage)));
    steps.push(`${round} download to preview ${shown(preview)}, to all its cards ${shown(cards)}`);
    if (await importButton.isEnabled()) {
      const done = () => document.querySelector(".import h1")?.textContent === "Import complete" && document.querySelectorAll(".card.check").length === Number(document.body.dataset.accounts);
      steps.push(`import to every balance check ${shown(await timed(page, () => importButton.click(), done))}`);
      await page.getByRole("button", { name: "Import another file" }).click();
    } else {
      steps.push("nothing to import");
      await page.getByRole("button", { name: "Start over" }).click();
    }
  }
  console.log(`${road === "browser" ? "browser" : "host road"}, ${accounts} accounts: ${steps.join("; ")}`);
}

if (road === "browser") {
  const standin = await startServiceStandin(script);
  const { server, url } = await servePage(dist);
  // The page asks the stand-in itself: its throw-away certificate and another origin let through.
  const browser = await launchChromium(["--ignore-certificate-errors", "--disable-web-security"]);
  try {
    for (const accounts of counts) {
      const page = await browser.newPage({ viewport: { width: 1360, height: 900 } });
      await page.addInitScript(frameClock);
      await page.route(`${standin.origin}/simplefin/bridge/accounts**`, (route) => route.continue({ url: manyBankAccounts(route.request().url(), accounts) }));
      await page.goto(`${url}?empty`);
      await run(page, standin.origin, accounts);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
    await standin.stop();
  }
} else {
  for (const accounts of counts) {
    const journey = await startServiceJourney(dist, road, script);
    try {
      const { page } = await journey.openPage((args: HttpsRequest) => ({ ...args, url: manyBankAccounts(args.url, accounts) }));
      await page.addInitScript(frameClock);
      await page.reload();
      await run(page, journey.standin.origin, accounts);
    } finally {
      await journey.close();
    }
  }
}
