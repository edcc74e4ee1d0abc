// Every change the settings page makes, in Debian's chromium on the built page with the page's
// commands answered by the real host (the host_pipe tool) on a new data file: an account renamed,
// given another type and currency, closed and opened again; the base currency; a rate added and
// deleted; an import rule added and deleted. Each is read back from the file itself. The host
// answers after a round trip, so a change that read its event late would find the event over.
// Usage: tsx e2e/settingsHostJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHostPipe } from "../src/core/hostPipe";
import { answerCommands } from "./hostRoad";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, eventually, until } from "./pageSteps";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: settingsHostJourney.ts <built page directory> <host_pipe tool>");

const folder = mkdtempSync(join(tmpdir(), "bramloft-settings-journey-"));
const host = startHostPipe(tool, join(folder, "books.sqlite3"));
const fileRows = (sql: string) => () => host.call<Record<string, unknown>[]>("db_query", { sql, params: [] });
// The host answers a row's columns in the order of their names.
const account = (name: string) => fileRows(`SELECT closed, currency, name, type FROM accounts WHERE name = '${name}'`);

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await answerCommands(page, (cmd, args) => host.call(cmd, args));
  await page.goto(url);
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Everyday");
  await page.locator(".sidebar .add").click();
  await addAccountInDialog(page, "Rainy Day");
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await until(() => page.locator("h1"), "Settings");
  const row = (name: string) => page.locator(".card tbody tr").filter({ has: page.locator(`input[aria-label="Account name"][value="${name}"]`) });

  const name = row("Everyday").getByLabel("Account name");
  await name.fill("Daily");
  await name.blur();
  await eventually(account("Daily"), [{ closed: 0, currency: "USD", name: "Daily", type: "checking" }], "renamed");

  await row("Daily").getByLabel("Account type").selectOption("savings");
  await eventually(account("Daily"), [{ closed: 0, currency: "USD", name: "Daily", type: "savings" }], "another type");

  await row("Rainy Day").getByLabel("Account currency").selectOption("EUR");
  await eventually(account("Rainy Day"), [{ closed: 0, currency: "EUR", name: "Rainy Day", type: "checking" }], "another currency");

  // The box shows what the books hold, so it turns once the save has come back: clicked, not checked at once.
  await row("Rainy Day").getByLabel("Closed").click();
  await eventually(account("Rainy Day"), [{ closed: 1, currency: "EUR", name: "Rainy Day", type: "checking" }], "closed");
  await eventually(() => page.locator(".sidebar nav.accounts button", { hasText: "Rainy Day" }).count(), 0, "a closed account leaves the sidebar");
  await eventually(() => row("Rainy Day").getByLabel("Closed").isChecked(), true, "the box shows the account closed");
  await row("Rainy Day").getByLabel("Closed").click();
  await eventually(account("Rainy Day"), [{ closed: 0, currency: "EUR", name: "Rainy Day", type: "checking" }], "opened again");
  await eventually(() => page.locator(".sidebar nav.accounts button", { hasText: "Rainy Day" }).count(), 1, "an opened account is back");

  await page.getByLabel("Base currency").selectOption("EUR");
  await eventually(fileRows("SELECT value FROM meta WHERE key = 'base_currency'"), [{ value: "EUR" }], "base currency");

  await page.getByLabel("Rate currency").selectOption("USD");
  await page.getByLabel("Rate date").fill("2024-01-02");
  await page.getByLabel("Rate", { exact: true }).fill("0.9");
  await page.getByRole("button", { name: "Add rate" }).click();
  await eventually(fileRows("SELECT currency, date, rate FROM fx_rates"), [{ currency: "USD", date: "2024-01-02", rate: 0.9 }], "a rate");
  await page.locator(".card tbody tr", { hasText: "2024-01-02" }).getByRole("button", { name: "Delete" }).click();
  await eventually(fileRows("SELECT currency FROM fx_rates"), [], "the rate deleted");

  await page.getByLabel("Rule kind").selectOption("starts");
  await page.getByLabel("Rule text").fill("AMZN");
  await page.getByLabel("Rename to").fill("Amazon");
  await page.getByRole("button", { name: "Add rule" }).click();
  await eventually(fileRows("SELECT match, pattern, rename FROM rules"), [{ match: "starts", pattern: "AMZN", rename: "Amazon" }], "a rule");
  await page.locator(".rules tbody tr", { hasText: "AMZN" }).getByRole("button", { name: "Delete" }).click();
  await eventually(fileRows("SELECT pattern FROM rules"), [], "the rule deleted");

  const notices = await page.evaluate(() => (globalThis as { bramloftNotices?: { text: string }[] }).bramloftNotices?.map((n) => n.text) ?? []);
  assert.deepEqual(notices.filter((text) => /null|undefined|Cannot|not an object/.test(text)), []);
  assert.deepEqual(problems, []);
  console.log("settings on the host: rename, type, currency, closed and opened, base currency, a rate, a rule");
} finally {
  await browser.close();
  server.close();
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
