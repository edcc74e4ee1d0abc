// The built page boots in a plain browser (Debian's chromium) into the application frame: on the
// demonstration data, built around the address's "today" or the local date, or, with "?empty", on
// the welcome page, whose "Explore with demo data" adds the same books as one undo step.
// Usage: tsx e2e/browserBoot.ts <built page directory>

import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";

const dist = process.argv[2];
if (!dist) throw new Error("usage: browserBoot.ts <built page directory>");

// The page's local clock on the day the demonstration is asked to end on.
const demoDay = "2024-06-30";
const localNoon = new Date(`${demoDay}T12:00:00`);

/** A page whose clock reads `demoDay`, booted on the address's query, with its faults collected. */
async function bootAt(browser: Browser, url: string, query: string): Promise<{ page: Page; problems: string[] }> {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await page.clock.install({ time: localNoon });
  await page.goto(`${url}${query}`);
  await page.locator(".sidebar .brand").waitFor();
  return { page, problems };
}

const netWorth = (page: Page) => page.locator(".sidebar .networth").textContent();
const accountNames = (page: Page) => page.locator(".sidebar .accounts button > span:first-child").allTextContents();
const dueBadge = (page: Page) => page.locator(".sidebar .badge").allTextContents();

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  // On the demonstration data: the frame opens on the checking account's register.
  const { page, problems } = await bootAt(browser, url, `?today=${demoDay}`);
  assert.equal(await page.locator(".sidebar .brand > span").textContent(), "Bramloft");
  assert.equal(await page.locator(".recovery").count(), 0);
  await page.locator(".page.register").waitFor();
  const demoNetWorth = await netWorth(page);
  const demoAccounts = await accountNames(page);
  assert.equal(demoAccounts.length, 9);
  assert.ok(demoAccounts.includes("Chase Checking") && demoAccounts.includes("Wise Euro"), demoAccounts.join(", "));
  assert.notEqual(demoNetWorth, "Net worth$0.00");
  const demoDue = await dueBadge(page);
  assert.equal(demoDue.length, 1);

  // The demonstration is no undo step of its own; toasts keep their own full 6000 ms.
  const toast = page.locator(".toast");
  await page.keyboard.press("Control+z");
  await page.getByText("Nothing to undo").waitFor();
  await page.clock.runFor(3000);
  await page.keyboard.press("Control+y");
  await page.getByText("Nothing to redo").waitFor();
  await page.clock.runFor(3500);
  assert.equal(await toast.textContent(), "Nothing to redo");
  await page.clock.runFor(3000);
  await toast.waitFor({ state: "detached" });
  await page.keyboard.press("Control+z");
  await toast.waitFor();
  await toast.click();
  assert.equal(await toast.count(), 0);

  // Without "today", or with one that is no real date, the books are built around the local date.
  for (const query of ["", "?today=2024-02-30", "?today=tomorrow"]) {
    const other = await bootAt(browser, url, query);
    await other.page.locator(".page.register").waitFor();
    assert.equal(await netWorth(other.page), demoNetWorth, `net worth with "${query}"`);
    assert.deepEqual(other.problems, [], query);
    await other.page.close();
  }

  // "?empty": the welcome page; exploring the demonstration is one undo step.
  const empty = await bootAt(browser, url, "?empty");
  const welcome = empty.page.locator(".page.welcome");
  await welcome.waitFor();
  assert.equal(await welcome.locator("h1").textContent(), "Welcome to Bramloft");
  assert.equal(await netWorth(empty.page), "Net worth$0.00");
  await welcome.getByRole("button", { name: /Explore with demo data/ }).click();
  await empty.page.locator(".page.register").waitFor();
  // Every part of the frame is read again: the balances, the holdings and the due bills.
  assert.equal(await netWorth(empty.page), demoNetWorth);
  assert.deepEqual(await dueBadge(empty.page), demoDue);
  await empty.page.keyboard.press("Control+z");
  await empty.page.getByText("Undid: Demo data").waitFor();
  await welcome.waitFor();
  assert.deepEqual(await accountNames(empty.page), []);
  assert.deepEqual(await dueBadge(empty.page), []);

  assert.deepEqual([...problems, ...empty.problems], []);
  console.log("browser boot: frame on the demonstration data, welcome page when empty");
} finally {
  await browser.close();
  server.close();
}
