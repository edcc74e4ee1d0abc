// Which account a bank download or a file goes to, on the host road: the built page in Debian's
// chromium with its commands answered by the real host (host_pipe, trusting only the loopback
// stand-in's CA), a login keyring, and the stand-in's SimpleFIN Bridge answering other banks.
// Each is tried twice, a second download or file after the first:
// - two accounts of one name at one bank go into two accounts, told apart by their ids' ends;
// - an account chosen by hand receives the download from then on, also after it is renamed and
//   the version probe fails (the bank then answers in the older form, under another key);
// - a person's correction of a booked entry is no change of the bank's, and where the bank changes
//   the entry after the person did, the row names both and starts unticked;
// - a second bank whose account and entries are numbered as the first's, and a second account at
//   one bank, each go into an account of their own, alone in a later download or beside the first;
// - another bank's entries stay new beside one equal to a booked entry of the first bank's;
// - after a failed probe both banks are found again; two logins at one bank go into two accounts,
//   and in the older form, which cannot tell them apart, the download is refused in words;
// - a download in yen never goes into an account kept in dollars: refused in words when chosen,
//   a yen account of its own proposed, its balance checked in yen;
// - a QIF file of investment records alone never goes into the checking account "Imported".
// With a FOLDER it writes screenshots of the preview cards there at 960×600 and 1360×900.
// Usage: tsx e2e/bankAccountsHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> [FOLDER]

import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import type { Page } from "playwright-core";
import { createAccount, listAccounts, updateAccount } from "../src/core/accounts";
import { saveTransaction } from "../src/core/transactions";
import { chooseFile, footer, importAnother, importButton, importPreview, openImport, previewCard, retarget, statuses } from "./importSteps";
import { eventually, until } from "./pageSteps";
import { startServiceJourney } from "./serviceJourney";

const [dist, tool, script, shots] = process.argv.slice(2);
if (!dist || !tool || !script) throw new Error("usage: bankAccountsHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> [FOLDER]");

const journey = await startServiceJourney(dist, tool, script);
const { standin, books } = journey;

// The stand-in's bank for the next download, and whether its version probe fails once.
let scene = "";
let probeFails = false;
const accountsAsked: URL[] = [];

async function shot(page: Page, name: string, show: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[960, 600], [1360, 900]]) {
    await page.setViewportSize({ width, height });
    await page.locator(show).first().scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/${name}-${width}.png` });
  }
}

/** Asks for a download from the main page of the import view (after a result or a preview, from a fresh one). */
async function askDownload(page: Page, from: string): Promise<void> {
  scene = from;
  const fresh = page.getByRole("button", { name: /^(Import another file|Start over)$/ });
  if (await fresh.count()) await fresh.click();
  await page.getByRole("button", { name: "Download new transactions" }).click();
}

/** Downloads, up to the preview. */
async function download(page: Page, from: string): Promise<void> {
  await askDownload(page, from);
  await page.locator(".import .file-name", { hasText: "SimpleFIN Bridge" }).waitFor();
  await page.locator(".preview-account").first().waitFor();
}

const targetOf = (page: Page, heading: string) => previewCard(page, heading).getByLabel(`Target of ${heading}`).locator("option:checked").innerText();
const accountsHeld = async () => (await listAccounts(books)).map((a) => `${a.name} ${a.currency} ${a.balance}`).sort();

/** Retargets, and waits until the preview was read again for the new target: a new account's fields show only for a new account. */
async function retargetRead(page: Page, heading: string, target: string): Promise<void> {
  await retarget(page, heading, target);
  const fields = previewCard(page, heading).getByLabel(`New account name for ${heading}`);
  await eventually(() => fields.count(), target === "Create new account" ? 1 : 0);
}

/** The page read again, as after a change of the books outside it (an account added or renamed in another window). */
async function reopen(page: Page): Promise<void> {
  await page.reload();
  await openImport(page);
}

try {
  const { page, problems } = await journey.openPage((args) => {
    const url = new URL(args.url);
    if (url.pathname.endsWith("/info") && probeFails) {
      probeFails = false;
      return { ...args, url: `${standin.origin}/status/503` };
    }
    if (url.pathname.endsWith("/accounts")) {
      url.searchParams.set("scene", scene);
      accountsAsked.push(url);
    }
    return { ...args, url: url.toString() };
  });
  await openImport(page);
  const card = page.locator(".bank-sync-card");
  await card.getByLabel("SimpleFIN setup token").fill(Buffer.from(`${standin.origin}/simplefin/claim/${randomUUID()}`).toString("base64"));
  await card.getByRole("button", { name: "Connect", exact: true }).click();
  await card.getByText("Connected").waitFor();

  // Twins: two accounts, each with its own balance check; the second download finds them both.
  const twins = ["Twin Bank – Checking …1111", "Twin Bank – Checking …2222"];
  await download(page, "twins");
  for (const heading of twins) assert.equal(await targetOf(page, heading), "Create new account");
  await shot(page, "twins", ".preview-account");
  assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
  const checks = async () => (await page.locator(".card.check p").allInnerTexts()).map((text) => text.replace(/\d{4}-\d\d-\d\d/, "DATE"));
  await eventually(checks, ["✓ Balance on DATE matches the bank ($10.00).", "✓ Balance on DATE matches the bank ($20.00)."]);
  await download(page, "twins");
  for (const heading of twins) assert.equal(await targetOf(page, heading), heading);
  assert.equal(await footer(page).innerText(), "0 items will be imported · 2 likely duplicates skipped");
  assert.deepEqual(await accountsHeld(), [`${twins[0]} USD 1000`, `${twins[1]} USD 2000`]);

  // A target chosen by hand receives the download from then on.
  const mine = await createAccount(books, { name: "My Checking", type: "checking" });
  await reopen(page);
  const everyday = "Bank X – Everyday";
  await download(page, "everyday");
  assert.equal(await targetOf(page, everyday), "Create new account");
  await retargetRead(page, everyday, "My Checking");
  assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 0 skipped; 0 accounts created.");
  await download(page, "everyday");
  assert.equal(await targetOf(page, everyday), "My Checking");
  assert.deepEqual(await statuses(page), ["Duplicate", "Duplicate"]);
  assert.ok(await importButton(page).isDisabled());
  await shot(page, "chosen-again", ".preview-account");

  // Renamed, and the version probe fails once: the download comes in the older form, under the
  // bank's domain in place of the connection; it still goes to the account that received it.
  await updateAccount(books, mine, { name: "Everyday" });
  await reopen(page);
  probeFails = true;
  await download(page, "everyday");
  assert.equal(accountsAsked.at(-1)!.searchParams.get("version"), null);
  assert.equal(await targetOf(page, everyday), "Everyday");
  assert.deepEqual(await statuses(page), ["Duplicate", "Duplicate"]);

  // A person's correction (a tip added in the register) is kept: the bank changed nothing.
  const [coffee] = await books.query<{ id: number; date: string }>("SELECT t.id, t.date FROM transactions t JOIN payees p ON p.id = t.payee_id WHERE p.name = 'Coffee House'");
  await saveTransaction(books, { id: coffee.id, accountId: mine, date: coffee.date, payee: "Coffee House", splits: [{ amount: -1500 }] });
  await reopen(page);
  for (const again of [1, 2]) {
    await download(page, "everyday");
    assert.deepEqual(await statuses(page), ["Duplicate", "Duplicate"], `download ${again}`);
    assert.equal(await footer(page).innerText(), "0 items will be imported · 2 likely duplicates skipped");
  }
  assert.deepEqual(await accountsHeld(), ["Everyday USD 248500", `${twins[0]} USD 1000`, `${twins[1]} USD 2000`]);

  // The bank then changes its figure too: the row names what the person booked, unticked; taking the bank's is a choice.
  await saveTransaction(books, { id: coffee.id, accountId: mine, date: coffee.date, payee: "Coffee House", memo: "with tip", splits: [{ amount: -1500 }] });
  await reopen(page);
  const coffeeRow = () => page.locator(".import-preview tbody tr", { hasText: "Coffee House" });
  await download(page, "everyday-tip");
  assert.deepEqual(await statuses(page), ["Changed", "Duplicate"]);
  assert.equal(await coffeeRow().locator("td").nth(4).innerText(), "booked -15.00 by hand; the bank now says -12.99");
  assert.equal(await coffeeRow().getByRole("checkbox").isChecked(), false);
  assert.ok(await importButton(page).isDisabled());
  await shot(page, "edited-then-changed", ".import-preview");
  await coffeeRow().getByRole("checkbox").check();
  assert.match(await importPreview(page), /^0 transactions and 0 investment transactions imported;/);
  assert.deepEqual(await accountsHeld(), ["Everyday USD 248701", `${twins[0]} USD 1000`, `${twins[1]} USD 2000`]);
  await download(page, "everyday-tip");
  assert.deepEqual(await statuses(page), ["Duplicate", "Duplicate"]);

  // A second bank whose account and entries the bank numbers as the first's: an account of its own,
  // alone in a later download and beside the first in one; a second account at one bank the same.
  const bankLater = async ([first, firstHeading]: [string, string], [second, secondHeading]: [string, string], held: string[]) => {
    await download(page, first);
    assert.equal(await importPreview(page), "2 transactions and 0 investment transactions imported; 0 skipped; 1 account created.");
    await download(page, second);
    assert.equal(await targetOf(page, secondHeading), "Create new account");
    assert.deepEqual(await statuses(page), ["New"]);
    await shot(page, `second-${second}`, ".preview-account");
    assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 0 skipped; 1 account created.");
    for (const again of [`${first}+${second}`, `${second}+${first}`]) {
      await download(page, again);
      for (const heading of [firstHeading, secondHeading]) assert.equal(await targetOf(page, heading), heading, again);
      assert.equal(await footer(page).innerText(), "0 items will be imported · 3 likely duplicates skipped", again);
    }
    for (const line of held) assert.ok((await accountsHeld()).includes(line), line);
  };
  await bankLater(["alpha", "Alpha Bank – Checking"], ["beta", "Beta Bank – Checking"], ["Alpha Bank – Checking USD 9000", "Beta Bank – Checking USD -5500"]);
  await bankLater(["number-checking", "Number Bank – Checking"], ["number-savings", "Number Bank – Savings"], [
    "Number Bank – Checking USD 9000",
    "Number Bank – Savings USD 50000",
  ]);

  // Another bank's account whose entry "2" equals a booked one of Number Bank's by chance: only that
  // entry is taken as booked there; its other entries, and the account, are new.
  const fee = "Fee Bank – Checking";
  const feeRows = () => previewCard(page, fee).locator(".badge").evaluateAll((badges) => badges.map((b) => `${b.textContent} ${b.getAttribute("title") ?? ""}`.trim()));
  for (const again of [1, 2]) {
    await download(page, "number-checking+fee");
    assert.equal(await targetOf(page, fee), again === 1 ? "Create new account" : fee);
    const booked = "Duplicate Same bank transaction id, booked in Number Bank – Checking";
    assert.deepEqual(await feeRows(), [again === 1 ? "New" : "Duplicate Same import fingerprint", booked], `download ${again}`);
    if (again === 1) {
      await shot(page, "fee-bank", ".preview-account");
      assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 3 skipped; 1 account created.");
    }
  }
  assert.ok((await accountsHeld()).includes(`${fee} USD -500`));

  // After a failed probe, the older form names each bank by its organisation: both banks' account "1" found again.
  for (const again of [1, 2]) {
    probeFails = true;
    await download(page, "alpha+beta");
    assert.equal(accountsAsked.at(-1)!.searchParams.get("version"), null);
    for (const heading of ["Alpha Bank – Checking", "Beta Bank – Checking"]) assert.equal(await targetOf(page, heading), heading, `download ${again}`);
    assert.equal(await footer(page).innerText(), "0 items will be imported · 3 likely duplicates skipped", `download ${again}`);
  }

  // Two logins at Alpha Bank, each with an account "1": an account of its own for each, told apart
  // by its connection; in the older form, which cannot tell them apart, refused in words.
  const logins = ["Alpha Bank – Checking …1 (conn-alpha)", "Alpha Bank – Checking …1 (conn-alpha-second)"];
  for (const again of [1, 2]) {
    await download(page, "alpha+alpha-second");
    assert.deepEqual([await targetOf(page, logins[0]), await targetOf(page, logins[1])], ["Alpha Bank – Checking", again === 1 ? "Create new account" : logins[1]]);
    if (again === 1) {
      await shot(page, "two-logins", ".preview-account");
      assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 2 skipped; 1 account created.");
    } else {
      assert.equal(await footer(page).innerText(), "0 items will be imported · 3 likely duplicates skipped");
    }
  }
  const refusedLogins =
    "SimpleFIN listed two accounts of Alpha Bank under one id (1), as it does for two logins at one bank when its answer comes in the older form: this download cannot tell them apart, so nothing of it was taken. Download again.";
  for (const again of [1, 2]) {
    probeFails = true;
    await askDownload(page, "alpha+alpha-second");
    await until(() => page.locator(".import .card.error"), refusedLogins);
    if (again === 1) await shot(page, "two-logins-refused", ".import .card.error");
  }
  assert.deepEqual((await accountsHeld()).filter((line) => line.startsWith("Alpha Bank")), ["Alpha Bank – Checking USD 9000", `${logins[1]} USD -4000`]);

  // Yen: refused in words in a dollar account, a yen account of its own proposed and checked in yen.
  await createAccount(books, { name: "Bank X – Savings", type: "savings" });
  await reopen(page);
  const savings = "Bank X – Savings";
  await download(page, "yen");
  assert.equal(await targetOf(page, savings), "Create new account");
  assert.equal(await previewCard(page, savings).getByLabel(`New account name for ${savings}`).inputValue(), "Bank X – Savings (JPY)");
  await retargetRead(page, savings, "Bank X – Savings");
  const refusal = "Bank X – Savings is in JPY and “Bank X – Savings” is kept in USD: choose an account in JPY, or create a new one.";
  await until(() => previewCard(page, savings).locator(".warn-text"), refusal);
  await shot(page, "yen-refused", ".preview-account");
  await importButton(page).click();
  // Refused as it stands: a download reads no file.
  await until(() => page.locator(".import .card.error"), refusal);
  await retargetRead(page, savings, "Create new account");
  assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 0 skipped; 1 account created.");
  await eventually(checks, ["✓ Balance on DATE matches the bank (¥150,000)."]);
  await shot(page, "yen-result", ".card.check");
  await download(page, "yen");
  assert.equal(await targetOf(page, savings), "Bank X – Savings (JPY)");
  assert.deepEqual(await statuses(page), ["Duplicate"]);
  assert.ok((await accountsHeld()).includes("Bank X – Savings (JPY) JPY 150000"));

  // Investment records without an account after bank records without one: an investment account of their own.
  await page.getByRole("button", { name: "Start over" }).click();
  await chooseFile(page, "bank.qif", "!Type:Bank\r\nD1/3/24\r\nT-4.50\r\nPCoffee\r\n^\r\n");
  assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 0 skipped; 1 account created.");
  for (const again of [1, 2]) {
    await importAnother(page);
    await chooseFile(page, `buy-${again}.qif`, `!Type:Invst\r\nD1/${again + 3}/24\r\nNBuy\r\nYAAPL\r\nQ376\r\nI32.0266\r\nT12042.00\r\n^\r\n`);
    const heading = "Account in file";
    assert.equal(await targetOf(page, heading), again === 1 ? "Create new account" : "Imported investments");
    if (again === 1) {
      const investments = previewCard(page, heading);
      assert.equal(await investments.getByLabel(`New account name for ${heading}`).inputValue(), "Imported investments");
      assert.equal(await investments.getByLabel(`New account type for ${heading}`).inputValue(), "investment");
      await retargetRead(page, heading, "Imported");
      await until(() => investments.locator(".warn-text"), "The account in the file holds investment entries and “Imported” is no investment account: choose an investment account, or create a new one.");
      await shot(page, "investments-refused", ".preview-account");
      await retargetRead(page, heading, "Create new account");
    }
    assert.match(await importPreview(page), /^0 transactions and 1 investment transaction imported; 0 skipped; [01] accounts? created\.$/);
  }
  const kinds = await books.query("SELECT a.name, a.type, (SELECT COUNT(*) FROM inv_txns i WHERE i.account_id = a.id) AS inv FROM accounts a WHERE a.name LIKE 'Imported%' ORDER BY a.id");
  assert.deepEqual(kinds, [
    { name: "Imported", type: "checking", inv: 0 },
    { name: "Imported investments", type: "investment", inv: 2 },
  ]);
  assert.deepEqual(problems, []);
  console.log("bank accounts journey on the host: twins apart, a chosen target kept through a rename and a failed probe, a correction kept and named beside a later bank change, a second bank and a second account apart, yen kept in yen, investments apart");
} finally {
  await journey.close();
}
