// Online quotes on the host road: the built page in Debian's chromium with its commands answered by
// the real host (host_pipe, trusting only the loopback stand-in's CA), in a keyring world of the
// test's own (tests/services/keyring_session.sh). The page asks the service's real address; this
// test hands those requests to the stand-in, and one symbol's to a closed port. A price the
// service writes as "1e400" leaves the day's stored price alone, and a key the service refuses
// under "Error Message" stops the run at its first request.
// With a login keyring the key goes into the keychain. Without one ("missing") the page says the
// keychain failed and keeps the key in the data file only once the user agrees.
// In both, the key is typed into a password field and never shows in the page's text, its toasts,
// its questions, its console, its crash log, the host's error texts or the host's output. A key
// typed and not saved is typed work, which a logout saves.
// Usage: tsx e2e/quotesHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> <login|missing>

import assert from "node:assert/strict";
import { createServer } from "node:net";
import type { Locator, Page } from "playwright-core";
import { createAccount } from "../src/core/accounts";
import { quoteEndpoint } from "../src/investments/alphaVantage";
import { saveInvestmentTxn } from "../src/investments/investmentTxns";
import { setPrice } from "../src/investments/priceLookup";
import { ensureSecurity } from "../src/investments/securities";
import { eventually, toast, until } from "./pageSteps";
import { answerQuestion, secretEnteredAtLogout, type ServicePage, shownNowhere, startServiceJourney } from "./serviceJourney";

const [dist, tool, script, mode] = process.argv.slice(2);
if (!dist || !tool || !script || (mode !== "login" && mode !== "missing")) {
  throw new Error("usage: quotesHostJourney.ts <built page directory> <host_pipe tool> <stand-in script> <login|missing>");
}

const apiKey = "JOURNEYKEY7";
const keyNotice =
  "the parameter apikey is invalid or missing. Please claim your free API key on (https://www.alphavantage.co/support/#api-key). It should take less than 20 seconds.";
const serviceOrigin = new URL(quoteEndpoint).origin;

/** A loopback port that nothing listens on: a connection to it is refused. */
async function closedPort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as { port: number };
  await new Promise((done) => server.close(done));
  return port;
}

const journey = await startServiceJourney(dist, tool, script);
const { standin, host, books, refusals, questions } = journey;
const refused = `https://127.0.0.1:${await closedPort()}`;

const brokerage = await createAccount(books, { name: "Brokerage", type: "investment" });
for (const [symbol, name] of [["AAPL", "Apple"], ["MSFT", "Microsoft"], ["brk.b", "Berkshire Hathaway"], ["ZZZZ", "Unlisted Fund"], [null, "Private Fund"]]) {
  await ensureSecurity(books, { symbol, name });
}
const msft = await ensureSecurity(books, { symbol: "MSFT" });
await saveInvestmentTxn(books, { accountId: brokerage, date: "2024-01-05", action: "buy", securityId: msft, qty: 2, price: 300 });
// The service writes EXPO's price of the day as "1e400": the good price already stored must stay.
const expo = await ensureSecurity(books, { symbol: "EXPO", name: "Exponent Corp" });
await setPrice(books, expo, "2024-06-28", 134.25);
const keychainKey = `alphavantage:${await host.call<string>("db_path")}`;
const secretRows = () => books.query("SELECT key, value FROM meta WHERE key LIKE 'secret:%' ORDER BY key");
const storedQuotes = () =>
  books.query("SELECT s.symbol, p.date, p.price FROM prices p JOIN securities s ON s.id = p.security_id WHERE p.date = '2024-06-28' ORDER BY s.symbol");

// Where the page's requests went; the symbol whose request goes to the closed port.
const asked: string[] = [];
let brokenSymbol = "";

const keyNowhere = async (opened: ServicePage) => shownNowhere([apiKey], await journey.places(opened), "the key");

async function saveKey(page: Page, card: Locator, key = apiKey): Promise<void> {
  const field = card.getByLabel("Alpha Vantage API key");
  assert.equal(await field.getAttribute("type"), "password");
  await field.click();
  await page.keyboard.type(key);

  if (mode === "login") {
    await page.keyboard.press("Enter");
    await card.getByText("🔒 The API key is kept in your system keychain, not in the data file.").waitFor();
    assert.equal(await host.call("secret_get", { key: keychainKey }), key);
    assert.deepEqual(await secretRows(), [{ key: "secret:alphavantage_store", value: "keychain" }]);
    return;
  }

  // No keychain: the page asks; a no stores nothing, a yes keeps the key in the file and says so.
  let dialog = answerQuestion(page, questions, false);
  await page.keyboard.press("Enter");
  await dialog;
  assert.match(questions[0], /^Your system keychain could not keep the API key \(Couldn't access platform secure storage: .*\)\. Store it in this data file instead\?/);
  await card.getByRole("button", { name: "Save key" }).waitFor();
  assert.deepEqual(await secretRows(), []);
  assert.equal(await host.call("secret_get", { key: keychainKey }), null);

  dialog = answerQuestion(page, questions, true);
  await card.getByRole("button", { name: "Save key" }).click();
  await dialog;
  await card.getByText("No system keychain was available, so the API key is stored in your data file (not encrypted).").waitFor();
  assert.deepEqual(await secretRows(), [
    { key: "secret:alphavantage_key", value: key },
    { key: "secret:alphavantage_store", value: "file" },
  ]);
}

try {
  // The page asks the service's real address; the stand-in answers it.
  const opened = await journey.openPage((args) => {
    asked.push(args.url);
    const to = new URL(args.url).searchParams.get("symbol") === brokenSymbol ? refused : standin.origin;
    return { ...args, url: args.url.replace(serviceOrigin, to) };
  });
  const { page, problems } = opened;
  await page.locator(".sidebar nav.accounts button", { hasText: "Brokerage" }).click();
  await page.getByRole("button", { name: "Update prices" }).click();
  const dialog = page.getByRole("dialog", { name: "Update prices" });
  const card = dialog.locator(".quotes-card");

  await saveKey(page, card);
  await keyNowhere(opened);

  // A run: the real address asked, the prices stored, the unlisted symbol and the unreadable price named.
  await card.getByRole("button", { name: "Download latest quotes (5 symbols)" }).click();
  await until(() => card.locator(".quote-lines li"), [
    "Saved 3 of 5 quotes (Ctrl+Z undoes them).",
    "EXPO: no quote for this symbol (unreadable price “1e400”)",
    "ZZZZ: no quote for this symbol",
  ]);
  assert.equal(asked[0], `${quoteEndpoint}?function=GLOBAL_QUOTE&symbol=AAPL&apikey=${apiKey}`);
  assert.deepEqual(await storedQuotes(), [
    { symbol: "AAPL", date: "2024-06-28", price: 210.62 },
    { symbol: "brk.b", date: "2024-06-28", price: 406.8 },
    { symbol: "EXPO", date: "2024-06-28", price: 134.25 },
    { symbol: "MSFT", date: "2024-06-28", price: 446.95 },
  ]);
  await until(() => dialog.locator("tbody tr", { hasText: "Microsoft" }).locator("td").nth(1), "446.95");

  // A refused connection fails that symbol only, and its text names the address without the key.
  brokenSymbol = "MSFT";
  await card.getByRole("button", { name: "Download latest quotes (5 symbols)" }).click();
  await card.locator(".quote-lines li", { hasText: "ZZZZ" }).waitFor();
  const lines = await card.locator(".quote-lines li").allInnerTexts();
  assert.equal(lines[0], "Saved 2 of 5 quotes (Ctrl+Z undoes them).");
  assert.ok(lines[2].startsWith(`MSFT: network error: ${refused}`), lines[2]);
  assert.equal(refusals.filter((text) => text.startsWith("network error")).length, 1);
  await keyNowhere(opened);

  // A hundred daily closes for the selected security; none offered for a security without a symbol.
  await dialog.getByRole("button", { name: "Price history" }).click();
  await dialog.getByLabel("Security").selectOption({ label: "AAPL — Apple" });
  await dialog.getByRole("button", { name: "Download 100 days" }).click();
  await toast(page, "Saved 100 daily closes for AAPL (2024-02-12 → 2024-06-28)");
  // Until the history is read again the table lists the one close the quotes stored, of that date too.
  await eventually(() => dialog.locator(".history-wrap tbody tr").count(), 100, "the hundred closes listed");
  await until(() => dialog.locator(".history-wrap tbody tr").first().locator("td").first(), "2024-06-28");
  await dialog.getByLabel("Security").selectOption({ label: "Private Fund" });
  assert.equal(await dialog.getByRole("button", { name: "Download 100 days" }).count(), 0);
  await keyNowhere(opened);

  // Removing the key clears the keychain and the file, and the card asks for a key again.
  await dialog.getByRole("button", { name: "Enter prices" }).click();
  await card.getByRole("button", { name: "Remove key" }).click();
  await card.getByLabel("Alpha Vantage API key").waitFor();
  assert.equal(await host.call("secret_get", { key: keychainKey }), null);
  assert.deepEqual(await secretRows(), []);
  const queries = () => standin.requests().filter((line) => line === "GET /query").length;
  assert.equal(queries(), 10);
  await keyNowhere(opened);

  // A key the service refuses under "Error Message" stops the run at its first request.
  await saveKey(page, card, "GONEKEY42");
  await card.getByRole("button", { name: "Download latest quotes (5 symbols)" }).click();
  await until(() => card.locator(".quote-lines li"), ["Saved 0 of 5 quotes.", `Alpha Vantage rejected the API key: ${keyNotice}`]);
  assert.equal(queries(), 11);
  await card.getByRole("button", { name: "Remove key" }).click();
  await card.getByLabel("Alpha Vantage API key").waitFor();
  assert.deepEqual(await secretRows(), []);

  // A key typed and not saved is typed work: held, and a logout saves it as Save key does.
  await card.getByLabel("Alpha Vantage API key").fill(apiKey);
  await secretEnteredAtLogout(page, questions, mode === "missing", card.getByRole("button", { name: "Remove key" }), "a typed key");
  await keyNowhere(opened);
  assert.deepEqual(problems, []);
  console.log(`quotes journey on the host (${mode} keyring): key saved, quotes and daily closes stored, key never shown`);
} finally {
  await journey.close();
}
