// The budget page on the prepared report file (reportBooks.ts) with the real host's commands, in
// Debian's chromium on 2026-03-10: a budget from the spending without one, one typed, suggestions
// applied (from euros converted to dollars) and undone as one step, rollover turned on in February
// and carried into March, a budget edited there with its pace, the year view with its chart and
// export, and budgets removed and made yearly. Figures worked out by hand in the comments.
// Usage: tsx e2e/budgetJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { commandGate } from "./commandGate";
import { startHostJourney } from "./hostJourney";
import { eventually, toast } from "./pageSteps";
import { seedReportBooks } from "./reportBooks";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: budgetJourney.ts <built page directory> <host_pipe tool>");

const row = (page: Page, path: string) => page.locator(".budget-table tbody tr").filter({ has: page.locator("td:first-child", { hasText: new RegExp(`^${path}`) }) });
const field = (page: Page, path: string) => page.getByLabel(`Budget for ${path}`, { exact: true });
/** A row's figures: this period's budget, the carry when shown, spent and remaining. */
const figures = (page: Page, path: string) => row(page, path).locator("td.r:not(.actions)").allInnerTexts();
const stat = (page: Page, label: string) => page.locator(".budget-stats > div").filter({ has: page.locator("label").getByText(label, { exact: true }) });
const used = (page: Page) => page.locator(".budget-stats .grow label").textContent();

/** Waits until the row shows these figures (a new period's report arrives after its head). */
const rowShows = (page: Page, path: string, expected: string[]) => eventually(() => figures(page, path), expected);

async function setField(page: Page, path: string, text: string): Promise<void> {
  await field(page, path).fill(text);
  await field(page, path).press("Enter");
}

/**
 * Shows another period with the page's reads held back: until its figures are in, the page shows
 * none of the period before, and offers neither its export nor its "Budget this".
 */
async function switchPeriod(page: Page, press: () => Promise<void>, label: string): Promise<void> {
  gate.shut();
  await press();
  await page.locator(".period-label", { hasText: new RegExp(`^${label}$`) }).waitFor();
  assert.equal(await page.locator(".budget-stats, .budget-table, .unbudgeted").count(), 0, `figures shown under ${label} before they are read`);
  assert.equal(await page.getByRole("button", { name: "Export CSV" }).isDisabled(), true);
  gate.open();
}

const gate = commandGate();
const journey = await startHostJourney(dist, tool, seedReportBooks, "2026-03-10", { hold: gate.pass });
const { page, folder, picks, asked } = journey;
try {
  await page.locator(".sidebar .views button", { hasText: "Budget" }).click();
  await page.locator(".budgets .page-head .sub", { hasText: "2026-03-01 → 2026-03-31 · amounts in USD" }).waitFor();
  assert.equal(await page.locator(".period-label").innerText(), "March 2026");
  assert.match(await page.locator(".budget-table tbody").innerText(), /No budgets yet\./);
  assert.equal(await page.getByRole("button", { name: "Export CSV" }).isDisabled(), true);
  // March so far: rent 1,500.00 and groceries 400.00, neither budgeted.
  assert.match(await stat(page, "Not budgeted").innerText(), /\$1,900\.00/);
  assert.deepEqual(await page.locator(".unbudgeted tr").allInnerTexts(), ["Rent\t$1,500.00\tBudget this", "Food\t$400.00\tBudget this"]);

  // "Budget this" fills the form with the monthly figure; adding it takes the row out of that list.
  await page.locator(".unbudgeted tr", { hasText: "Rent" }).getByRole("button", { name: "Budget this" }).click();
  assert.deepEqual(
    [await page.getByLabel("Budget category").inputValue(), await page.getByLabel("Budget amount").inputValue(), await page.getByLabel("Budget period").inputValue()],
    ["Rent", "1500.00", "monthly"],
  );
  await page.getByRole("button", { name: "Add budget" }).click();
  await rowShows(page, "Rent", ["$1,500.00", "$1,500.00", "$0.00"]);

  // Typed: a subcategory's name alone is no path; any letter case is.
  await page.getByLabel("Budget category").fill("Dining");
  await page.getByLabel("Budget amount").fill("450");
  await page.getByLabel("Budget amount").press("Enter");
  await toast(page, 'No category named "Dining"');
  await page.getByLabel("Budget category").fill("food");
  await page.getByLabel("Budget amount").press("Enter");
  await rowShows(page, "Food", ["$450.00", "$400.00", "$50.00"]);
  assert.deepEqual([await page.getByLabel("Budget category").inputValue(), await page.getByLabel("Budget amount").inputValue()], ["", ""]);

  // Suggestions from December to February: travel €100.00 at $1.20 over three months is 40.00 a
  // month; the salary 4,000.00. One step: undone and redone at once.
  await page.getByRole("button", { name: "Suggest budgets" }).click();
  await toast(page, "Added 2 budgets from your average monthly spending (Ctrl+Z to undo)");
  await rowShows(page, "Travel", ["$40.00", "$0.00", "$40.00"]);
  await rowShows(page, "Salary", ["$4,000.00", "$4,000.00", "$0.00"]);
  await page.locator(".budgets h1").click();
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Suggest budgets");
  await row(page, "Travel").waitFor({ state: "detached" });
  await page.keyboard.press("Control+y");
  await toast(page, "Redid: Suggest budgets");
  await row(page, "Travel").waitFor();
  await page.getByRole("button", { name: "Suggest budgets" }).click();
  await toast(page, "No unbudgeted spending or income in the last 3 months to base a suggestion on");
  // Budgeted 450 + 1,500 + 40; spent 400 + 1,500; 1,900 of 1,990 is 95 %.
  assert.match(await stat(page, "Budgeted").innerText(), /\$1,990\.00/);
  assert.match(await stat(page, "Left").innerText(), /90\.00/);
  assert.match(await stat(page, "Income received").innerText(), /4,000\.00\s+of 4,000\.00/);
  assert.equal(await used(page), "95% of budget used");
  assert.deepEqual(await page.locator(".budget-table tbody.total td").allInnerTexts(), ["Total spending", "", "", "$1,990.00", "$1,900.00", "$90.00", "", ""]);

  // February: food over by 50.00, travel €100.00 = $120.00 against 40.00. Rollover on for food.
  await switchPeriod(page, () => page.getByRole("button", { name: "Previous period" }).click(), "February 2026");
  await rowShows(page, "Food", ["$450.00", "$500.00", "-$50.00"]);
  assert.equal(await row(page, "Food").getAttribute("class"), "over");
  await rowShows(page, "Travel", ["$40.00", "$120.00", "-$80.00"]);
  await page.getByRole("button", { name: "Rollover for Food" }).click();
  await page.locator(".budget-table th", { hasText: "Rolled over" }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Rollover for Food" }).getAttribute("aria-pressed"), "true");
  assert.equal(await page.getByRole("button", { name: "Rollover for Food" }).getAttribute("title"), "Rollover on: leftovers and overspending carry into next month (click to turn off)");

  // March carries February's -50.00: 450 - 50 - 400 leaves nothing.
  await page.getByRole("button", { name: "Next period" }).click();
  await page.locator(".period-label", { hasText: "March 2026" }).waitFor();
  await rowShows(page, "Food", ["$450.00", "-$50.00", "$400.00", "$0.00"]);
  assert.match(await stat(page, "Rolled over").innerText(), /-\$50\.00/);
  assert.match(await stat(page, "Left").innerText(), /40\.00/);

  // Edited to 500.00, February's carry is 500 - 500 = 0. By the 10th an even pace has spent 10/31.
  await setField(page, "Food", "500");
  await rowShows(page, "Food", ["$500.00", "$0.00", "$400.00", "$100.00"]);
  assert.equal(await stat(page, "Rolled over").count(), 0);
  assert.equal(await used(page), "93% of budget used");
  const bar = row(page, "Food").locator(".budget-bar");
  assert.equal(await bar.getAttribute("title"), "80%");
  assert.equal(await bar.locator(".budget-fill").getAttribute("class"), "budget-fill ahead");
  assert.match((await bar.locator(".budget-pace").getAttribute("style")) ?? "", /left: 32\.25\d*%/);
  await field(page, "Food").fill("999");
  await field(page, "Food").press("Escape");
  assert.equal(await field(page, "Food").inputValue(), "500.00");
  await field(page, "Food").fill("-5");
  await field(page, "Food").press("Tab");
  await toast(page, "Enter a positive amount, or clear it to remove the budget");
  assert.deepEqual(await page.locator(".budget-table tbody.total td").allInnerTexts(), ["Total spending", "", "", "$2,040.00", "$0.00", "$1,900.00", "$140.00", "", ""]);

  // The year: twelve times each monthly budget; February over its 2,040.00.
  await switchPeriod(page, () => page.locator(".budgets .seg button", { hasText: "Year" }).click(), "2026");
  await page.locator(".budgets .page-head .sub", { hasText: "2026-01-01 → 2026-12-31" }).waitFor();
  await page.locator(".budget-history").waitFor();
  assert.equal(await page.locator(".budget-table th", { hasText: "This year" }).count(), 2);
  await rowShows(page, "Rent", ["$18,000.00", "", "$4,500.00", "$13,500.00"]);
  const months = await page.locator(".budget-history .bh-col title").allTextContents();
  assert.equal(months.length, 12);
  assert.deepEqual(months.slice(0, 4), [
    "2026-01: spent 2,000.00 of 2,040.00",
    "2026-02: spent 2,120.00 of 2,040.00",
    "2026-03: spent 1,900.00 of 2,040.00",
    "2026-04: spent 0.00 of 2,040.00",
  ]);
  assert.deepEqual(await page.locator(".budget-history .bh-spent").evaluateAll((bars) => bars.map((b) => b.getAttribute("class"))), [
    "bh-spent",
    "bh-spent over",
    "bh-spent",
  ]);
  assert.deepEqual(await page.locator(".budget-history .time-label").allTextContents(), ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]);

  // The year's rows exported through the host's save dialog and read back.
  const written = join(folder, "budget.csv");
  picks.push(written);
  await page.getByRole("button", { name: "Export CSV" }).click();
  await toast(page, "Budget exported");
  assert.deepEqual(asked, [{ mode: "save", title: "Export CSV", exts: ["csv"], defaultName: "budget-2026-01-01-to-2026-12-31.csv" }]);
  assert.deepEqual(readFileSync(written, "utf8").split("\r\n"), [
    "Type,Category,Period,Budget per period (USD),Budget 2026-01-01..2026-12-31,Rolled over,Spent / received,Remaining / still expected",
    "expense,Food,monthly,500.00,6000.00,0.00,1400.00,4600.00",
    "expense,Rent,monthly,1500.00,18000.00,,4500.00,13500.00",
    "expense,Travel,monthly,40.00,480.00,,120.00,360.00",
    "income,Salary,monthly,4000.00,48000.00,,12000.00,36000.00",
    "",
  ]);

  // Back in March: travel cleared is removed; food made yearly keeps its typed amount and loses rollover.
  await page.locator(".budgets .seg button", { hasText: "Month" }).click();
  await page.locator(".budgets .page-head .sub", { hasText: "2026-03-01 → 2026-03-31" }).waitFor();
  await field(page, "Travel").fill("");
  await field(page, "Travel").press("Tab");
  await row(page, "Travel").waitFor({ state: "detached" });
  await field(page, "Food").fill("6000");
  await page.getByLabel("Period for Food").selectOption("yearly");
  await page.locator(".budget-table th", { hasText: "Rolled over" }).waitFor({ state: "detached" });
  await rowShows(page, "Food", ["$500.00", "$400.00", "$100.00"]);
  assert.equal(await field(page, "Food").inputValue(), "6000.00");
  assert.equal(await page.getByRole("button", { name: "Rollover for Food" }).count(), 0);

  assert.deepEqual(journey.problems, []);
  console.log("budget journey: budgets added, suggested, carried, edited, exported and removed");
} finally {
  await journey.close();
}
