// The portfolio journey that runs on both roads (the page's own database in a plain browser, and
// the real host): an investment account is created, bought into twice, priced, sold from a chosen
// lot, switched to average cost (where a sale chooses no lots), its sale deleted and brought back by
// Ctrl+Z; a sale typed key by key with decimal commas works its amount out; the sidebar adds the
// market value to the cash; the register leads back to the portfolio; holdings are matched to a
// typed statement; the dialogs refuse an emptied adjustment date and a split without a ratio; and a
// later split halves the price of the shares after it.

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { addDays, addMonths, localToday } from "../src/core/dates";
import { eventually, toast, typeKeys, until } from "./pageSteps";

const stat = (page: Page, label: string) =>
  page.locator(".stats > div").filter({ has: page.locator("label", { hasText: new RegExp(`^${label}`) }) }).locator(".num");

/** The right-aligned cells of a holding's row: shares, price, value, cost, gain, gain %, % of total. */
const holdingFigures = (page: Page, symbol: string) => page.locator(".holdings tbody tr.clickable", { hasText: symbol }).locator("td.r");

const realizedRows = (page: Page) => page.locator(".realized tbody tr");

async function enterTransaction(page: Page, fields: Record<string, string>, lots?: Record<string, string>): Promise<void> {
  await page.getByRole("button", { name: "+ Transaction" }).click();
  const dialog = page.getByRole("dialog", { name: "Investment transaction" });
  for (const [label, value] of Object.entries(fields)) {
    if (label === "Action") await dialog.getByLabel("Action").selectOption({ label: value });
    else await dialog.getByLabel(label, { exact: true }).fill(value);
  }
  if (lots) {
    await dialog.getByRole("button", { name: "Specific lots" }).click();
    for (const [date, shares] of Object.entries(lots)) await dialog.getByLabel(`Sell shares from the lot of ${date}`).fill(shares);
  }
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
}

export async function portfolioJourney(page: Page): Promise<void> {
  const today = localToday();
  const [opened, firstBuy, secondBuy] = [addMonths(today, -3), addMonths(today, -2), addMonths(today, -1)];
  const year = today.slice(0, 4);

  // A new investment account opens on its portfolio.
  await page.getByRole("button", { name: /Start fresh/ }).click();
  const add = page.getByRole("dialog", { name: "Add account" });
  await add.getByLabel("Name").fill("Brokerage");
  await add.getByLabel("Type").selectOption("investment");
  await add.getByLabel("Opening balance").fill("1,000");
  await add.getByLabel("As of").fill(opened);
  await add.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator(".portfolio h1", { hasText: "Brokerage" }).waitFor();
  assert.equal(await page.locator(".portfolio .sub").innerText(), "Investment account");
  assert.equal(await page.locator(".holdings tbody td").innerText(), "No holdings yet — use “+ Transaction” to record a buy, or Import a broker download.");
  await until(() => stat(page, "Cash"), "$1,000.00");

  // A buy of 10 at 12.5 with 4.95 commission: the amount is worked out while typing.
  await page.getByRole("button", { name: "+ Transaction" }).click();
  const dialog = page.getByRole("dialog", { name: "Investment transaction" });
  await dialog.getByLabel("Symbol").fill("vti");
  await dialog.getByLabel("Security name (new)").fill("Total Market");
  await dialog.getByLabel("Date").fill(firstBuy);
  await dialog.getByLabel("Shares", { exact: true }).fill("10");
  await dialog.getByLabel("Price", { exact: true }).fill("12.5");
  await dialog.getByLabel("Commission").fill("4.95");
  assert.equal(await dialog.locator(".auto").innerText(), "(auto: 129.95)");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  await until(() => holdingFigures(page, "VTI"), ["10", "12.50", "$125.00", "$129.95", "-$4.95", "-3.8%", "100.0%"]);
  await until(() => stat(page, "Cash"), "$870.05");

  // A price of 15 for today: the unrealized gain is 150.00 − 129.95.
  await page.getByRole("button", { name: "Update prices" }).click();
  const prices = page.getByRole("dialog", { name: "Update prices" });
  await prices.getByLabel("New price for VTI").fill("15");
  assert.equal(await prices.locator("tbody tr", { hasText: "VTI" }).locator("td").last().innerText(), "+20.0%");
  await prices.getByRole("button", { name: "Save prices" }).click();
  await prices.waitFor({ state: "detached" });
  await until(() => stat(page, "Market value"), "$150.00");
  await until(() => stat(page, "Unrealized"), "$20.05");

  // A second buy a month later, of the known security; then a sale of 4 from the second lot.
  await enterTransaction(page, { Symbol: "VTI", Date: secondBuy, Shares: "5", Price: "14" });
  await until(() => holdingFigures(page, "VTI"), ["15", "15.00", "$225.00", "$199.95", "$25.05", "12.5%", "100.0%"]);
  await page.locator(".holdings tr.clickable", { hasText: "VTI" }).click();
  await until(() => page.locator(".holdings tr.lot td:first-child"), [`Lot acquired ${firstBuy} Short`, `Lot acquired ${secondBuy} Short`]);
  await enterTransaction(page, { Action: "Sell", Symbol: "VTI", Shares: "4", Price: "16" }, { [secondBuy]: "4" });
  await until(() => realizedRows(page).locator("td"), [today, "VTI", secondBuy, "4", "$64.00", "$56.00", "$8.00", "Short", ""]);
  await until(() => stat(page, `Realized ${year}`), "$8.00");
  await until(() => holdingFigures(page, "VTI"), ["11", "15.00", "$165.00", "$143.95", "$21.05", "14.6%", "100.0%"]);

  // Average cost: the sale takes 4/15 of all the cost, from the oldest lot.
  await page.getByLabel("Cost basis method").selectOption("average");
  await until(() => realizedRows(page).locator("td"), [today, "VTI", firstBuy, "4", "$64.00", "$53.32", "$10.68", "Short", ""]);
  await until(() => stat(page, "Unrealized"), "$18.37");

  // The sale deleted, and brought back by Ctrl+Z.
  await page.locator(".inv-txns tr", { hasText: "Sell" }).getByRole("button", { name: "Delete" }).click();
  await page.getByRole("dialog", { name: "Delete investment transaction?" }).getByRole("button", { name: "Delete" }).click();
  await until(() => realizedRows(page), ["No sales this year."]);
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Delete investment transaction");
  await until(() => realizedRows(page).locator("td:nth-child(7)"), ["$10.68"]);

  // The sidebar shows the cash plus the market value: 864.05 + 165.00.
  const sidebarAccount = page.locator(".sidebar nav.accounts button", { hasText: "Brokerage" });
  await until(() => sidebarAccount.locator(".num"), "$1,029.05");
  assert.match((await sidebarAccount.getAttribute("class")) ?? "", /\bactive\b/);

  // The cash register leads back to the portfolio from an entry's cash side.
  await page.getByRole("button", { name: "Cash register" }).click();
  const saleRow = page.locator(".register .rows > .grid.row", { hasText: "Sell 4 VTI" });
  await saleRow.click();
  await saleRow.click();
  await page.getByRole("button", { name: "edit in Portfolio" }).click();
  await page.locator(".portfolio h1", { hasText: "Brokerage" }).waitFor();

  // Holdings matched to a typed statement: shares that are no number are refused in words, not
  // taken as 0; an emptied date is refused, then 3 BND come in.
  await page.getByRole("button", { name: "Match holdings" }).click();
  const match = page.getByRole("dialog", { name: "Match holdings" });
  await match.getByText("✓ Holdings match.").waitFor();
  const vtiShares = match.getByLabel("Statement shares VTI");
  const heldVti = await vtiShares.inputValue();
  await vtiShares.fill("0,50,5");
  await match.getByText("Statement shares VTI: “0,50,5” is not a number").waitFor();
  assert.equal(await match.getByRole("button", { name: "Add adjustments" }).count(), 0);
  await vtiShares.fill(heldVti);
  await match.getByText("✓ Holdings match.").waitFor();
  await match.getByLabel("Other symbol", { exact: true }).fill("bnd");
  await match.getByLabel("Other symbol's shares").fill("3");
  await until(() => match.locator("tbody").last().locator("tr"), ["BND BND\t0\t3\t+3"]);
  await match.getByLabel("Date", { exact: true }).fill("");
  await match.getByRole("button", { name: "Add adjustments" }).click();
  await toast(page, "Invalid date");
  await match.getByLabel("Date", { exact: true }).fill(today);
  await match.getByRole("button", { name: "Add adjustments" }).click();
  await toast(page, "Added 1 adjustment");
  await match.waitFor({ state: "detached" });
  await until(() => holdingFigures(page, "BND"), ["3", "0.00", "$0.00", "$0.00", "$0.00", "—", "0.0%"]);

  // A sale of more shares than are held asks first; declined, nothing is saved and the dialog stays.
  await page.getByRole("button", { name: "+ Transaction" }).click();
  await dialog.getByLabel("Action").selectOption({ label: "Sell" });
  await dialog.getByLabel("Symbol").fill("VTI");
  // Typed key by key with decimal commas: 1,5 shares at 12,50 less 4,95 is 18.75 − 4.95.
  await typeKeys(dialog.getByLabel("Date"), today);
  await typeKeys(dialog.getByLabel("Shares", { exact: true }), "1,5");
  await typeKeys(dialog.getByLabel("Price", { exact: true }), "12,50");
  await typeKeys(dialog.getByLabel("Commission"), "4,95");
  assert.equal(await dialog.locator(".auto").innerText(), "(auto: 13.80)");
  // At average cost the sale chooses no lots.
  await dialog.getByText("Cost basis: average cost — the sale takes the average cost of all the shares held, so no lots are chosen.").waitFor();
  assert.equal(await dialog.getByRole("button", { name: "Specific lots" }).count(), 0);
  await dialog.getByLabel("Commission").fill("");
  await dialog.getByLabel("Shares", { exact: true }).fill("500");
  await dialog.getByLabel("Price", { exact: true }).fill("20");
  const asked = page.waitForEvent("dialog").then(async (question) => {
    await question.dismiss();
    return question.message();
  });
  await dialog.getByRole("button", { name: "Save" }).click();
  // 489 of the 500 shares are beyond the holding: 489/500 of the proceeds of 10,000.00.
  assert.equal(
    await asked,
    `You hold 11 shares of VTI on ${today}. Shares sold beyond that get no cost basis and are left out of capital gains; ` +
      "their part of the proceeds, $9,780.00, still comes into the account's cash. Sell 500 anyway?",
  );
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await until(() => holdingFigures(page, "VTI").first(), "11");

  // A split without a ratio is refused, and the dialog keeps what was typed.
  await page.getByRole("button", { name: "+ Transaction" }).click();
  await dialog.getByLabel("Action").selectOption({ label: "Split" });
  await dialog.getByLabel("Symbol").fill("VTI");
  await dialog.getByRole("button", { name: "Save" }).click();
  await toast(page, "Ratio must be above 0");
  assert.equal(await dialog.getByLabel("Symbol").inputValue(), "VTI");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await until(() => holdingFigures(page, "VTI").first(), "11");

  // A two-for-one split dated tomorrow: today's stored price values the 22 shares after it at half.
  await enterTransaction(page, { Action: "Split", Symbol: "VTI", Date: addDays(today, 1), "Ratio (new/old, e.g. 2)": "2" });
  await eventually(async () => (await holdingFigures(page, "VTI").allInnerTexts()).slice(0, 3), ["22", "7.50", "$165.00"]);
  await until(() => sidebarAccount.locator(".num"), "$1,029.05");
}
