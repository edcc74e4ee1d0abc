// Investments kept in a plain browser (Debian's chromium) on an empty file: the portfolio journey,
// then prices: a pasted file of three symbols, one mapped and one skipped, imported and undone; a
// history of 600 prices of which the newest 500 show, one deleted as one undo step; and the export
// of every price, which reads back to the same quotes; and a broker's file whose security has no
// symbol, whose sale the realized gains name by the security's name.
// Usage: tsx e2e/portfolioJourney.ts <built page directory>

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { addDays, localToday } from "../src/core/dates";
import { parsePriceCsv } from "../src/investments/priceCsv";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { chooseFile, importPreview, openImport } from "./importSteps";
import { toast, until } from "./pageSteps";
import { portfolioJourney } from "./portfolioSteps";

const dist = process.argv[2];
if (!dist) throw new Error("usage: portfolioJourney.ts <built page directory>");

const pricesDialog = (page: Page) => page.getByRole("dialog", { name: "Update prices" });
const historyDates = (page: Page) => pricesDialog(page).locator(".history-wrap tbody tr td:first-child");

async function openPrices(page: Page, tab: string): Promise<void> {
  await page.getByRole("button", { name: "Update prices" }).click();
  await pricesDialog(page).getByRole("button", { name: tab }).click();
}

async function closePrices(page: Page): Promise<void> {
  await pricesDialog(page).getByRole("button", { name: "Close" }).click();
  await pricesDialog(page).waitFor({ state: "detached" });
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser, { acceptDownloads: true });
  const problems = watchProblems(page);
  await page.goto(`${url}?empty`);
  await toast(page, "changes live in memory only");
  await portfolioJourney(page);
  const today = localToday();

  // A file of three symbols: VTI matched, BOND mapped to BND, XYZ skipped; its bad row reported.
  await openPrices(page, "Import CSV");
  const panel = pricesDialog(page);
  await panel.getByLabel("Paste prices").fill("Symbol,Date,Price\nVTI,2024-01-02,200.5\nVTI,2024-01-03,201\nBOND,2024-01-02,72.25\nXYZ,2024-01-02,5\nbad,row\n");
  await until(() => panel.locator(".preview-wrap tbody tr td:first-child"), ["BOND", "VTI", "XYZ"]);
  assert.equal(await panel.locator("footer .primary").innerText(), "Import 2 prices");
  await panel.getByLabel("Security for BOND").selectOption({ label: "BND — BND" });
  await panel.getByLabel("Security for XYZ").selectOption({ label: "Skip" });
  assert.equal(await panel.getByText("Row 6 skipped: bad,row").count(), 1);
  await panel.getByRole("button", { name: "Import 3 prices" }).click();
  await toast(page, "Saved 3 prices · 1 row skipped");
  await pricesDialog(page).waitFor({ state: "detached" });
  await openPrices(page, "Price history");
  await until(() => historyDates(page), ["2024-01-02"]);
  await pricesDialog(page).getByLabel("Security").selectOption({ label: "VTI — Total Market" });
  await until(() => historyDates(page), [today, "2024-01-03", "2024-01-02"]);
  await closePrices(page);
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Import prices");
  await openPrices(page, "Price history");
  await until(() => historyDates(page), ["No stored prices (transaction prices are used until you add one)."]);
  await pricesDialog(page).getByLabel("Security").selectOption({ label: "VTI — Total Market" });
  await until(() => historyDates(page), [today]);
  await closePrices(page);

  // 600 daily prices of BND: the history lists the newest 500; deleting one is one undo step.
  const days = Array.from({ length: 600 }, (_, i) => addDays("2022-01-01", i));
  const bnd = days.map((date, i) => ({ symbol: "BND", date, price: 70 + (i % 7) * 0.25 }));
  await openPrices(page, "Import CSV");
  await pricesDialog(page).getByLabel("Paste prices").fill(["Symbol,Date,Price", ...bnd.map((q) => `${q.symbol},${q.date},${q.price}`)].join("\n"));
  await pricesDialog(page).getByRole("button", { name: "Import 600 prices" }).click();
  await toast(page, "Saved 600 prices");
  await openPrices(page, "Price history");
  const newest = days.slice(-500).reverse();
  await until(() => historyDates(page), newest);
  await pricesDialog(page).getByRole("button", { name: `Delete price ${newest[0]}` }).click();
  await until(() => historyDates(page), [...newest.slice(1), days[99]]);
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Delete price");
  await until(() => historyDates(page), newest);

  // Every stored price exported as "prices.csv" reads back to the same quotes.
  const [download] = await Promise.all([page.waitForEvent("download"), pricesDialog(page).getByRole("button", { name: "Export all prices (CSV)" }).click()]);
  await toast(page, "Prices exported");
  assert.equal(download.suggestedFilename(), "prices.csv");
  const exported = parsePriceCsv(await readFile(await download.path(), "utf8"));
  assert.deepEqual(exported.warnings, []);
  assert.deepEqual(exported.quotes, [...bnd, { symbol: "VTI", date: today, price: 15 }]);

  // A broker's file that names its security without a symbol: its sale is named by the security's name.
  await closePrices(page);
  const [y, m, d] = today.split("-");
  const qifDate = `D${m}/${d}/${y}`;
  const pension = ["!Account", "NPension", "TInvst", "^", "!Type:Invst"];
  pension.push(qifDate, "NBuy", "YAcme Fund", "I10", "Q5", "T50.00", "^", qifDate, "NSell", "YAcme Fund", "I12", "Q2", "T24.00", "^");
  await openImport(page);
  await chooseFile(page, "pension.qif", `${pension.join("\n")}\n`);
  await importPreview(page);
  await page.locator(".sidebar nav.accounts button", { hasText: "Pension" }).click();
  await page.locator(".portfolio h1", { hasText: "Pension" }).waitFor();
  await until(() => page.locator(".realized tbody tr td"), [today, "Acme Fund", today, "2", "$24.00", "$20.00", "$4.00", "Short", ""]);

  assert.deepEqual(problems, []);
  console.log("portfolio journey: buys, a price, a chosen lot, average cost, undo, matching; price files, history and export; a security without a symbol");
} finally {
  await browser.close();
  server.close();
}
