// A new user keeps the books in a plain browser (Debian's chromium) on an empty file: two accounts,
// a transaction typed by keyboard, a split, a transfer seen in both registers, an edit, a delete,
// a search, undo and redo by keys, a reconciliation, a category and an exchange rate.
// Usage: tsx e2e/registerJourney.ts <built page directory>

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { launchChromium, servePage, watchProblems } from "./pageServer";

const dist = process.argv[2];
if (!dist) throw new Error("usage: registerJourney.ts <built page directory>");

const rows = (page: Page) => page.locator(".register .rows > .grid.row");
const rowOf = (page: Page, text: string) => rows(page).filter({ hasText: text });
const newRow = (page: Page) => page.locator(".editing.new");

async function cells(page: Page, text: string): Promise<string[]> {
  return rowOf(page, text).locator("> span").allInnerTexts();
}

async function toast(page: Page, text: string): Promise<void> {
  await page.locator(".toast", { hasText: text }).waitFor({ timeout: 5000 });
  await page.locator(".toast").click();
}

async function addAccount(page: Page, name: string, type: string, balance: string): Promise<void> {
  const dialog = page.getByRole("dialog", { name: "Add account" });
  await dialog.getByLabel("Name").fill(name);
  await dialog.getByLabel("Type").selectOption(type);
  await dialog.getByLabel("Opening balance").fill(balance);
  await dialog.getByLabel("As of").fill("1/1/2024");
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
}

async function openRegister(page: Page, name: string): Promise<void> {
  await page.locator(".sidebar nav button", { hasText: name }).click();
  await page.locator(".register h1", { hasText: name }).waitFor();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  const problems = watchProblems(page);
  await page.goto(`${url}?empty`);

  // Two accounts: the first from the welcome page, the second from the sidebar.
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccount(page, "Checking", "checking", "1,000");
  await page.locator(".register h1", { hasText: "Checking" }).waitFor();
  await page.getByRole("button", { name: "+ Add account" }).click();
  await addAccount(page, "Savings", "savings", "500");
  await openRegister(page, "Checking");

  // A transaction typed by keyboard; the date keys move the date and never reach the field.
  const date = newRow(page).getByLabel("Date");
  await date.fill("2024-03-31");
  await date.press("PageDown");
  await date.press("-");
  assert.equal(await date.inputValue(), "2024-04-29");
  await date.press("Tab");
  await page.keyboard.type("101");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Grocer");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Food:Groceries");
  await page.keyboard.press("Tab");
  await page.keyboard.type("weekly #food");
  await page.keyboard.press("Tab");
  await page.keyboard.type("42.10");
  await page.keyboard.press("Enter");
  await rowOf(page, "Grocer").waitFor();
  assert.deepEqual(await cells(page, "Grocer"), ["2024-04-29", "101", "Grocer", "Food:Groceries", "weekly #food", "42.10", "", "·", "957.90"]);
  assert.equal(await date.inputValue(), "2024-04-29");

  // An amount that does not read is refused, not saved as 0.
  await newRow(page).getByLabel("Payee").fill("Typo");
  await newRow(page).getByLabel("Payment").fill("12.3.4");
  await newRow(page).getByLabel("Payment").press("Enter");
  await toast(page, "“12.3.4” is not an amount");
  assert.equal(await rowOf(page, "Typo").count(), 0);
  await newRow(page).getByLabel("Payee").press("Escape");

  // A split transaction.
  await newRow(page).getByLabel("Date").fill("2024-04-30");
  await newRow(page).getByLabel("Payee").fill("Market");
  await newRow(page).getByTitle("Split").click();
  const lines = page.locator(".editor:has(.editing.new) .split-row:has(input)");
  await lines.nth(0).getByLabel("Split category").fill("Food:Groceries");
  await lines.nth(0).getByLabel("Split amount").fill("-30");
  await lines.nth(1).getByLabel("Split category").fill("Household");
  await lines.nth(1).getByLabel("Split amount").fill("-20");
  await lines.nth(1).getByLabel("Split amount").press("Enter");
  await rowOf(page, "Market").waitFor();
  assert.deepEqual((await cells(page, "Market")).slice(3, 9), ["— Split —", "", "50.00", "", "·", "907.90"]);

  // A transfer, seen in both registers.
  await newRow(page).getByLabel("Date").fill("2024-05-01");
  await newRow(page).getByLabel("Payee").fill("To savings");
  await newRow(page).getByLabel("Category").fill("[savings]");
  await newRow(page).getByLabel("Payment").fill("100");
  await newRow(page).getByLabel("Payment").press("Enter");
  await rowOf(page, "To savings").waitFor();
  assert.equal((await cells(page, "To savings"))[3], "[Savings]");
  await openRegister(page, "Savings");
  assert.deepEqual((await cells(page, "To savings")).slice(3, 9), ["[Checking]", "", "", "100.00", "·", "600.00"]);
  await openRegister(page, "Checking");

  // Edit: a second click on the selected row opens it; Enter in Payment saves.
  await rowOf(page, "Grocer").click();
  await rowOf(page, "Grocer").click();
  const editor = page.locator(".rows .editing");
  await editor.getByLabel("Payment").fill("45.10");
  await editor.getByLabel("Payment").press("Enter");
  await editor.waitFor({ state: "detached" });
  await rowOf(page, "Grocer").filter({ hasText: "45.10" }).waitFor();

  // Delete by key, confirmed in the dialog.
  await rowOf(page, "Market").click();
  await page.keyboard.press("Delete");
  const confirm = page.getByRole("dialog", { name: "Delete transaction?" });
  await confirm.getByRole("button", { name: "Delete" }).click();
  await rowOf(page, "Market").waitFor({ state: "detached" });

  // Payee autofill from the payee's last transaction; Escape clears the new row.
  await newRow(page).getByLabel("Payee").fill("Grocer");
  await newRow(page).getByLabel("Payee").press("Tab");
  await page.waitForFunction(() => document.querySelector<HTMLInputElement>('.editing.new input[aria-label="Payment"]')?.value === "45.10");
  assert.equal(await newRow(page).getByLabel("Category").inputValue(), "Food:Groceries");
  await newRow(page).getByLabel("Category").press("Escape");
  assert.equal(await newRow(page).getByLabel("Payee").inputValue(), "");

  // Search: the full answer is marked on the list.
  await page.locator(".register .search").fill("GROC");
  await page.locator('.rows[data-full="1"]').waitFor();
  assert.equal(await rows(page).count(), 1);
  assert.match(await page.locator(".page-head .sub").innerText(), / · 1 match$/);
  await page.locator(".register .search").fill("");
  await page.locator('.rows[data-full="0"]').waitFor();
  await rows(page).nth(2).waitFor();

  // Undo and redo by keys, with the focus on the list.
  await rowOf(page, "Grocer").click();
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Delete transaction");
  await rowOf(page, "Market").waitFor();
  await page.keyboard.press("Control+y");
  await toast(page, "Redid: Delete transaction");
  await rowOf(page, "Market").waitFor({ state: "detached" });

  // Arrows select, Space clears the selected row.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  assert.equal(await rowOf(page, "Opening Balance").getAttribute("class"), "grid row sel");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press(" ");
  await rowOf(page, "Grocer").locator(".clr", { hasText: "c" }).waitFor();

  // Reconcile to the statement balance: 1,000.00 − 45.10 − 100.00.
  await page.getByRole("button", { name: "Reconcile…" }).click();
  const step1 = page.getByRole("dialog", { name: "Reconcile" });
  await step1.getByLabel("Statement ending date").fill("2024-05-31");
  await step1.getByLabel("Statement ending balance").fill("854.90");
  await step1.getByRole("button", { name: "Next" }).click();
  const step2 = page.getByRole("dialog", { name: "Reconcile to 2024-05-31" });
  await step2.getByRole("button", { name: "Mark all" }).click();
  await step2.locator(".rec-sum .ok", { hasText: "$0.00" }).waitFor();
  await step2.getByRole("button", { name: "Finish", exact: true }).click();
  await step2.waitFor({ state: "detached" });
  await page.waitForFunction(() => [...document.querySelectorAll(".rows > .grid.row .clr")].every((c) => c.textContent === "R"));
  await page.locator(".stats > div", { hasText: "Cleared" }).locator(".num", { hasText: "$854.90" }).waitFor();

  // A category.
  await page.locator(".sidebar .views button", { hasText: "Categories" }).click();
  await page.getByPlaceholder("New category, e.g. Auto:Parking").fill("Auto:Parking");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator("tr", { hasText: "Parking" }).waitFor();
  assert.deepEqual(await page.locator("tr", { hasText: "Parking" }).locator("td").allInnerTexts().then((t) => t.slice(0, 3)), ["Parking", "Expense", "0"]);
  assert.equal(await page.getByPlaceholder("New category, e.g. Auto:Parking").inputValue(), "");

  // An exchange rate, and an account currency that cannot change under its transactions.
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await page.getByLabel("Rate", { exact: true }).fill("1.0850");
  await page.getByRole("button", { name: "Add rate" }).click();
  await page.locator("tr", { hasText: "1.085" }).filter({ hasText: "EUR" }).waitFor();
  assert.equal(await page.getByLabel("Rate", { exact: true }).inputValue(), "");
  const checkingCurrency = page.locator("tr", { has: page.locator('input[aria-label="Account name"]') }).first().getByLabel("Account currency");
  await checkingCurrency.selectOption("JPY");
  await toast(page, "its currency cannot be changed");
  assert.equal(await checkingCurrency.inputValue(), "USD");
  assert.equal(await page.locator(".sidebar nav button", { hasText: "Checking" }).locator(".num").innerText(), "$854.90");

  // A rename, undone: the name field follows the stored name.
  const nameField = page.getByLabel("Account name").first();
  await nameField.fill("Main");
  await nameField.press("Tab");
  await page.locator(".sidebar nav button", { hasText: "Main" }).waitFor();
  await page.locator("h1").click();
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Change");
  await page.locator(".sidebar nav button", { hasText: "Checking" }).waitFor();
  assert.equal(await page.getByLabel("Account name").first().inputValue(), "Checking");

  assert.deepEqual(problems, []);
  console.log("register journey: done");
} finally {
  await browser.close();
  server.close();
}
