// The smaller readings of a bank download, and which entries of a download are new, on the host
// road: the built page in Debian's chromium with its commands answered by the real host (host_pipe,
// trusting only the loopback stand-in's CA), against the stand-in's SimpleFIN Bridge.
// A claim address that answers no HTTP is said to do so. A bank whose only account is kept in
// points says that the one account it sent was left out, and why. The readings bank sends its
// currencies as " usd " and "eur", a purchase flagged pending "true" and a payee behind a
// right-to-left override: both accounts come in, the pending one does not, and the payee reads
// plainly. Its Everyday account is imported into an account made by hand; the next download lists
// a same-day twin of a booked purchase before it: the twin is new, whatever the target, while what
// the hand-made account holds is never offered as new in another. Each step is tried twice.
// Usage: tsx e2e/bankReadingsHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> [screenshot folder]

import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { footer, importButton, importPreview, openImport, previewCard, retarget } from "./importSteps";
import { eventually } from "./pageSteps";
import { startServiceJourney } from "./serviceJourney";

const [dist, tool, script, shots] = process.argv.slice(2);
if (!dist || !tool || !script) throw new Error("usage: bankReadingsHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> [screenshot folder]");

const journey = await startServiceJourney(dist, tool, script);
const { standin, books } = journey;

const tokenFor = (path: string) => Buffer.from(`${standin.origin}${path}`).toString("base64");
const everyday = "Readings Bank – Everyday";

/** The rows of a preview card: status, payee and the status's note. */
const rows = (card: Locator) =>
  card.locator("tbody tr").evaluateAll((trs) =>
    trs.map((tr) => {
      const badge = tr.querySelector(".badge");
      return [badge?.textContent, tr.querySelectorAll("td")[3]?.textContent, badge?.getAttribute("title") ?? ""].join(" | ");
    }),
  );

async function screenshot(page: Page, name: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[1360, 900], [960, 600]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: join(shots, `${name}-${width}x${height}.png`), fullPage: false });
  }
  await page.setViewportSize({ width: 1360, height: 900 });
}

/** Sets the target of the Everyday card and waits for the preview read against it. */
async function targetEveryday(page: Page, target: string): Promise<void> {
  await retarget(page, everyday, target);
  const newName = previewCard(page, everyday).getByLabel(`New account name for ${everyday}`);
  await newName.waitFor({ state: target === "Create new account" ? "visible" : "detached" });
}

async function connect(card: Locator, path: string): Promise<void> {
  await card.getByLabel("SimpleFIN setup token").fill(tokenFor(path));
  await card.getByRole("button", { name: "Connect", exact: true }).click();
}

async function download(page: Page, card: Locator): Promise<void> {
  if (await page.getByRole("button", { name: "Import another file" }).count()) await page.getByRole("button", { name: "Import another file" }).click();
  if (await page.getByRole("button", { name: "Start over" }).count()) await page.getByRole("button", { name: "Start over" }).click();
  await card.getByRole("button", { name: "Download new transactions" }).click();
  await page.locator(".import .file-name", { hasText: "SimpleFIN Bridge" }).waitFor();
}

const booked = () =>
  books.query("SELECT a.name, a.currency, t.fitid, p.name AS payee, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id LEFT JOIN payees p ON p.id = t.payee_id ORDER BY a.name, t.fitid");

try {
  const { page, problems } = await journey.openPage();
  await openImport(page);
  const card = page.locator(".bank-sync-card");

  // A claim address whose server answers something else than HTTP, twice.
  for (let round = 0; round < 2; round++) {
    await connect(card, "/not-http");
    const error = page.locator(".import .card.error");
    await error.waitFor();
    assert.equal(await error.innerText(), `network error: ${standin.origin}: Bad Status: the server's answer was not HTTP`);
    if (round === 0) await screenshot(page, "not-http");
  }

  // A bank whose one account is kept in points: nothing to import, and why; twice.
  await connect(card, `/simplefin/claim/points-${randomUUID()}`);
  await card.getByRole("button", { name: "Download new transactions" }).waitFor();
  for (let round = 0; round < 2; round++) {
    await download(page, card);
    const why = "Points Bank – Rewards: left out: its currency points is not money (points or miles, say), and the books keep money only.";
    await page.locator(".import .card.warn", { hasText: "Nothing to import" }).waitFor();
    assert.equal(await page.locator(".import .card.warn", { hasText: "Nothing to import" }).innerText(), `Nothing to import: the one account SimpleFIN Bridge sent was left out. ${why}`);
    if (round === 0) await screenshot(page, "left-out");
  }
  await page.getByRole("button", { name: "Start over" }).click();
  await card.getByRole("button", { name: "Disconnect" }).click();

  // The readings bank, its Everyday account imported into an account made by hand.
  await page.getByRole("button", { name: "+ Add account" }).click();
  const add = page.getByRole("dialog", { name: "Add account" });
  await add.getByLabel("Name").fill("My Checking");
  await add.getByRole("button", { name: "Add", exact: true }).click();
  await add.waitFor({ state: "detached" });
  await openImport(page);
  await connect(card, `/simplefin/claim/readings-${randomUUID()}`);
  await card.getByRole("button", { name: "Download new transactions" }).waitFor();
  await download(page, card);
  await previewCard(page, everyday).waitFor();
  assert.equal(await page.locator(".import .card.warn li").count(), 0, "a warning about the currencies");
  await eventually(() => rows(previewCard(page, everyday)), ["New | Coffee Cart | ", "New | edirrevo LTR Kiosk | "]);
  assert.deepEqual(await rows(previewCard(page, "Readings Bank – Savings")), ["New | Deposit | "]);
  await targetEveryday(page, "My Checking");
  assert.equal(await importPreview(page), "3 transactions and 0 investment transactions imported; 0 skipped; 1 account created.");
  const first = [
    { name: "My Checking", currency: "USD", fitid: "sfin:c-100", payee: "Coffee Cart", amount: -450 },
    { name: "My Checking", currency: "USD", fitid: "sfin:rev-1", payee: "edirrevo LTR Kiosk", amount: -300 },
    { name: "Readings Bank – Savings", currency: "EUR", fitid: "sfin:e-1", payee: "Deposit", amount: 5000 },
  ];
  assert.deepEqual(await booked(), first);

  // The next download lists a same-day twin before the booked purchase. Into a new account, what
  // My Checking holds is no new entry; the twin is. Into My Checking the same.
  await download(page, card);
  await previewCard(page, everyday).waitFor();
  const elsewhere = "Duplicate | Coffee Cart | Same bank transaction id, booked in My Checking";
  await targetEveryday(page, "Create new account");
  for (let round = 0; round < 2; round++) {
    await eventually(() => rows(previewCard(page, everyday)), [
      "New | Coffee Cart | ",
      elsewhere,
      "Duplicate | edirrevo LTR Kiosk | Same bank transaction id, booked in My Checking",
    ]);
    if (round === 0) await screenshot(page, "twin-elsewhere");
    await targetEveryday(page, "My Checking");
    await targetEveryday(page, "Create new account");
  }
  await targetEveryday(page, "My Checking");
  await eventually(() => rows(previewCard(page, everyday)), [
    "New | Coffee Cart | ",
    "Duplicate | Coffee Cart | Same import fingerprint",
    "Duplicate | edirrevo LTR Kiosk | Same import fingerprint",
  ]);
  assert.equal(await footer(page).innerText(), "1 item will be imported · 3 likely duplicates skipped");
  await screenshot(page, "twin");
  assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 3 skipped; 0 accounts created.");
  const second = [...first.slice(0, 1), { ...first[0], fitid: "sfin:c-101" }, ...first.slice(1)];
  assert.deepEqual(await booked(), second);

  // A third download brings nothing new, in whichever order.
  await download(page, card);
  await previewCard(page, everyday).waitFor();
  await targetEveryday(page, "My Checking");
  await eventually(() => footer(page).innerText(), "0 items will be imported · 4 likely duplicates skipped");
  assert.ok(await importButton(page).isDisabled());
  assert.deepEqual(problems, []);
  console.log("bank readings journey on the host: a non-HTTP answer, an account left out, readings of codes, flags and payees, a same-day twin; each twice");
} finally {
  await journey.close();
}
