// Bank sync on the host road: the built page in Debian's chromium with its commands answered by the
// real host (host_pipe, trusting only the loopback stand-in's CA), in a keyring world of the test's
// own (tests/services/keyring_session.sh), against the stand-in's SimpleFIN Bridge.
// A setup token is claimed (no Content-Length sent; the Access URL's credentials only ever in a
// Basic header), a download is previewed (an account in miles left out, an entry not yet posted
// never shown) and committed as "Bank sync" with the download's own time as the last sync; later
// downloads bring nothing twice, show an entry the bank changed since it was booked apart (left as
// booked, counted by the balance check; taken, given the bank's figures), and offer no Import when
// nothing is new; undo takes each step back. With a login keyring the access key goes into the
// keychain; without one ("missing") the page asks, and keeps it in the data file only once the
// user agrees. A token pasted and not yet connected is typed work, which a logout connects with.
// Token, Access URL and its password never show in the page, its console, toasts, questions or
// crash log, the host's error texts or its output.
// Usage: tsx e2e/bankSyncHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> <login|missing>

import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import type { Locator, Page } from "playwright-core";
import { footer, importButton, importPreview, openImport, previewCard } from "./importSteps";
import { eventually, toast } from "./pageSteps";
import { answerQuestion, type HttpsRequest, secretEnteredAtLogout, type ServicePage, shownNowhere, startServiceJourney } from "./serviceJourney";

const [dist, tool, script, mode] = process.argv.slice(2);
if (!dist || !tool || !script || (mode !== "login" && mode !== "missing")) {
  throw new Error("usage: bankSyncHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> <login|missing>");
}

const journey = await startServiceJourney(dist, tool, script);
const { standin, host, books, questions } = journey;
const keychainKey = `simplefin:${await host.call<string>("db_path")}`;
const secretRows = () => books.query("SELECT key, value FROM meta WHERE key LIKE 'secret:%' ORDER BY key");
const lastSync = async () => (await books.get<{ value: string }>("SELECT value FROM meta WHERE key = 'simplefin:last_sync'"))?.value ?? null;
const bookedEntries = () =>
  books.query("SELECT a.name, a.currency, a.external_id, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id ORDER BY t.id");
const unixNow = () => Math.floor(Date.now() / 1000);

/** A setup token of the stand-in: the base64 of a claim address that is used up once claimed. */
const newToken = () => Buffer.from(`${standin.origin}/simplefin/claim/${randomUUID()}`).toString("base64");

// What the page sent to the network, and the secrets it was given or answered.
const sent: HttpsRequest[] = [];
const secrets: string[] = [];

/** No secret shows in the page's markup either. */
async function secretsNowhere(opened: ServicePage): Promise<void> {
  const html = await opened.page.evaluate(() => document.documentElement.outerHTML);
  shownNowhere(secrets, { ...(await journey.places(opened)), html }, "a secret");
}

async function paste(page: Page, card: Locator, token: string): Promise<void> {
  secrets.push(token);
  const field = card.getByLabel("SimpleFIN setup token");
  assert.equal(await field.evaluate((e) => getComputedStyle(e).getPropertyValue("-webkit-text-security")), "disc");
  await field.click();
  await page.keyboard.press("Control+a");
  await page.keyboard.insertText(`  ${token.replace(/(.{40})/g, "$1\n")}\n`);
}

/** Connects with a fresh token; answers where the access key went. */
async function connect(page: Page, card: Locator): Promise<string> {
  await paste(page, card, newToken());
  if (mode === "login") {
    await card.getByRole("button", { name: "Connect", exact: true }).click();
    await card.getByText("🔒 The SimpleFIN access key is kept in your system keychain, not in the data file.").waitFor();
    const accessUrl = await host.call<string>("secret_get", { key: keychainKey });
    assert.deepEqual(await secretRows(), [{ key: "secret:simplefin_store", value: "keychain" }]);
    return accessUrl;
  }

  // No keychain: a no keeps the key nowhere and says the token is used up; a yes keeps it in the file.
  let question = answerQuestion(page, questions, false);
  await card.getByRole("button", { name: "Connect", exact: true }).click();
  await question;
  assert.match(questions[0], /^Your system keychain could not keep the SimpleFIN access key \(Couldn't access platform secure storage: .*\)\. Store it in this data file instead\?/);
  await page.getByText("Not connected: the access key was not stored anywhere, and the setup token is used up.", { exact: false }).waitFor();
  assert.deepEqual(await secretRows(), []);
  assert.equal(await host.call("secret_get", { key: keychainKey }), null);

  await paste(page, card, newToken());
  question = answerQuestion(page, questions, true);
  await card.getByRole("button", { name: "Connect", exact: true }).click();
  await question;
  await card.getByText("No system keychain was available, so the SimpleFIN access key is stored in your data file (not encrypted).", { exact: false }).waitFor();
  const rows = await secretRows();
  assert.deepEqual(rows.map((r) => r.key), ["secret:simplefin_access_url", "secret:simplefin_store"]);
  assert.equal(rows[1].value, "file");
  return rows[0].value as string;
}

try {
  const opened = await journey.openPage((args) => {
    sent.push(args);
    return args;
  });
  const { page, problems } = opened;
  await openImport(page);
  const card = page.locator(".bank-sync-card");
  await card.getByText("The access key will be kept in your system keychain when one is available.").waitFor();

  // Connecting: the claim is a POST without headers, and the Access URL it answers is kept whole.
  const accessUrl = await connect(page, card);
  const access = new URL(accessUrl);
  secrets.push(accessUrl, access.password, `${access.username}:${access.password}`);
  assert.match(accessUrl, /^https:\/\/user[0-9a-f]+:[0-9a-f]+@127\.0\.0\.1:\d+\/simplefin\/bridge$/);
  for (const claim of sent) assert.deepEqual([claim.method, claim.headers], ["POST", {}]);
  assert.equal(await card.getByRole("button", { name: "Connect", exact: true }).count(), 0);
  await secretsNowhere(opened);

  // The first download: 90 days back, version 2, the credentials only in the Basic header.
  const asked = unixNow();
  await card.getByRole("button", { name: "Download new transactions" }).click();
  const checking = previewCard(page, "Stand-in Bank – Everyday Checking");
  await checking.waitFor();
  const shown = unixNow();
  await page.locator(".import .file-name", { hasText: "SimpleFIN Bridge" }).waitFor();
  const [probe, download] = sent.slice(-2);
  assert.deepEqual([probe.method, probe.url, probe.headers], ["GET", `${standin.origin}/simplefin/bridge/info`, { Accept: "application/json" }]);
  const downloadUrl = new URL(download.url);
  assert.equal(downloadUrl.origin + downloadUrl.pathname, `${standin.origin}/simplefin/bridge/accounts`);
  assert.equal(downloadUrl.searchParams.get("version"), "2");
  assert.ok(Math.abs(Number(downloadUrl.searchParams.get("start-date")) - (asked - 90 * 86400)) <= 2);
  assert.ok(!download.url.includes("@"));
  assert.deepEqual(download.headers, {
    Authorization: `Basic ${Buffer.from(`${access.username}:${access.password}`).toString("base64")}`,
    Accept: "application/json",
  });
  // The service's message read from its "message"; the miles left out, saying why; nothing pending or unposted.
  assert.deepEqual(await page.locator(".import .card.warn li").allInnerTexts(), [
    "Stand-in Bank asks you to sign in again soon.",
    "Stand-in Bank – Flight Miles: left out: its currency https://www.example.com/flight-miles is not money (points or miles, say), and the books keep money only.",
  ]);
  assert.equal(await checking.locator(".muted.small").first().innerText(), "3 transactions · 3 selected");
  assert.equal(await previewCard(page, "Stand-in Bank – Yen Savings").locator(".muted.small").first().innerText(), "1 transaction · 1 selected");
  assert.equal(await previewCard(page, "Stand-in Bank – Flight Miles").count(), 0);
  assert.equal(await page.getByText("Pending Shop").count(), 0);
  assert.equal(await page.getByText("Unposted Shop").count(), 0);

  // Committed a second later than it was downloaded: the last sync is the download's time.
  while (unixNow() <= shown) await page.waitForTimeout(100);
  assert.equal(await importPreview(page), "4 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
  const firstSync = Number(await lastSync());
  assert.ok(firstSync >= asked && firstSync <= shown, `last sync ${firstSync} is not the download's time (${asked}…${shown})`);
  const booked = await bookedEntries();
  assert.deepEqual(booked, [
    { name: "Stand-in Bank – Everyday Checking", currency: "USD", external_id: "sfin:conn-1:acct-chk", amount: -499 },
    { name: "Stand-in Bank – Everyday Checking", currency: "USD", external_id: "sfin:conn-1:acct-chk", amount: 250000 },
    { name: "Stand-in Bank – Everyday Checking", currency: "USD", external_id: "sfin:conn-1:acct-chk", amount: -6120 },
    { name: "Stand-in Bank – Yen Savings", currency: "JPY", external_id: "sfin:conn-1:acct-sav", amount: 12345 },
  ]);
  assert.deepEqual(await books.query("SELECT memo FROM transactions WHERE memo IS NOT NULL ORDER BY id"), [
    { memo: "COFFEE ROASTERS #12" },
    { memo: "weekly shop" },
  ]);

  // A second download asks from ten days before the last sync. The bank has since changed the
  // grocer's amount (a tip) and posted parking: the grocer is no duplicate but a change, shown apart.
  // Left as booked, it is skipped and the balance check counts it out of the difference.
  const downloadAgain = async () => {
    await page.getByRole("button", { name: "Import another file" }).click();
    await card.getByText("last download", { exact: false }).waitFor();
    await card.getByRole("button", { name: "Download new transactions" }).click();
    await checking.waitFor();
  };
  await downloadAgain();
  assert.equal(new URL(sent.at(-1)!.url).searchParams.get("start-date"), String(firstSync - 10 * 86400));
  const grocerDate = (await books.get<{ date: string }>("SELECT date FROM transactions WHERE amount = -6120"))!.date;
  const grocer = checking.locator("tbody tr", { hasText: "Grocer" });
  assert.deepEqual(await grocer.locator("td").allInnerTexts(), ["", "Changed", grocerDate, "Grocer", "changed since it was imported: -61.20 → -63.45", "-63.45"]);
  assert.equal(await footer(page).innerText(), "1 item will be imported · 1 changed entry updated · 0 likely duplicates skipped");
  await page.getByLabel(`Include ${grocerDate} Grocer`).uncheck();
  assert.equal(await footer(page).innerText(), "1 item will be imported · 0 likely duplicates skipped");
  assert.equal(await importPreview(page), "1 transaction and 0 investment transactions imported; 1 skipped; 0 accounts created.");
  const secondSync = Number(await lastSync());
  assert.ok(secondSync > firstSync);
  const afterSecond = [...booked, { ...booked[0], amount: -800 }];
  assert.deepEqual(await bookedEntries(), afterSecond);
  const balanceCheck = page.locator(".card.check", { hasText: "Stand-in Bank – Everyday Checking: balance check" });
  const gap = "(difference -$1,191.25). Of that, -$2.25 is what the bank changed in 1 transaction left as booked. The rest, -$1,189.00, usually means the opening balance or older transactions are missing.";
  assert.ok((await balanceCheck.locator("p").innerText()).endsWith(`this account shows $2,425.81 ${gap}`), await balanceCheck.innerText());
  await balanceCheck.getByRole("button", { name: "Add a -$1,189.00 balance adjustment" }).waitFor();

  // A third download takes the bank's figures for the booked grocer, in the import's one undo step.
  // The grocer is reconciled (marked here outside the history, as a finished reconciliation would
  // leave it): Import asks first, and a no writes nothing.
  await books.exec("UPDATE undo_state SET active = 0; UPDATE transactions SET status = 'R' WHERE amount = -6120; UPDATE undo_state SET active = 1");
  await downloadAgain();
  assert.equal(new URL(sent.at(-1)!.url).searchParams.get("start-date"), String(secondSync - 10 * 86400));
  assert.equal(await footer(page).innerText(), "0 items will be imported · 1 changed entry updated · 1 likely duplicate skipped");
  let question = answerQuestion(page, questions, false);
  await importButton(page).click();
  await question;
  assert.equal(questions.at(-1), "1 transaction the bank changed is reconciled. Change it anyway?");
  assert.equal(await lastSync(), String(secondSync));
  question = answerQuestion(page, questions, true);
  assert.equal(
    await importPreview(page),
    "0 transactions and 0 investment transactions imported; 1 booked transaction given the bank's changed figures; 1 skipped; 0 accounts created.",
  );
  assert.deepEqual(await bookedEntries(), afterSecond.map((e) => (e.amount === -6120 ? { ...e, amount: -6345 } : e)));
  await question;
  assert.ok((await balanceCheck.locator("p").innerText()).endsWith("(difference -$1,189.00). Usually the opening balance or older transactions are missing."));

  // A fourth brings nothing new: nothing to import, so no Import.
  await downloadAgain();
  assert.equal(await footer(page).innerText(), "0 items will be imported · 2 likely duplicates skipped");
  assert.ok(await importButton(page).isDisabled(), "Import is offered when nothing would be imported");
  await page.getByRole("button", { name: "Start over" }).click();

  // Undo, step by step: the grocer's booked amount and the last sync go back; then the parking;
  // then the rows and the accounts go, and no last sync is left.
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: /^Undo Bank sync/ }).waitFor();
  await page.getByRole("button", { name: "File menu" }).click();
  const undo = async () => {
    await page.locator(".import").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+z");
    await toast(page, "Undid: Bank sync");
  };
  await undo();
  await eventually(lastSync, String(secondSync));
  assert.deepEqual(await bookedEntries(), afterSecond);
  await undo();
  await eventually(lastSync, String(firstSync));
  assert.deepEqual(await bookedEntries(), booked);
  await undo();
  await eventually(bookedEntries, []);
  assert.equal(await lastSync(), null);
  assert.deepEqual(await books.query("SELECT name FROM accounts"), []);

  // Disconnecting clears the keychain and the file; a token already claimed is refused.
  await card.getByRole("button", { name: "Disconnect" }).click();
  await card.getByLabel("SimpleFIN setup token").waitFor();
  assert.equal(await host.call("secret_get", { key: keychainKey }), null);
  assert.deepEqual(await secretRows(), []);
  await paste(page, card, secrets[0]);
  await card.getByRole("button", { name: "Connect", exact: true }).click();
  await page.locator(".import .card.error", { hasText: "This SimpleFIN token was already used or doesn’t exist." }).waitFor();
  await secretsNowhere(opened);

  // A token pasted and not yet connected is typed work: held, and a logout connects with it.
  await paste(page, card, newToken());
  await secretEnteredAtLogout(page, questions, mode === "missing", card.getByRole("button", { name: "Disconnect" }), "a pasted token");
  await secretsNowhere(opened);
  assert.deepEqual(problems, []);
  console.log(`bank sync journey on the host (${mode} keyring): claimed, downloaded, committed, a change left and taken, undone; no secret shown`);
} finally {
  await journey.close();
}
