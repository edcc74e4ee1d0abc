// The sidebar of a file of many accounts in a plain browser (Debian's chromium), at 1360×900 and at
// the smallest window, 960×600: after importing 3,000 accounts it draws a few dozen of their
// buttons, Tab and Shift+Tab still go from each account to the next past the drawn ones, the
// focused account stays focused while the list scrolls away from it, and the mouse reaches the last
// account once the list is scrolled to it. With a FOLDER it writes screenshots there.
// Usage: tsx e2e/sidebarManyAccounts.ts <built page directory> [FOLDER]

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { benchAccountsQif } from "../scripts/importBenchFiles";
import { chooseFile, importPreview, openImport } from "./importSteps";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { eventually, toast } from "./pageSteps";

const [dist, folder] = process.argv.slice(2);
if (!dist) throw new Error("usage: sidebarManyAccounts.ts <built page directory> [FOLDER]");

const count = 3000;
const name = (i: number) => `Account ${String(i).padStart(6, "0")}`;
const accountList = (page: Page) => page.locator(".sidebar nav.accounts");
const focusedName = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute("title") ?? document.activeElement?.tagName);

async function keepsTheSidebarSmall(page: Page): Promise<void> {
  await toast(page, "changes live in memory only");
  await openImport(page);
  await chooseFile(page, "accounts.qif", benchAccountsQif(count));
  assert.match(await importPreview(page), /3,000|3000/);
  await accountList(page).locator("button", { hasText: name(0) }).waitFor();
  const drawn = await accountList(page).locator("button").count();
  assert.ok(drawn > 10 && drawn < 100, `the sidebar draws ${drawn} of ${count} accounts' buttons`);
  if (folder) await page.screenshot({ path: `${folder}/sidebar-many-${page.viewportSize()!.width}.png` });

  // Tab goes through the accounts one by one, far past the rows first drawn, and back.
  await accountList(page).locator("button", { hasText: name(0) }).focus();
  const steps = 150;
  for (let i = 0; i < steps; i++) await page.keyboard.press("Tab");
  await eventually(() => focusedName(page), name(steps));
  for (let i = 0; i < steps; i++) await page.keyboard.press("Shift+Tab");
  await eventually(() => focusedName(page), name(0));

  // Scrolling away keeps the focus on its account; the mouse reaches the last account.
  await accountList(page).evaluate((list) => (list.scrollTop = list.scrollHeight));
  const last = accountList(page).locator("button", { hasText: name(count - 1) });
  await last.waitFor();
  assert.equal(await focusedName(page), name(0));
  assert.ok((await accountList(page).locator("button").count()) < 100);
  await last.click();
  await page.locator(".register h1", { hasText: name(count - 1) }).waitFor();
  await eventually(() => last.getAttribute("class"), "active");
  if (folder) await page.screenshot({ path: `${folder}/sidebar-many-end-${page.viewportSize()!.width}.png` });
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  for (const viewport of [
    { width: 1360, height: 900 },
    { width: 960, height: 600 },
  ]) {
    const page = await journeyPage(browser, { viewport });
    const problems = watchProblems(page);
    await page.goto(`${url}?empty`);
    await keepsTheSidebarSmall(page);
    assert.deepEqual(problems, []);
    await page.close();
  }
  console.log("sidebar of many accounts: done");
} finally {
  await browser.close();
  server.close();
}
