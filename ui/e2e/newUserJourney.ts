// What a new user trips on, in a plain browser (Debian's chromium) on the demonstration books at
// 1360×900 and at the smallest window, 960×600: names of any length in every table and in print,
// every view of the sidebar in sight, Enter and the focus in dialogs, questions before deletes, and
// messages that say what is wrong. With a FOLDER it writes screenshots there.
// Usage: tsx e2e/newUserJourney.ts <built page directory> [FOLDER]

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { demoBooksPage, launchChromium, servePage } from "./pageServer";
import { toast } from "./pageSteps";

const [dist, folder] = process.argv.slice(2);
if (!dist) throw new Error("usage: newUserJourney.ts <built page directory> [FOLDER]");

// A name with no space to break at, as a pasted or imported one may be.
const longName = `Groceries${"Supermarket".repeat(250)}`;

/** True when the element lies wholly inside the window, or inside the width given. */
async function inSight(page: Page, selector: string, width?: number): Promise<boolean> {
  const found = await page.locator(selector).first().boundingBox();
  assert.ok(found, `${selector} is drawn`);
  const view = page.viewportSize()!;
  return found.x >= 0 && found.y >= 0 && found.x + found.width <= (width ?? view.width) + 0.5 && (width !== undefined || found.y + found.height <= view.height + 0.5);
}

const focusedLabel = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return el?.getAttribute("aria-label") ?? el?.getAttribute("type") ?? el?.textContent ?? "";
  });

async function shot(page: Page, name: string): Promise<void> {
  if (folder) await page.screenshot({ path: `${folder}/${name}-${page.viewportSize()!.width}.png` });
}

async function open(page: Page, view: string): Promise<void> {
  await page.locator(".sidebar nav.views button", { hasText: view }).click();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  for (const [width, height] of [[1360, 900], [960, 600]]) {
    const { page, problems } = await demoBooksPage(browser, url, [width, height]);

    // Every view's button is in sight in the sidebar, the highlighted one too.
    await open(page, "Settings");
    for (const view of ["Loan calculator", "Import", "Categories", "Settings"]) {
      assert.ok(await inSight(page, `.sidebar nav.views button:has-text("${view}")`), `${view} in sight at ${width}`);
    }
    await shot(page, "sidebar");

    // A category with a very long name: the other columns stay in the window, in print too, and the
    // whole name is the hover text. Deleting it asks first.
    await open(page, "Categories");
    const groceries = page.locator("tr", { hasText: /^Groceries/ }).first();
    await groceries.getByRole("button", { name: "Rename" }).click();
    await page.getByLabel("Category name").fill(longName);
    await page.getByLabel("Category name").press("Enter");
    const longRow = page.locator("tr", { has: page.locator(`td[title="Food:${longName}"]`) });
    await longRow.waitFor();
    assert.ok(await inSight(page, `tr:has(td[title="Food:${longName}"]) button:has-text("Delete")`), `Delete in sight at ${width}`);
    await shot(page, "categories");
    await longRow.getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("dialog", { name: "Delete category?" });
    await question.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached" });
    assert.equal(await longRow.count(), 1);

    await open(page, "Reports");
    const cell = `td[title="Food:${longName}"]`;
    await page.locator(cell).waitFor();
    assert.ok(await inSight(page, `tr:has(${cell}) td:nth-child(3)`, width), `% in sight at ${width}`);
    await shot(page, "reports");
    await page.emulateMedia({ media: "print" });
    assert.ok(await inSight(page, `tr:has(${cell}) td:nth-child(2)`, width), `printed amount at ${width}`);
    if (folder) await page.screenshot({ path: `${folder}/reports-print-${width}.png`, fullPage: true });
    await page.emulateMedia({ media: "screen" });

    // Reconciliation: Enter in the balance goes on; the focus is then on the first transaction to
    // tick, never on "Finish later".
    await page.locator(".sidebar nav.accounts button").first().click();
    await page.locator(".register h1").waitFor();
    await shot(page, "register");
    // "+ Line" in the split panel moves the focus into the new line.
    const newRow = page.locator(".editing.new");
    await newRow.getByLabel("Payee").fill("Shop");
    await newRow.getByTitle("Split").click();
    await page.getByRole("button", { name: "+ Line" }).click();
    assert.equal(await focusedLabel(page), "Split category");
    await newRow.getByLabel("Payee").press("Escape");
    await page.getByRole("button", { name: "Reconcile…" }).click();
    await page.getByLabel("Statement ending balance").fill("1");
    await shot(page, "reconcile1");
    await page.getByLabel("Statement ending balance").press("Enter");
    await page.getByRole("dialog", { name: /^Reconcile to / }).waitFor();
    assert.equal(await focusedLabel(page), "checkbox");
    await shot(page, "reconcile2");
    await page.getByRole("button", { name: "Finish later" }).click();

    // A schedule: Enter in any field saves, and a refusal names the field and what is wrong.
    await open(page, "Bills");
    await page.getByRole("button", { name: "+ Schedule" }).click();
    const schedule = page.getByRole("dialog", { name: "Schedule a bill or deposit" });
    await schedule.getByLabel("Payee").fill("Gym");
    await schedule.getByLabel("Amount (negative = payment)").fill("1e20");
    await shot(page, "schedule");
    await schedule.getByLabel("Payee").press("Enter");
    await toast(page, "Amount: “1e20” is not an amount");
    await schedule.getByLabel("Amount (negative = payment)").fill("-30");
    await schedule.getByLabel("Next due").fill("2024-02-30");
    await schedule.getByLabel("Next due").press("Enter");
    await toast(page, "Next due: “2024-02-30” is not a date");
    await schedule.getByLabel("Next due").fill("2024-02-29");
    await schedule.getByLabel("Next due").press("Enter");
    await schedule.waitFor({ state: "detached" });

    // An exchange rate that is no number says so; a currency without a rate is named under net worth.
    await open(page, "Settings");
    await page.getByLabel("Rate", { exact: true }).fill("abc");
    await page.getByRole("button", { name: "Add rate" }).click();
    await toast(page, "Exchange rate: “abc” is not a number");
    await page.getByRole("button", { name: "+ Add account" }).click();
    const add = page.getByRole("dialog", { name: "Add account" });
    await add.getByLabel("Name").fill("Pounds");
    await add.getByLabel("Currency").selectOption("GBP");
    await add.getByLabel("Name").press("Enter");
    await add.waitFor({ state: "detached" });
    await page.locator(".sidebar .fx-missing", { hasText: "No rate for GBP: counted at 1" }).waitFor();

    // The investment dialog: Enter in a field saves, and its suggestions wait for a letter.
    await page.locator(".sidebar nav.accounts button", { hasText: "Fidelity" }).click();
    await page.getByRole("button", { name: "+ Transaction" }).click();
    const entry = page.getByRole("dialog", { name: "Investment transaction" });
    assert.ok(await entry.getByLabel("Symbol").evaluate((e) => e === document.activeElement), "the focus in Symbol");
    assert.equal(await page.getByRole("listbox").count(), 0);
    await shot(page, "investment");
    await entry.getByLabel("Symbol").fill("AAPL");
    await entry.getByLabel("Shares", { exact: true }).fill("1");
    await entry.getByLabel("Price", { exact: true }).fill("100");
    await entry.getByLabel("Price", { exact: true }).press("Enter");
    await entry.waitFor({ state: "detached" });
    await page.locator(".inv-txns tr button[aria-label=Delete]").first().click();
    await page.getByRole("dialog", { name: "Delete investment transaction?" }).getByRole("button", { name: "Cancel" }).click();

    assert.deepEqual(problems, []);
    await page.close();
  }
  console.log("new user journey: done");
} finally {
  await browser.close();
  server.close();
}
