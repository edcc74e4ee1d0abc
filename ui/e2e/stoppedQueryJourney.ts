// The page in Debian's chromium with the real host's commands behind it, the host stopping each of
// the page's statements after 2 s (long enough for the honest ones on a loaded machine): the
// register's search is swapped for a statement that never ends. The host stops it, the page tells the host's words in its toast, and the host answers what
// the page sends next: the register's rows again, and another search.
// Usage: tsx e2e/stoppedQueryJourney.ts <built page directory> <host_pipe tool> [screenshot folder]

import assert from "node:assert/strict";
import { join } from "node:path";
import { startHostJourney } from "./hostJourney";
import { toast } from "./pageSteps";
import { seedReportBooks } from "./reportBooks";

const [dist, tool, shots] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: stoppedQueryJourney.ts <built page directory> <host_pipe tool> [screenshot folder]");

const endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x < 0 LIMIT 1";
const slowWord = "zzslow";
const sendsSlowWord = (cmd: string, args: object) =>
  cmd === "db_query" && JSON.stringify((args as { params?: unknown }).params ?? []).includes(slowWord);

const journey = await startHostJourney(dist, tool, seedReportBooks, "2026-03-10", {
  statementLimitMs: 2000,
  substitute: (cmd, args) => (sendsSlowWord(cmd, args) ? { sql: endless, params: [] } : args),
});
const { page, problems } = journey;
const rows = page.locator(".register .rows > .grid.row");
const search = page.locator(".register .search");
try {
  await page.locator(".sidebar nav.accounts button", { hasText: "Everyday" }).click();
  await rows.filter({ hasText: "Landlord" }).first().waitFor();

  await search.fill(slowWord);
  if (shots) {
    await page.locator(".toast", { hasText: "was stopped" }).waitFor();
    await page.screenshot({ path: join(shots, "stopped-query-1360.png") });
    await page.setViewportSize({ width: 960, height: 600 });
    await page.screenshot({ path: join(shots, "stopped-query-960.png") });
    await page.setViewportSize({ width: 1360, height: 900 });
  }
  await toast(page, "This query ran longer than 2 seconds and was stopped");
  await page.locator(".register .page-head .sub", { hasText: "the search stopped: matches among the newest" }).waitFor();

  await search.fill("");
  await page.locator('.rows[data-full="0"]').waitFor();
  await rows.filter({ hasText: "Landlord" }).first().waitFor();
  await search.fill("employer");
  await page.locator('.rows[data-full="1"]').waitFor();
  assert.ok((await rows.count()) > 0);
  assert.equal(await rows.filter({ hasNotText: "Employer" }).count(), 0);
  assert.deepEqual(problems, []);
  console.log("stopped query journey: ok");
} finally {
  await journey.close();
}
