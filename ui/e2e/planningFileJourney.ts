// The planning pages on a prepared file, in Debian's chromium on the built page with its commands
// answered by the real host (the host_pipe tool) and its save dialogs answered by this test, on a
// fixed day: the forecast's totals, lowest point and first negative day (worked out by hand below),
// amounts in yen shown in yen and summed through the exchange rate, a suggestion added, and the
// amortization export of a loan named with a "/": a failed write said, then a written file.
// Usage: tsx e2e/planningFileJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { commandGate } from "./commandGate";
import { startHostJourney } from "./hostJourney";
import { toast } from "./pageSteps";
import { seedPlanningBooks } from "./planningBooks";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: planningFileJourney.ts <built page directory> <host_pipe tool>");

const today = "2026-03-10";

const view = (page: Page, label: string) => page.locator(".sidebar .views button", { hasText: label });
const card = (page: Page, label: string) => page.locator(".callouts .card").filter({ has: page.locator("label").getByText(label, { exact: true }) });

const gate = commandGate();
const journey = await startHostJourney(dist, tool, (db) => seedPlanningBooks(db, today), today, { hold: gate.pass });
const { page, folder, picks, asked, problems } = journey;
try {
  // Thirty days from 2026-03-10, all spending accounts, in dollars at ¥1 = $0.0067. Today: checking
  // 1,000.00 (its 100.00 dentist bill is dated the 12th), savings 5,000.00, the card -200.00 and
  // ¥100,000 (670.00): 6,470.00. Then the overdue ¥5,000 phone bill today (-33.50), the dentist
  // (-100.00) and the rent on the 15th (-1,500.00): 4,836.50, the lowest, with checking at -600.00;
  // the paycheques of the 20th and of 3 April (+1,200.00 each), the card payment of the 25th (a
  // transfer, nothing net), the phone on 1 April (-33.50): 7,203.00 on 9 April.
  await view(page, "Cash-flow forecast").click();
  await page.locator(".forecast-chart").waitFor();
  // Another horizon, its reads held back: none of the 90 days' figures show under it meanwhile.
  gate.shut();
  await page.locator(".forecast .seg button", { hasText: "30 days" }).click();
  await page.locator(".forecast .seg button.on", { hasText: "30 days" }).waitFor();
  assert.equal(await page.locator(".forecast .callouts, .forecast-chart, .forecast-table").count(), 0, "the 90 days' figures shown under 30 days");
  gate.open();
  await page.locator(".forecast .page-head .sub", { hasText: "2026-03-10 → 2026-04-09" }).waitFor();
  assert.match(await card(page, "Today").innerText(), /\$6,470\.00/);
  assert.match(await card(page, "Lowest point").innerText(), /\$4,836\.50\s+2026-03-15/);
  assert.match(await card(page, "In 30 days").innerText(), /\$7,203\.00\s+\+\$733\.00/);
  assert.equal(await card(page, "Lowest point").getAttribute("class"), "card");
  assert.deepEqual(await page.locator(".forecast-warn").allInnerTexts(), [
    "Checking is projected to go below zero on 2026-03-15 (lowest -$600.00 on 2026-03-15).",
  ]);
  const phone = page.locator(".forecast-table tbody tr").first();
  assert.deepEqual(await phone.locator("td").allInnerTexts(), ["2026-03-10overdue", "Tokyo phone", "Tokyo", "scheduled", "-¥5,000", "¥95,000"]);
  assert.equal(await phone.getAttribute("class"), "overdue-ev");
  assert.equal(await page.locator(".forecast-table tr.neg-bal").count(), 1);
  assert.equal(await page.locator(".forecast-chart circle.low title").textContent(), "Lowest $4,836.50 on 2026-03-15");

  // Checking alone: its lowest point is below zero, and the card says so.
  await page.getByLabel("Forecast account").selectOption({ label: "Checking" });
  await card(page, "Today").filter({ hasText: "$1,000.00" }).waitFor();
  assert.match(await card(page, "Lowest point").innerText(), /-\$600\.00\s+2026-03-15/);
  assert.equal(await card(page, "Lowest point").getAttribute("class"), "card warn");
  assert.equal(await page.locator(".forecast-table th", { hasText: "Account" }).count(), 1);

  // Bills: yen shown as yen, the net of the next 30 days through the rate (-33.50 - 1,500.00 +
  // 1,200.00 - 300.00), the paid-off van loan's bill left out; the yen suggestion added from history.
  await view(page, "Bills & reminders").click();
  await page.locator(".bills .page-head .sub", { hasText: "4 due in the next 30 days · net -$633.50" }).waitFor();
  const van = page.locator(".bills-table tr", { hasText: "Van Loan" });
  assert.equal(await van.locator("td").first().innerText(), "2026-03-13 paid off");
  assert.equal(await van.getAttribute("class"), null);
  assert.equal(await view(page, "Bills & reminders").locator(".badge").innerText(), "2");
  assert.equal(await page.locator(".bills-table tr", { hasText: "Tokyo phone" }).locator("td").nth(5).innerText(), "-¥5,000");
  const gas = page.locator(".suggestions tr", { hasText: "Tokyo Gas" });
  assert.deepEqual((await gas.locator("td").allInnerTexts()).slice(0, 6), ["Tokyo Gas", "Tokyo", "", "monthly", "next 2026-03-13", "-¥3,000"]);
  await gas.getByRole("button", { name: "Add" }).click();
  await page.locator(".bills-table tr", { hasText: "Tokyo Gas" }).waitFor();
  assert.equal(await page.locator(".suggestions").count(), 0);
  await page.locator(".bills .page-head .sub", { hasText: "5 due in the next 30 days · net -$653.60" }).waitFor();

  // The weekly loan's 1,560 payments: only the rows in view are drawn, and scrolling draws the others.
  await view(page, "Loan calculator").click();
  await page.getByLabel("Loan account").selectOption({ label: "Car/Boat loan" });
  await page.locator(".loan h1", { hasText: "Car/Boat loan — amortization" }).waitFor();
  const drawn = page.locator(".schedule-rows .pay-grid.row");
  assert.ok((await drawn.count()) < 60);
  await page.locator(".schedule-rows").evaluate((box) => (box.scrollTop = box.scrollHeight));
  await drawn.filter({ hasText: "1560" }).waitFor();

  // Export: the offered name is file-name safe; a write the host refuses is said in its words.
  picks.push(join(folder, "missing", "x.csv"));
  await page.getByRole("button", { name: "Export CSV" }).click();
  await toast(page, "x.csv could not be written: the folder it was to go in is not there any more. Choose another place, then export again.");
  assert.deepEqual(asked[0], { mode: "save", title: "Export CSV", exts: ["csv"], defaultName: "Car-Boat loan-amortization.csv" });
  const written = join(folder, "boat.csv");
  picks.push(written);
  await page.getByRole("button", { name: "Export CSV" }).click();
  await toast(page, "Schedule exported");
  const lines = readFileSync(written, "utf8").split("\r\n");
  assert.equal(lines.length, 1562);
  assert.equal(lines[0], "Payment,Date,Payment amount,Interest,Principal,Balance");
  assert.match(lines[1560], /^1560,2055-10-04,/);

  assert.deepEqual(problems, []);
  console.log("planning file journey: forecast lows, currencies, a suggestion, the weekly loan and its export");
} finally {
  await journey.close();
}
