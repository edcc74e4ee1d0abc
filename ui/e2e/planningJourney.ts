// Bills and a loan kept in a plain browser (Debian's chromium) on an empty file, on a fixed day: a
// bill scheduled, its badge, entered early, the next one skipped, deleted; a refused schedule; a
// loan's terms from its register's "Amortization…", its schedule, and "Schedule payment…" making a
// bill whose entries re-divide the payment from the loan's balance; asked again, the dialog offers
// that bill or replaces it, and the forecast counts each payment once.
// Usage: tsx e2e/planningJourney.ts <built page directory>

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, eventually, toast } from "./pageSteps";

const dist = process.argv[2];
if (!dist) throw new Error("usage: planningJourney.ts <built page directory>");

const today = "2026-03-10";

async function addAccount(page: Page, name: string, type: string, balance: string): Promise<void> {
  await page.getByRole("button", { name: "+ Add account" }).click();
  await addAccountInDialog(page, name, { type, balance, asOf: "1/1/2026" });
}

const view = (page: Page, label: string) => page.locator(".sidebar .views button", { hasText: label });
const billRow = (page: Page, payee: string) => page.locator(".bills-table tbody tr", { hasText: payee });
const badge = (page: Page) => view(page, "Bills & reminders").locator(".badge");

async function cells(page: Page, payee: string): Promise<string[]> {
  return billRow(page, payee).locator("td").allInnerTexts();
}

/** The register rows of an account as [date, payee, payment, deposit] texts. */
async function registerLines(page: Page, account: string): Promise<string[][]> {
  await page.locator(".sidebar nav.accounts button", { hasText: account }).click();
  await page.locator(".register h1", { hasText: account }).waitFor();
  const lines = await page.locator(".register .rows > .grid.row").evaluateAll((rows) =>
    rows.map((row) => [...row.children].map((cell) => (cell as HTMLElement).innerText)),
  );
  return lines.map((cell) => [cell[0], cell[2], cell[5], cell[6]]);
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await page.clock.setFixedTime(new Date(`${today}T12:00:00`));
  await page.goto(`${url}?empty`);
  await toast(page, "changes live in memory only");
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await page.getByRole("dialog", { name: "Add account" }).getByRole("button", { name: "Cancel" }).click();
  await addAccount(page, "Checking", "checking", "5,000");
  await addAccount(page, "Home Mortgage", "loan", "100,000");

  // No schedule yet: no badge, and the empty table says so.
  await view(page, "Bills & reminders").click();
  await page.locator(".bills-table td", { hasText: "No scheduled transactions yet." }).waitFor();
  assert.equal(await badge(page).count(), 0);
  assert.equal(await page.locator(".bills .page-head .sub").innerText(), "0 due in the next 30 days · net $0.00");

  // A refused save keeps the dialog and what was typed.
  await page.getByRole("button", { name: "+ Schedule" }).click();
  const dialog = page.getByRole("dialog", { name: "Schedule a bill or deposit" });
  assert.equal(await dialog.getByLabel("Account", { exact: true }).locator("option:checked").innerText(), "Checking");
  await dialog.getByLabel("Amount (negative = payment)").fill("-80");
  await dialog.getByRole("button", { name: "Save" }).click();
  await toast(page, "Enter a payee");
  assert.equal(await dialog.getByLabel("Amount (negative = payment)").inputValue(), "-80");

  // Scheduled by keyboard, due in four days: the badge counts it.
  await dialog.getByLabel("Payee").fill("Power Co");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Utilities:Power");
  await dialog.getByLabel("Next due").fill("3/14/2026");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  // The row names its category from the frame's categories, which are read again after the save.
  await eventually(() => cells(page, "Power Co"), ["2026-03-14 in 4d", "Power Co", "Checking", "Utilities:Power", "monthly", "-$80.00", "EnterSkip✕"]);
  assert.equal(await billRow(page, "Power Co").getAttribute("class"), "due");
  assert.equal(await badge(page).innerText(), "1");
  assert.equal(await page.locator(".bills .page-head .sub").innerText(), "1 due in the next 30 days · net -$80.00");

  // Entered early: the transaction is dated on the bill's day, the bill moves a month, the badge goes.
  await billRow(page, "Power Co").getByRole("button", { name: "Enter" }).click();
  await toast(page, "Entered “Power Co” of 2026-03-14 in Checking");
  await billRow(page, "Power Co").filter({ hasText: "2026-04-14 in 35d" }).waitFor();
  // The sidebar's badge is drawn after the view, once the frame has counted the due bills again.
  await eventually(() => badge(page).count(), 0);
  assert.equal(await billRow(page, "Power Co").getAttribute("class"), null);
  // The next one skipped, then the schedule deleted; the register keeps the entered payment.
  await billRow(page, "Power Co").getByRole("button", { name: "Skip" }).click();
  await billRow(page, "Power Co").filter({ hasText: "2026-05-14 in 65d" }).waitFor();
  await billRow(page, "Power Co").getByRole("button", { name: "Delete" }).click();
  await billRow(page, "Power Co").waitFor({ state: "detached" });
  assert.deepEqual((await registerLines(page, "Checking")).slice(1), [["2026-03-14", "Power Co", "80.00", ""]]);

  // The loan's register opens its amortization; a new loan starts from its balance.
  await page.locator(".sidebar nav.accounts button", { hasText: "Home Mortgage" }).click();
  await page.getByRole("button", { name: "Amortization…" }).click();
  await page.locator(".loan h1", { hasText: "Home Mortgage — amortization" }).waitFor();
  assert.equal(await page.getByLabel("Loan amount").inputValue(), "100000.00");
  assert.equal(await page.getByLabel("Years").inputValue(), "30");
  assert.equal(await page.getByLabel("First payment").inputValue(), "2026-04-01");
  assert.equal(await page.locator(".loan .form-error").innerText(), "Enter the annual interest rate");
  assert.equal(await page.getByRole("button", { name: "Save terms" }).isDisabled(), true);
  await page.getByLabel("Interest rate").fill("6");
  await page.getByLabel("First payment").fill("2026-01-31");
  const figure = (label: string) => page.locator(".loan .callouts .card").filter({ has: page.locator("label").getByText(label, { exact: true }) });
  assert.match(await figure("Payment").innerText(), /\$599\.55\s+monthly/);
  assert.match(await figure("Total interest").innerText(), /\$115,838\.45\s+total paid \$215,838\.45/);
  // An extra amount is a what-if: the figures follow it, the saved terms do not take it.
  await page.getByLabel("Extra principal").fill("100");
  assert.match(await figure("Paid off").innerText(), /2046-12-31\s+252 payments/);
  await page.getByLabel("Extra principal").fill("");
  const first = page.locator(".loan-schedule .pay-grid.row").first();
  assert.deepEqual(await first.getByRole("cell").allInnerTexts(), ["1", "2026-01-31", "$599.55", "$500.00", "$99.55", "$99,900.45"]);
  assert.equal(await first.getAttribute("class"), "pay-grid row past");
  assert.equal(await page.locator(".loan-schedule .pay-grid.foot").getByRole("cell").nth(4).innerText(), "$100,000.00");
  await page.getByRole("button", { name: "Save terms" }).click();
  await page.getByRole("button", { name: "Update terms" }).waitFor();
  // The form refills from the saved terms after the save's refresh, which may come a frame later.
  await page.getByLabel("Number of payments").waitFor();
  assert.equal(await page.getByLabel("Term from").inputValue(), "payments");
  assert.equal(await page.getByLabel("Number of payments").inputValue(), "360");
  // Two payments of the schedule fell due by today; the register has none.
  assert.match(await figure("Owed now (register) vs schedule").innerText(), /\$100,000\.00\s+schedule says \$99,800\.40 · behind by \$199\.60/);

  // Its payment as a bill: a split of the checking account, re-divided at every entry.
  await page.getByRole("button", { name: "Schedule payment…" }).click();
  const pay = page.getByRole("dialog", { name: "Schedule Home Mortgage payment" });
  assert.equal(await pay.getByLabel("Interest category").inputValue(), "Housing:Mortgage Interest");
  await pay.getByRole("button", { name: "Schedule" }).click();
  await billRow(page, "Home Mortgage").waitFor();
  assert.deepEqual((await cells(page, "Home Mortgage")).slice(0, 6), ["2026-03-31 in 21d", "Home Mortgage", "Checking", "— Split —", "monthly", "-$599.55"]);
  await billRow(page, "Home Mortgage").getByRole("button", { name: "Enter" }).click();
  await billRow(page, "Home Mortgage").filter({ hasText: "2026-04-30" }).waitFor();
  await billRow(page, "Home Mortgage").getByRole("button", { name: "Enter" }).click();
  await billRow(page, "Home Mortgage").filter({ hasText: "2026-05-31" }).waitFor();
  // Interest 500.00 on 100,000.00 owed, then 499.50 on 99,900.45: the principal grows.
  assert.deepEqual((await registerLines(page, "Home Mortgage")).slice(1), [
    ["2026-03-31", "Home Mortgage", "", "99.55"],
    ["2026-04-30", "Home Mortgage", "", "100.05"],
  ]);

  // Scheduled again, the loan's bill is offered instead of a second one; replaced, it goes on from
  // the same payment with the escrow added.
  await page.locator(".sidebar nav.accounts button", { hasText: "Home Mortgage" }).click();
  await page.getByRole("button", { name: "Amortization…" }).click();
  await page.getByRole("button", { name: "Schedule payment…" }).click();
  assert.equal(
    await pay.locator(".loan-bill").innerText(),
    "Home Mortgage already has a bill: -$599.55 monthly from Checking, next due 2026-05-31. " +
      "Replace it to pay from another account or change the escrow; the new bill goes on from the same payment.",
  );
  assert.equal(await pay.getByRole("button", { name: "Schedule", exact: true }).count(), 0);
  await pay.getByRole("button", { name: "Show bill" }).click();
  await pay.waitFor({ state: "detached" });
  await billRow(page, "Home Mortgage").waitFor();
  await page.locator(".sidebar nav.accounts button", { hasText: "Home Mortgage" }).click();
  await page.getByRole("button", { name: "Amortization…" }).click();
  await page.getByRole("button", { name: "Schedule payment…" }).click();
  await pay.getByLabel("Escrow / other amount (optional)").fill("250");
  await pay.getByRole("button", { name: "Replace bill" }).click();
  await billRow(page, "Home Mortgage").filter({ hasText: "-$849.55" }).waitFor();
  assert.equal(await billRow(page, "Home Mortgage").count(), 1);
  assert.equal((await cells(page, "Home Mortgage"))[0], "2026-05-31 in 82d");

  // The forecast counts each payment once: the two entered ahead of their days, then the bill.
  await view(page, "Cash-flow forecast").click();
  const payments = page.locator(".forecast-table tbody tr", { hasText: "Home Mortgage" });
  await payments.nth(2).waitFor();
  const lines = await payments.evaluateAll((rows) => rows.map((row) => [...row.children].slice(0, 4).map((cell) => (cell as HTMLElement).innerText)));
  assert.deepEqual(lines, [
    ["2026-03-31", "Home Mortgage", "Checking", "entered"],
    ["2026-04-30", "Home Mortgage", "Checking", "entered"],
    ["2026-05-31", "Home Mortgage", "Checking", "scheduled"],
  ]);

  assert.deepEqual(problems, []);
  console.log("planning journey: a bill scheduled, entered, skipped and deleted; a loan's terms and its payment as a re-divided bill, offered again, replaced and forecast once");
} finally {
  await browser.close();
  server.close();
}
