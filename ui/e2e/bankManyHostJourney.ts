// A bank download of many accounts on the host road: the built page in Debian's chromium with its
// commands answered by the real host (host_pipe, trusting only the loopback stand-in's CA), a login
// keyring, and the stand-in's Many Bank, 120 accounts of one connection with one entry each.
// Downloaded and imported, then downloaded again with every account and entry booked: while the
// second preview is read the view says how far it is; the cards come, each listing only its own
// target until the person turns to it (the keyboard's focus, or the pointer over it), so the page
// grows with the accounts and not with their square; every account's balance is checked after the
// import, and the second download finds every entry booked where it went.
// Usage: tsx e2e/bankManyHostJourney.ts <built page directory> <host_pipe tool> <stand-in script>

import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import type { Page } from "playwright-core";
import { commandGate } from "./commandGate";
import { footer, importButton, importPreview, openImport, previewCard } from "./importSteps";
import { eventually } from "./pageSteps";
import { type HttpsRequest, startServiceJourney } from "./serviceJourney";
import { manyBankAccounts } from "./serviceStandin";
import { accountsPerPage } from "../src/import/previewPages";

const [dist, tool, script] = process.argv.slice(2);
if (!dist || !tool || !script) throw new Error("usage: bankManyHostJourney.ts <built page directory> <host_pipe tool> <stand-in script>");

const accounts = 120;
/** The cards of the preview's first page. */
const cards = Math.min(accounts, accountsPerPage);
const name = (n: number) => `Many Bank – Account ${String(n).padStart(5, "0")}`;
const journey = await startServiceJourney(dist, tool, script);

// The second preview is held twice: where it reads what its accounts hold, before any is compared,
// and where it reads the categories of the books, once all are.
const gate = commandGate();
const holdAt = [
  "SELECT account_id, COUNT(*) AS c FROM transactions WHERE account_id IN (SELECT value FROM json_each(?)) AND inv_id IS NULL GROUP BY account_id",
  "SELECT id, parent_id, name FROM categories ORDER BY id",
];
let holding = false;
// How many commands have come to the shut gate: the screen is read only once the reading waits there.
let held = 0;
const hold = async (_cmd: string, args: object) => {
  if (holding && (args as { sql?: string }).sql === holdAt[0]) {
    holdAt.shift();
    held += 1;
    await gate.pass();
  }
};
const manyAccounts = (args: HttpsRequest) => ({ ...args, url: manyBankAccounts(args.url, accounts) });

const cardCount = (page: Page) => page.locator(".preview-account").count();
const optionCount = (page: Page) => page.locator(".preview-account option").count();
const listed = (page: Page, n: number) => previewCard(page, name(n)).getByLabel(`Target of ${name(n)}`).locator("option").count();

try {
  const { page, problems } = await journey.openPage(manyAccounts, hold);
  await openImport(page);
  const card = page.locator(".bank-sync-card");
  await card.getByLabel("SimpleFIN setup token").fill(Buffer.from(`${journey.standin.origin}/simplefin/claim/${randomUUID()}`).toString("base64"));
  await card.getByRole("button", { name: "Connect", exact: true }).click();
  const download = card.getByRole("button", { name: "Download new transactions" });

  // The first download: every account new, each card with its new account's name and type.
  await download.click();
  await eventually(() => cardCount(page), cards);
  assert.equal(await footer(page).innerText(), `${accounts} items will be imported · 0 likely duplicates skipped`);
  assert.equal(await importPreview(page), `${accounts} transactions and 0 investment transactions imported; 0 skipped; ${accounts} accounts created.`);
  await eventually(() => page.locator(".card.check p.ok").count(), accounts);

  // The second: read with progress words, every entry booked.
  await page.getByRole("button", { name: "Import another file" }).click();
  gate.shut();
  holding = true;
  await download.click();
  const progress = page.locator(".import .card.reading");
  for (const [step, done] of [0, accounts].entries()) {
    await eventually(async () => held, step + 1);
    await eventually(() => progress.innerText(), `Comparing with the books: ${done} of ${accounts} accounts…`);
    assert.equal(await cardCount(page), 0);
    gate.open();
    if (done === 0) gate.shut();
  }
  holding = false;
  await eventually(() => cardCount(page), cards);
  assert.equal(await progress.count(), 0);
  assert.equal(await footer(page).innerText(), `0 items will be imported · ${accounts} likely duplicates skipped`);
  assert.ok(await importButton(page).isDisabled());

  // Each card lists its own target alone until it is turned to: by the keyboard, then by the pointer.
  // Two options a card ("Create new account" and its own target), with the pointer over none of them
  // and the focus on none; the first card's list, once it has the focus, lists every account.
  await page.mouse.move(1, 1);
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await eventually(() => optionCount(page), 2 * cards);
  await previewCard(page, name(1)).getByLabel(`Target of ${name(1)}`).focus();
  await eventually(() => optionCount(page), 2 * cards + accounts - 1);
  assert.equal(await previewCard(page, name(10)).getByLabel(`Target of ${name(10)}`).locator("option:checked").innerText(), name(10));
  await previewCard(page, name(10)).getByLabel(`Target of ${name(10)}`).focus();
  await eventually(() => listed(page, 10), accounts + 1);
  await page.keyboard.press("Tab");
  await eventually(() => listed(page, 10), 2);
  await previewCard(page, name(15)).getByLabel(`Target of ${name(15)}`).hover();
  await eventually(() => listed(page, 15), accounts + 1);
  await previewCard(page, name(15)).getByLabel(`Target of ${name(15)}`).selectOption({ label: "Create new account" });
  await previewCard(page, name(15)).getByLabel(`New account name for ${name(15)}`).waitFor();
  assert.deepEqual(problems, []);
  console.log(`bank download of ${accounts} accounts: imported with every balance checked, read again with progress words, each card's list made when turned to`);
} finally {
  await journey.close();
}
