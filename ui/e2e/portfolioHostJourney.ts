// The portfolio journey in Debian's chromium on the built page, with the page's commands answered
// by the real host (the host_pipe tool) on a new data file.
// Usage: tsx e2e/portfolioHostJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHostPipe } from "../src/core/hostPipe";
import { answerCommands } from "./hostRoad";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { portfolioJourney } from "./portfolioSteps";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: portfolioHostJourney.ts <built page directory> <host_pipe tool>");

const folder = mkdtempSync(join(tmpdir(), "bramloft-portfolio-journey-"));
const host = startHostPipe(tool, join(folder, "books.sqlite3"));
const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await answerCommands(page, (cmd, args) => host.call(cmd, args));
  await page.goto(url);
  await portfolioJourney(page);
  assert.deepEqual(problems, []);
  console.log("portfolio journey on the host: buys, a price, a chosen lot, average cost, undo, matching");
} finally {
  await browser.close();
  server.close();
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
