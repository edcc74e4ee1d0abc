// Importing in a plain browser (Debian's chromium) on an empty file: a QIF file, a Quicken for Mac
// store made here, a transfer split on both sides of another and a QIF transfer from dollars to euros (each booked once),
// an OFX and a CSV file (through the column mapping), each previewed, one account retargeted, one row unticked,
// imported, counted, undone with Ctrl+Z to the books as they were, imported again, and read a
// third time as all duplicates (for the QIF file, read a fourth time when an undo takes the import
// it duplicates from under the open preview); a yen statement previewed in yen and balance-checked; a rule added
// in Settings renames a payee and says so; a new account's name refused when empty or taken; a
// category list alone said as what it adds; Quicken files cut short or without entries refused in words;
// names and ticks kept when another card's target changes, and a new account's currency chosen; a file of
// 45 accounts previewed twenty at a time; a file too large to read refused at once. With a folder, screenshots of the view's pages are written there at both window sizes.
// Usage: tsx e2e/importJourney.ts <built page directory> [screenshot folder]

import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Dialog, Page } from "playwright-core";
import { benchOfx } from "../scripts/importBenchFiles";
import { damagedQuickenMessage, quickenEncryptedMessage, unreadableEntriesMessage } from "../src/import/quickenMac";
import { QuickenMacStore } from "../src/import/quickenMacFixtures";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { books, booksShow, chooseFile, footer, importAnother, importButton, importPreview, openImport, previewCard, retarget, statuses, undoImport, undoKey } from "./importSteps";
import { eventually, toast, until } from "./pageSteps";

const [dist, shots] = process.argv.slice(2);
if (!dist) throw new Error("usage: importJourney.ts <built page directory> [screenshot folder]");

async function shot(page: Page, name: string, show?: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[960, 600], [1360, 900]]) {
    await page.setViewportSize({ width, height });
    if (show) await page.locator(show).scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/${name}-${width}.png` });
  }
}

const fixture = (name: string) => readFileSync(new URL(`../../tests/fixtures/import/${name}`, import.meta.url));

// Two accounts, a split, a transfer to an account the file does not hold.
const qif = `!Account
NChecking
TBank
^
NSavings
TBank
^
!Account
NChecking
TBank
^
!Type:Bank
D3/1/2024
T-45.20
PWhole Foods Market
LFood:Groceries
^
D3/2/2024
T-120.00
PCity Power
LUtilities
^
D3/5/2024
T2,000.00
PEmployer
LSalary
^
D3/8/2024
T-60.00
PHardware store
SHome:Repairs
$-40.00
SHome:Garden
$-20.00
^
D3/9/2024
T-300.00
PTo the credit union
L[Credit Union]
^
!Account
NSavings
TBank
^
!Type:Bank
D3/15/2024
T12.34
PInterest
LInterest
^
D3/31/2024
T8.10
PInterest
LInterest
^
`;

const error = (page: Page) => page.locator(".import .card.error");

/** Imports a file whose one account (named `heading` in the preview) goes to `target` again, everything ticked. */
async function importAgain(page: Page, name: string, text: string | Buffer, heading: string, target: string): Promise<string> {
  await importAnother(page);
  await chooseFile(page, name, text);
  await retarget(page, heading, target);
  return importPreview(page);
}

async function qifJourney(page: Page): Promise<void> {
  const before = await books(page);
  await openImport(page);
  assert.equal(await page.getByRole("button", { name: /Large QIF file/ }).count(), 0);
  await shot(page, "chromium-main");
  await chooseFile(page, "march.qif", qif);
  await retarget(page, "Checking", "Everyday");
  const checking = previewCard(page, "Checking");
  assert.equal(await checking.locator(".muted.small").innerText(), "5 transactions · 5 selected");
  assert.deepEqual(await checking.locator("tbody tr").nth(3).locator("td").allInnerTexts(), ["", "New", "2024-03-08", "Hardware store", "Split (2)", "-60.00"]);
  assert.deepEqual(await checking.locator("tbody tr").nth(4).locator("td").allInnerTexts(), ["", "New", "2024-03-09", "To the credit union", "[Credit Union]", "-300.00"]);
  await page.getByLabel("Include 2024-03-05 Employer").uncheck();
  await until(() => checking.locator(".muted.small"), "5 transactions · 4 selected");
  await shot(page, "chromium-preview");
  assert.equal(await checking.locator("tr.skip").count(), 1);
  await until(() => footer(page), "6 items will be imported · 0 likely duplicates skipped");
  assert.equal(await importPreview(page), "6 transactions and 0 investment transactions imported; 1 skipped; 2 accounts created.");
  await shot(page, "chromium-result");
  await booksShow(page, /Credit Union\n\$300\.00\nEveryday\n-\$525\.20\nSavings\n\$20\.44\n/);
  await undoImport(page, before);

  // Again, all of it; a third time every row is a duplicate of what the second wrote.
  assert.equal(await importAgain(page, "march.qif", qif, "Checking", "Everyday"), "7 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
  await importAnother(page);
  await chooseFile(page, "march.qif", qif);
  await retarget(page, "Checking", "Everyday");
  assert.deepEqual(await statuses(page), Array(7).fill("Duplicate"));
  await shot(page, "chromium-duplicates");
  await until(() => footer(page), "0 items will be imported · 7 likely duplicates skipped");
  assert.ok(await importButton(page).isDisabled(), "Import is offered when nothing would be imported");
  await page.getByLabel("Include 2024-03-01 Whole Foods Market").check();
  await until(() => footer(page), "1 item will be imported · 6 likely duplicates skipped");
  assert.ok(await importButton(page).isEnabled());
  await page.getByLabel("Include 2024-03-01 Whole Foods Market").uncheck();

  // Ctrl+Z under the open preview undoes the import it duplicates: the preview is read again from
  // the books as they are now, its accounts made again, and imports.
  await undoKey(page);
  await toast(page, "Undid: Import");
  await page.locator(".import .card.warn", { hasText: "The books changed while this preview was open" }).waitFor();
  await until(() => page.locator(".import-preview tbody .badge"), Array(7).fill("New"));
  await until(() => previewCard(page, "Savings").getByLabel("Target of Savings").locator("option:checked"), "Create new account");
  await shot(page, "chromium-read-again");
  assert.equal(await importPreview(page), "7 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
  await booksShow(page, /Credit Union\n\$300\.00\nEveryday\n\$1,474\.80\nSavings\n\$20\.44\n/);
  await importAnother(page);
}

/** A Quicken for Mac store of two accounts: a salary, a split purchase and a plain one, and interest. */
function quickenStore(): Promise<Uint8Array> {
  const s = new QuickenMacStore();
  const checking = s.account("Checking", "CHECKING", "USD", { ZGUID: "J-CHK" });
  const savings = s.account("Savings", "SAVINGS", "USD");
  const income = s.category("Income", 2);
  const salary = s.category("Salary", 2, income);
  const food = s.category("Food", 1);
  const groceries = s.category("Groceries", 1, food);
  const employer = s.payee("Employer Inc");
  const grocer = s.payee("Corner Grocer");
  s.txn(checking, { entered: "2024-04-05", payee: employer, status: 1 }, [{ amount: 2500, category: salary }]);
  s.txn(checking, { entered: "2024-04-08", payee: grocer }, [{ amount: -80, category: groceries }, { amount: -12.5, category: food }]);
  s.txn(checking, { entered: "2024-04-09", payee: grocer }, [{ amount: -42.1, category: groceries }]);
  s.txn(savings, { entered: "2024-04-30" }, [{ amount: 3.21, category: income }]);
  return s.bytes();
}

async function chooseQuicken(page: Page, contents: Uint8Array | Buffer): Promise<void> {
  await page.getByLabel("Quicken data file").setInputFiles({ name: "data", mimeType: "application/octet-stream", buffer: Buffer.from(contents) });
}

async function quickenJourney(page: Page): Promise<void> {
  // In a browser the card takes the package's data file; one that cannot be read (encrypted, as a
  // closed Quicken file is) is said without a file chosen.
  assert.equal(await page.getByRole("button", { name: "Choose Quicken file…" }).count(), 0);
  await chooseQuicken(page, Buffer.from("not a store"));
  await until(() => error(page), quickenEncryptedMessage);
  assert.equal(await page.locator(".import .file-name").count(), 0);

  const store = await quickenStore();
  const before = await books(page);
  await chooseQuicken(page, store);
  await page.locator(".import .file-name", { hasText: "data" }).waitFor();
  await until(() => page.locator(".preview-account h3"), ["Checking", "Savings"]);
  assert.equal(await previewCard(page, "Savings").getByLabel("Target of Savings").locator("option:checked").innerText(), "Savings");
  await retarget(page, "Checking", "Everyday");
  assert.deepEqual(await previewCard(page, "Checking").locator("tbody tr").nth(1).locator("td").allInnerTexts(), ["", "New", "2024-04-08", "Corner Grocer", "Split (2)", "-92.50"]);
  await page.getByLabel("Include 2024-04-09 Corner Grocer").uncheck();
  assert.equal(await importPreview(page), "3 transactions and 0 investment transactions imported; 1 skipped; 0 accounts created.");
  await undoImport(page, before);

  await importAnother(page);
  await chooseQuicken(page, store);
  await retarget(page, "Checking", "Everyday");
  assert.equal(await importPreview(page), "4 transactions and 0 investment transactions imported; 0 skipped; 0 accounts created.");
  await booksShow(page, /Everyday\n\$3,840\.20\nSavings\n\$23\.65\n/);
  await importAnother(page);
  await chooseQuicken(page, store);
  await retarget(page, "Checking", "Everyday");
  assert.deepEqual(await statuses(page), Array(4).fill("Duplicate"));
  await page.getByRole("button", { name: "Start over" }).click();
}

/** Two accounts of a Quicken for Mac store with a transfer split on both sides: -100 and -20 food, +100 and +5 bonus. */
function splitTransferStore(): Promise<Uint8Array> {
  const s = new QuickenMacStore();
  const household = s.account("Household", "CHECKING", "USD", { ZGUID: "J-HOME" });
  const holiday = s.account("Holiday Fund", "SAVINGS", "USD", { ZGUID: "J-HOLIDAY" });
  const food = s.category("Food", 1);
  const bonus = s.category("Bonus", 2);
  s.txn(household, { entered: "2024-05-11" }, [{ amount: -100, quickenId: 401, transfer: "402" }, { amount: -20, category: food }]);
  s.txn(holiday, { entered: "2024-05-11" }, [{ amount: 100, quickenId: 402, transfer: "401" }, { amount: 5, category: bonus }]);
  return s.bytes();
}

const dollarsToEuros = "!Account\nNHousehold\nTBank\n^\n!Type:Bank\nD5/12/2024\nT-110.00\nPTo the trip\nL[Euro Trip]\n^\n" +
  "!Account\nNEuro Trip\nTBank\n^\n!Type:Bank\nD5/12/2024\nT100.00\nPFrom home\nL[Household]\n^\n";

// Quicken files whose books cannot be read are refused in words; a transfer split on both sides of
// a Quicken file, and a QIF transfer from dollars to euros, are each booked once: imported, undone,
// imported again and read a third time as duplicates.
async function transfersJourney(page: Page): Promise<void> {
  const whole = await splitTransferStore();
  await chooseQuicken(page, whole.slice(0, 100));
  await until(() => error(page), damagedQuickenMessage);
  const withoutEntries = new QuickenMacStore({ omitTables: ["ZCASHFLOWTRANSACTIONENTRY"] });
  withoutEntries.txn(withoutEntries.account("Household", "CHECKING", "USD"), { entered: "2024-05-11" }, [{ amount: -100 }]);
  await chooseQuicken(page, await withoutEntries.bytes());
  await until(() => error(page), unreadableEntriesMessage);
  await shot(page, "chromium-quicken-unreadable", ".import .card.error");

  const before = await books(page);
  for (const round of ["first", "after the undo"]) {
    await chooseQuicken(page, whole);
    await page.locator(".import .preview-account").first().waitFor();
    assert.deepEqual(await statuses(page), ["New", "New"], round);
    assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
    await booksShow(page, /Holiday Fund\n\$105\.00\nHousehold\n-\$120\.00\n/);
    if (round === "first") await undoImport(page, before);
    await importAnother(page);
  }
  await chooseQuicken(page, whole);
  await page.locator(".import .preview-account").first().waitFor();
  assert.deepEqual(await statuses(page), ["Duplicate", "Duplicate"]);
  await page.getByRole("button", { name: "Start over" }).click();

  await page.getByRole("button", { name: "+ Add account" }).click();
  const add = page.getByRole("dialog", { name: "Add account" });
  await add.getByLabel("Name").fill("Euro Trip");
  await add.getByLabel("Currency").selectOption("EUR");
  await add.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator(".register h1", { hasText: "Euro Trip" }).waitFor();
  await openImport(page);
  const withEuros = await books(page);
  for (const round of ["first", "after the undo"]) {
    await chooseFile(page, "trip.qif", dollarsToEuros);
    await eventually(() => statuses(page), ["New", "Transfer (other side)"], round);
    await shot(page, "chromium-two-currencies");
    assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 1 skipped; 0 accounts created.");
    await booksShow(page, /Euro Trip\n€100\.00\n[^]*Household\n-\$230\.00\n/);
    if (round === "first") await undoImport(page, withEuros);
    await importAnother(page);
  }
  await chooseFile(page, "trip.qif", dollarsToEuros);
  await until(() => page.locator(".import-preview tbody .badge"), ["Duplicate", "Duplicate"]);
  await page.getByRole("button", { name: "Start over" }).click();
}

const twoAccounts = "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD4/1/2024\nT-4.50\nPCafe\n^\nD4/2/2024\nT-60.00\nPGrocer\n^\n" +
  "D4/3/2024\nT-900.00\nPRent\n^\n!Account\nNSavings\nTBank\n^\n!Type:Bank\nD4/20/2024\nT1.10\nPBonus interest\n^\nD4/30/2024\nT2.20\nPBonus interest\n^\n";

const householdWithEuros = "!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD5/12'24\nT-110.00\nL[Euro Account]\n^\n" +
  "!Account\nNEuro Account\nTBank\n^\n!Type:Bank\nD5/12'24\nT100.00\nL[Current]\n^\n";

// What the person chose in one card stays theirs when another card's target changes; a new account
// takes the currency chosen for it, and two sides of a transfer between currencies that a QIF puts
// in two new dollar accounts are said, then booked once in the currencies chosen.
async function keptChoicesAndCurrencyJourney(page: Page): Promise<void> {
  const before = await books(page);
  await openImport(page);
  await chooseFile(page, "two-accounts.qif", twoAccounts);
  const checking = previewCard(page, "Checking");
  await checking.getByLabel("New account name for Checking").fill("Main");
  await page.getByLabel("Include 2024-04-01 Cafe").uncheck();
  await until(() => footer(page), "4 items will be imported · 0 likely duplicates skipped");
  await retarget(page, "Savings", "Everyday");
  assert.equal(await checking.getByLabel("New account name for Checking").inputValue(), "Main");
  assert.ok(!(await page.getByLabel("Include 2024-04-01 Cafe").isChecked()), "Cafe was ticked again by another card's target");
  await until(() => footer(page), "4 items will be imported · 0 likely duplicates skipped");
  assert.equal(await importPreview(page), "4 transactions and 0 investment transactions imported; 1 skipped; 1 account created.");
  await booksShow(page, /Main\n-\$960\.00\n/);
  await undoImport(page, before);
  await importAnother(page);

  for (const round of ["first", "after the undo"]) {
    await chooseFile(page, "household.qif", householdWithEuros);
    const warning = page.locator(".import .card.warn li", { hasText: "These look like the two sides of one transfer between currencies" });
    await until(() => warning, ["These look like the two sides of one transfer between currencies: Current -110.00 and Euro Account 100.00 on 2024-05-12 name each other, " +
      "but both accounts are kept in USD, so each would be booked with an other side of its own. Choose each new account's currency in the preview, or add the account in its currency first"]);
    assert.deepEqual(await statuses(page), ["New", "New"], round);
    await shot(page, "chromium-currency-warning", ".import .card.warn");
    await previewCard(page, "Euro Account").getByLabel("New account currency for Euro Account").selectOption("EUR");
    await until(() => page.locator(".import-preview tbody .badge"), ["New", "Transfer (other side)"]);
    assert.equal(await warning.count(), 0);
    await shot(page, "chromium-currency-chosen", ".preview-foot");
    assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 1 skipped; 2 accounts created.");
    await booksShow(page, /Current\n-\$110\.00\n[^]*Euro Account\n€100\.00\n/);
    await undoImport(page, before);
    await importAnother(page);
  }
}

async function ofxJourney(page: Page): Promise<void> {
  const ofx = fixture("bank.ofx");
  const before = await books(page);
  // Everyday receives the Quicken file's checking account already: each import asks before it takes this bank account too.
  const questions: string[] = [];
  const answer = async (dialog: Dialog) => {
    questions.push(dialog.message());
    await dialog.accept();
  };
  page.on("dialog", answer);
  await chooseFile(page, "bank.ofx", ofx);
  assert.equal(await page.locator(".import .card.warn b").innerText(), "1 warning");
  await until(() => page.locator(".preview-account h3"), ["Account …6789", "Card …42"]);
  await retarget(page, "Account …6789", "Everyday");
  await page.getByLabel("Include 2024-02-05 EMPLOYER PAYROLL").uncheck();
  assert.equal(await importPreview(page), "3 transactions and 0 investment transactions imported; 1 skipped; 1 account created.");
  await undoImport(page, before);
  assert.equal(await importAgain(page, "bank.ofx", ofx, "Account …6789", "Everyday"), "4 transactions and 0 investment transactions imported; 0 skipped; 1 account created.");
  page.off("dialog", answer);
  const takesAnother = "“Everyday” already receives the downloads or files of another bank account, and would receive those of Account …6789 too.\nImport anyway? (Cancel to choose another target.)";
  assert.deepEqual(questions, [takesAnother, takesAnother]);
  await importAnother(page);
  await chooseFile(page, "bank.ofx", ofx);
  await retarget(page, "Account …6789", "Everyday");
  assert.deepEqual(await statuses(page), Array(4).fill("Duplicate"));
  await page.getByRole("button", { name: "Start over" }).click();

  // Yen as the statement has them; after the import its balance matches the bank's.
  await chooseFile(page, "yen.ofx", fixture("yen.ofx"));
  await until(() => page.locator(".import-preview td.num"), ["-1,234", "250,000", "-1,234"]);
  await importPreview(page);
  await until(() => page.locator(".import .check p"), "✓ Balance on 2024-03-31 matches the bank (¥247,532).");
  await booksShow(page, /Account …8899\n¥247,532\n/);
  await shot(page, "chromium-balance");
  await importAnother(page);

  // Ten thousand entries: only the rows in view are drawn, and scrolling draws the last ones.
  await chooseFile(page, "long.ofx", benchOfx(10_000));
  const drawn = page.locator(".import-preview tbody tr:has(td)");
  await drawn.first().waitFor();
  assert.ok((await drawn.count()) < 60, `${await drawn.count()} rows drawn`);
  await shot(page, "chromium-10k");
  await page.locator(".preview-wrap").evaluate((box) => (box.scrollTop = box.scrollHeight));
  await drawn.filter({ hasText: "2024-12-2" }).last().waitFor();
  assert.ok((await drawn.count()) < 60);
  await until(() => footer(page), "10,000 items will be imported · 0 likely duplicates skipped");
  await page.getByRole("button", { name: "Start over" }).click();
}

async function ruleAndCsvJourney(page: Page): Promise<void> {
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await page.getByLabel("Rule text").fill("card purchase");
  await page.getByLabel("Rename to").fill("Corner Shop");
  await page.getByRole("button", { name: "Add rule" }).click();
  await until(() => page.locator(".rules tbody tr").first().locator("td"), ["contains", "card purchase", "Corner Shop", "", "", "Delete"]);
  assert.equal(await page.getByLabel("Rule text").inputValue(), "");
  await shot(page, "chromium-rules", ".rules");

  const csv = fixture("debit-credit.csv");
  const before = await books(page);
  await openImport(page);
  await chooseFile(page, "debit-credit.csv", csv);
  await page.locator(".csv-step").waitFor();
  // The first checking account is the one the QIF file's transfer made.
  assert.equal(await page.getByLabel("Import into").locator("option:checked").innerText(), "Credit Union");
  await page.getByLabel("Import into").selectOption({ label: "Everyday" });
  // The date column given to the payee leaves no date; mapped back, the preview opens.
  await shot(page, "chromium-csv");
  await page.getByLabel("Column 1").selectOption("payee");
  assert.equal(await page.getByLabel("Column 2").inputValue(), "");
  await page.getByRole("button", { name: "Preview" }).click();
  await toast(page, "Choose a date column");
  await page.getByLabel("Column 1").selectOption("date");
  await page.getByLabel("Column 2").selectOption("payee");
  await page.getByRole("button", { name: "Preview" }).click();
  const card = previewCard(page, "debit-credit");
  await card.waitFor();
  const shop = card.locator("tbody tr").first();
  assert.deepEqual(await shop.locator("td").allInnerTexts(), ["", "New", "2024-03-01", "Corner Shop", "", "-20.00"]);
  assert.equal(await shop.locator(".badge").getAttribute("title"), "Categorised by a rule");

  // Into a new account: its name may be neither empty nor an account's that exists.
  await retarget(page, "debit-credit", "Create new account");
  const name = card.getByLabel("New account name for debit-credit");
  await name.fill("everyday");
  await page.locator(".preview-foot").getByRole("button", { name: "Import" }).click();
  await until(() => error(page), "Could not import: An account named everyday already exists: choose it as the target or give the new account another name");
  await name.fill(" ");
  await page.locator(".preview-foot").getByRole("button", { name: "Import" }).click();
  await until(() => error(page), "Could not import: Name is required");
  await shot(page, "chromium-name-refused");
  await name.fill("Card");
  await page.getByLabel("Include 2024-03-02 SALARY").uncheck();
  // Another target and back: the name and the untick the person gave stay theirs.
  await retarget(page, "debit-credit", "Everyday");
  await retarget(page, "debit-credit", "Create new account");
  assert.equal(await name.inputValue(), "Card");
  assert.ok(!(await page.getByLabel("Include 2024-03-02 SALARY").isChecked()), "the untick was lost with the target");
  assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 1 skipped; 1 account created.");
  await undoImport(page, before);

  await importAnother(page);
  await chooseFile(page, "debit-credit.csv", csv);
  await page.getByLabel("Import into").selectOption({ label: "Everyday" });
  await page.getByRole("button", { name: "Preview" }).click();
  assert.equal(await importPreview(page), "3 transactions and 0 investment transactions imported; 0 skipped; 0 accounts created.");
  await booksShow(page, /Everyday\n\$7,637\.86\n/);
  await importAnother(page);
  await chooseFile(page, "debit-credit.csv", csv);
  await page.getByLabel("Import into").selectOption({ label: "Everyday" });
  await page.getByRole("button", { name: "Preview" }).click();
  await until(() => page.locator(".import-preview tbody .badge"), ["Duplicate", "Duplicate", "Duplicate"]);
}

/**
 * Files that give nothing say so, and files that cannot be read as their kind are refused; neither
 * offers Import. A day-first QIF read month first says so and is read again day first.
 */
async function emptyAndDayFirstJourney(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Start over" }).click();
  const said = page.locator(".import .card.warn, .import .card.error");
  for (const [name, contents, words] of [
    ["empty.qif", "", "No transactions were found in this file (it is empty)."],
    ["photo.qif", Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]), "Could not read file: This file could not be read as QIF: it is not a text file"],
    ["signon.ofx", "<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>", "No transactions were found in this file (it holds no bank, card or investment statement)."],
    ["empty.csv", "\r\n", "No transactions were found in this file (it is empty)."],
  ] as const) {
    await chooseFile(page, name, contents);
    await until(() => said, words);
    if (name === "empty.qif") await shot(page, "chromium-nothing-found");
    assert.equal(await page.locator(".preview-foot").count(), 0);
    await page.getByRole("button", { name: "Start over" }).click();
  }

  const dayFirst = "!Type:Bank\nD05/04/2025\nT-9.99\nPSTREAMFLIX\n^\nD13/04/2025\nT-600.00\nPLANDLORD LLC\n^\n";
  await chooseFile(page, "day-first.qif", dayFirst);
  const hint = page.locator(".import .card.warn", { hasText: "Some dates in this file cannot be read as MM/DD/YY (US), but all of them read as DD/MM/YY" });
  await hint.waitFor();
  await until(() => footer(page), "1 item will be imported · 0 likely duplicates skipped");
  await shot(page, "chromium-date-order");
  await hint.getByRole("button", { name: "Read dates as DD/MM/YY" }).click();
  await until(() => footer(page), "2 items will be imported · 0 likely duplicates skipped");
  assert.equal(await hint.count(), 0);
  assert.equal(await page.getByLabel("Dates in this file").inputValue(), "DMY");
  assert.deepEqual(await page.locator(".import-preview tbody tr td:nth-child(3)").allInnerTexts(), ["2025-04-05", "2025-04-13"]);
  await page.getByLabel("Dates in this file").selectOption("MDY");
  await hint.waitFor();
  await page.getByRole("button", { name: "Start over" }).click();
}

/**
 * A file of 45 accounts: its preview draws them 20 at a time, paged with the keyboard, an account
 * on a later page is unticked there and stays so, and Import writes the entries of every page.
 */
async function manyAccountsJourney(page: Page): Promise<void> {
  const name = (i: number) => `Household ${String(i).padStart(2, "0")}`;
  const qif = Array.from({ length: 45 }, (_, i) => `!Account\nN${name(i + 1)}\nTBank\n^\n!Type:Bank\nD3/${(i % 28) + 1}/2024\nT-${i + 1}.00\nPShop ${i + 1}\n^\n`).join("");
  const before = await books(page);
  await chooseFile(page, "household.qif", qif);
  const headings = () => page.locator(".preview-account h3").allInnerTexts();
  const pagers = page.locator(".import .pager");
  await until(() => pagers.first().locator("span"), "Accounts 1–20 of 45");
  assert.deepEqual(await headings(), Array.from({ length: 20 }, (_, i) => name(i + 1)));
  assert.equal(await pagers.count(), 2);
  await until(() => footer(page), "45 items will be imported · 0 likely duplicates skipped");
  await pagers.last().getByRole("button", { name: "Next ›" }).focus();
  await page.keyboard.press("Enter");
  await until(() => pagers.first().locator("span"), "Accounts 21–40 of 45");
  await pagers.first().getByRole("button", { name: "Next ›" }).click();
  await until(() => pagers.first().locator("span"), "Accounts 41–45 of 45");
  assert.deepEqual(await headings(), Array.from({ length: 5 }, (_, i) => name(i + 41)));
  assert.equal(await pagers.first().getByRole("button", { name: "Next ›" }).isDisabled(), true);
  await page.getByLabel("Include 2024-03-17 Shop 45").uncheck();
  await until(() => footer(page), "44 items will be imported · 0 likely duplicates skipped");
  await shot(page, "chromium-many-accounts");
  await pagers.first().getByRole("button", { name: "‹ Previous" }).click();
  await until(() => pagers.first().locator("span"), "Accounts 21–40 of 45");
  await pagers.first().getByRole("button", { name: "Next ›" }).click();
  assert.equal(await page.getByLabel("Include 2024-03-17 Shop 45").isChecked(), false);
  assert.equal(await importPreview(page), "44 transactions and 0 investment transactions imported; 1 skipped; 45 accounts created.");
  await undoImport(page, before);
  await importAnother(page);
}

/** A file larger than the view reads is refused at once, before it is read, saying so; so is a CSV of more columns than the view maps. */
async function tooLargeJourney(page: Page): Promise<void> {
  const columns = (cell: (i: number) => string) => Array.from({ length: 20_000 }, (_, i) => cell(i)).join(",");
  await chooseFile(page, "wide.csv", `${columns((i) => `c${i}`)}\n${columns((i) => `v${i % 10}`)}\n`);
  await until(() => error(page), "Could not read file: This file has 20,000 columns, more than the 200 a bank's CSV export could have: check that it is the statement you meant to import.");
  assert.equal(await page.locator(".csv-step").count(), 0);
  await shot(page, "chromium-csv-too-wide");
  await page.getByRole("button", { name: "Start over" }).click();

  const record = "D1/5/24\nT-1.00\nPShop\n^\n";
  const large = Buffer.from(`!Type:Bank\n${record.repeat(Math.ceil((33 << 20) / record.length))}`);
  // Handed to the browser as a file on disk: its bytes as a message take longer than a step may.
  const folder = mkdtempSync(join(tmpdir(), "bramloft-large-"));
  writeFileSync(join(folder, "everything.qif"), large);
  await page.getByLabel("Import file").setInputFiles(join(folder, "everything.qif"));
  rmSync(folder, { recursive: true, force: true });
  await until(() => page.locator(".import .card.error"), `Could not read file: everything.qif is ${(large.length / (1 << 20)).toFixed(1)} MB, more than the 32.0 MB this view reads. Export it from your bank or program in parts, for example a year at a time, and import each part.`);
  assert.equal(await page.locator(".preview-account, .preview-foot").count(), 0);
  await page.getByRole("button", { name: "Start over" }).click();
}

/** A QIF file of a category list alone says what it adds and adds it; undone, the result page says so; once the books hold its categories, it says there is nothing to import. */
async function categoryListJourney(page: Page): Promise<void> {
  const categories = "!Type:Cat\nNPets\nE\n^\nNPets:Vet\nDVisits\nE\n^\n";
  const before = await books(page);
  await chooseFile(page, "categories.qif", categories);
  await until(() => footer(page), "2 categories will be added");
  assert.equal(await page.locator(".preview-account").count(), 0);
  await shot(page, "chromium-category-list");
  assert.equal(await importPreview(page), "2 categories added.");
  await shot(page, "chromium-category-list-result");
  await undoImport(page, before);
  await shot(page, "chromium-undone");
  await importAnother(page);
  await chooseFile(page, "categories.qif", categories);
  assert.equal(await importPreview(page), "2 categories added.");
  await importAnother(page);
  await chooseFile(page, "categories.qif", categories);
  await until(() => page.locator(".import .card.warn"), "Nothing to import: the books already hold every category and security this file lists.");
  assert.equal(await page.locator(".preview-foot").count(), 0);
  await page.getByRole("button", { name: "Start over" }).click();
}

/** Bank CSV layouts guessed as banks mean them; a CSV of which no row reads says so; an unreadable QIF amount starts unticked. */
async function bankLayoutsAndUnreadableJourney(page: Page): Promise<void> {
  // As banks write them: money out and in in two columns; the payee beside a column of the entry's kind.
  const layouts: [string, string, string[], string, string[]][] = [
    [
      "statement.csv",
      "Date,Description,Debit Amount,Credit Amount,Balance\n01/05/2024,COFFEE SHOP,4.50,,995.50\n01/06/2024,PAYROLL,,1200.00,2195.50\n",
      ["date", "payee", "debit", "credit", "— ignore —"],
      "td.num",
      ["-4.50", "1,200.00"],
    ],
    [
      "budget.csv",
      'Date,Payee,Memo,Outflow,Inflow\n03/03/2025,Bakery,bread,$20.00,$0.00\n03/05/2025,Payroll,,$0.00,"$1,000.00"\n',
      ["date", "payee", "memo", "debit", "credit"],
      "td.num",
      ["-20.00", "1,000.00"],
    ],
    [
      "chase.csv",
      "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\nDEBIT,01/05/2024,COFFEE SHOP,-4.50,DEBIT_CARD,995.50,\nCHECK,01/07/2024,CHECK 1043,-80.00,CHECK_PAID,915.50,1043\n",
      ["— ignore —", "date", "payee", "amount", "— ignore —", "— ignore —", "num"],
      "td:nth-child(4)",
      ["COFFEE SHOP", "CHECK 1043"],
    ],
    [
      "budgeting-service.csv",
      "Date,Description,Amount,Transaction Type\n01/05/2024,COFFEE SHOP,4.50,debit\n01/06/2024,PAYROLL,1200.00,credit\n",
      ["date", "payee", "amount", "sign"],
      "td.num",
      ["-4.50", "1,200.00"],
    ],
    [
      "paid-out-received.csv",
      "Date,Description,Paid out,Balance,Received\n01/05/2024,COFFEE SHOP,4.50,995.50,\n01/06/2024,PAYROLL,,2195.50,1200.00\n",
      ["date", "payee", "debit", "— ignore —", "credit"],
      "td.num",
      ["-4.50", "1,200.00"],
    ],
  ];
  for (const [name, text, columns, cells, shown] of layouts) {
    await chooseFile(page, name, text);
    await until(() => page.locator(".csv-step thead option:checked"), columns);
    await page.getByRole("button", { name: "Preview" }).click();
    await until(() => page.locator(`.import-preview tbody ${cells}`), shown);
    await page.getByRole("button", { name: "Start over" }).click();
  }

  // No date of the card's tells day from month, so the step asks.
  await chooseFile(page, "card.csv", "Date,Description,Amount\n01/05/2024,COFFEE SHOP,4.50\n01/06/2024,BOOKS,20.00\n");
  await until(() => page.locator(".csv-step .row-flex .muted"), ["Every amount in this file is positive: if it lists money spent, flip the signs."]);
  await until(() => page.locator(".csv-step .row-flex .warn-text"), ["No date in this file shows whether the day or the month comes first: check the date format."]);
  await shot(page, "chromium-csv-all-positive");
  await page.getByLabel(/Flip signs/).check();
  await until(() => page.locator(".csv-step .row-flex .muted"), []);
  await page.getByRole("button", { name: "Start over" }).click();

  // A column of nothing but zeros is not guessed as the amount; mapped to it, the step says so.
  await chooseFile(page, "payments.csv", "Date,Name,Gross,Shipping and Handling Amount\n13/05/2024,Grocer,-45.10,0.00\n14/05/2024,Client,500.00,0.00\n");
  await until(() => page.locator(".csv-step thead option:checked"), ["date", "payee", "— ignore —", "— ignore —"]);
  assert.equal(await page.locator(".csv-step .row-flex .warn-text").count(), 0);
  await page.getByLabel("Column 4").selectOption("amount");
  await until(() => page.locator(".csv-step .row-flex .warn-text"), ["Every amount read from this file is 0.00: map the column that holds its amounts."]);
  await shot(page, "chromium-csv-all-zero");
  await page.getByLabel("Column 3").selectOption("amount");
  await until(() => page.locator(".csv-step .row-flex .warn-text"), []);
  await page.getByRole("button", { name: "Start over" }).click();

  const spelled = Array.from({ length: 9 }, (_, i) => `0${i + 1} Jan 2024,SHOP ${i + 1},-4.50`).join("\n");
  await chooseFile(page, "spelled-dates.csv", `Date,Description,Amount\n${spelled}\n`);
  await page.setViewportSize({ width: 960, height: 600 });
  await page.getByRole("button", { name: "Preview" }).click();
  const nothing = page.locator(".import .card.warn", { hasText: "No transactions were found in this file" });
  await until(() => nothing, "No transactions were found in this file (no entry could be read: Row 1: could not read date/amount).");
  assert.equal(await page.locator(".preview-foot").count(), 0);
  await shot(page, "chromium-csv-nothing-found");
  await page.getByRole("button", { name: "Start over" }).click();

  const before = await books(page);
  await chooseFile(page, "unreadable.qif", `!Type:Bank\nD1/5/24\nT${"9".repeat(400)}\nPAcme\n^\nD1/6/24\nT-5.00\nPShop\n^\nD1/7/24\nT-3.00\nPBakery\n^\n`);
  const warning = `Unreadable amount "${"9".repeat(40)}\u2026" on 2024-01-05 (Acme): left unticked (imported as 0 if ticked)`;
  await until(() => page.locator(".import .card.warn li"), [warning]);
  const acme = page.locator(".import-preview tbody tr", { hasText: "Acme" });
  assert.equal(await acme.getAttribute("class"), "skip");
  assert.equal(await acme.locator(".badge").getAttribute("title"), "Unreadable amount: imported as 0 if ticked");
  await until(() => footer(page), "2 items will be imported · 0 likely duplicates skipped");
  await shot(page, "chromium-unreadable");
  await page.getByLabel("Include 2024-01-05 Acme").check();
  await until(() => footer(page), "3 items will be imported · 0 likely duplicates skipped");
  await page.getByLabel("Include 2024-01-05 Acme").uncheck();
  assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 1 skipped; 1 account created.");
  await undoImport(page, before);
}

/** The same statement again as a QFX whose bank ids are new, twice, in two orders: the books hold it already. */
async function newBankIdsJourney(page: Page): Promise<void> {
  const statement = (ids: string[], order: (entries: string[]) => string[]) =>
    [
      "OFXHEADER:100", "DATA:OFXSGML", "", "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD",
      "<BANKACCTFROM><BANKID>123<ACCTID>55501234<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>",
      ...order([
        `<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250303<TRNAMT>-20.00<FITID>${ids[0]}<NAME>BAKERY</STMTTRN>`,
        `<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250304<TRNAMT>-35.50<FITID>${ids[1]}<NAME>HARDWARE STORE</STMTTRN>`,
        `<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20250305<TRNAMT>1000.00<FITID>${ids[2]}<NAME>PAYROLL</STMTTRN>`,
      ]),
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
    ].join("\r\n");
  // From the result page, or from a preview left without importing.
  const fresh = () => page.getByRole("button", { name: /^(Import another file|Start over)$/ }).click();
  await fresh();
  const before = await books(page);
  await chooseFile(page, "march.ofx", statement(["A1", "A2", "A3"], (entries) => entries));
  assert.equal(await importPreview(page), "3 transactions and 0 investment transactions imported; 0 skipped; 1 account created.");
  await booksShow(page, /Account …1234\n\$944\.50\n/);
  for (const [name, ids, order] of [
    ["march.qfx", ["B1", "B2", "B3"], (entries: string[]) => entries],
    ["march-again.qfx", ["C1", "C2", "C3"], (entries: string[]) => [...entries].reverse()],
  ] as const) {
    await fresh();
    await chooseFile(page, name, statement([...ids], order));
    await eventually(() => statuses(page), ["Duplicate", "Duplicate", "Duplicate"], name);
    await until(() => footer(page), "0 items will be imported · 3 likely duplicates skipped");
    assert.ok(await importButton(page).isDisabled());
  }
  await shot(page, "chromium-new-bank-ids", ".preview-account");
  await page.getByRole("button", { name: "Start over" }).click();
  // The undo waits its turn behind any write the previews made: it undoes the statement's import,
  // the last change, and the books read as before it.
  await undoKey(page);
  await toast(page, "Undid: Import");
  await eventually(() => books(page), before, "the previews of the statement again wrote nothing");
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser, { viewport: { width: 1360, height: 900 } });
  const problems = watchProblems(page);
  await page.goto(`${url}?empty`);
  await toast(page, "changes live in memory only");
  await page.getByRole("button", { name: /Start fresh/ }).click();
  const add = page.getByRole("dialog", { name: "Add account" });
  await add.getByLabel("Name").fill("Everyday");
  await add.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator(".register h1", { hasText: "Everyday" }).waitFor();

  await qifJourney(page);
  await quickenJourney(page);
  await transfersJourney(page);
  await keptChoicesAndCurrencyJourney(page);
  await ofxJourney(page);
  await ruleAndCsvJourney(page);
  await emptyAndDayFirstJourney(page);
  await manyAccountsJourney(page);
  await tooLargeJourney(page);
  await categoryListJourney(page);
  await bankLayoutsAndUnreadableJourney(page);
  await newBankIdsJourney(page);
  assert.deepEqual(problems, []);
  console.log("import journey: QIF, Quicken for Mac, OFX and CSV files imported, undone and read again as duplicates; transfers split on both sides and between currencies booked once; yen in yen; a rule; new-account names refused; empty files and a day-first file said; a category list added; bank CSV layouts, a CSV without a readable row and an unreadable QIF amount; a statement again under new bank ids; choices kept across targets and a new account's currency chosen; many accounts paged; a file too large refused");
} finally {
  await browser.close();
  server.close();
}
