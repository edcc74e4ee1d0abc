// The built page boots in a plain browser (Debian's chromium) into the application frame.
// Usage: tsx e2e/browserBoot.ts <built page directory>

import assert from "node:assert/strict";
import { launchChromium, servePage, watchProblems } from "./pageServer";

const dist = process.argv[2];
if (!dist) throw new Error("usage: browserBoot.ts <built page directory>");

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  const problems = watchProblems(page);
  await page.clock.install();
  await page.goto(url);

  await page.locator(".sidebar .brand").waitFor({ timeout: 15000 });
  assert.equal(await page.locator(".sidebar .brand > span").textContent(), "Bramloft");
  assert.equal(await page.locator(".sidebar .networth").textContent(), "Net worth$0.00");
  assert.equal(await page.locator(".recovery").count(), 0);

  const toast = page.locator(".toast");
  await page.keyboard.press("Control+z");
  await toast.waitFor({ timeout: 5000 });
  assert.equal(await toast.textContent(), "Nothing to undo");
  // A newer, different toast stays its own full 6000 ms: the older one's timer leaves it alone.
  await page.clock.runFor(3000);
  await page.keyboard.press("Control+y");
  await page.getByText("Nothing to redo").waitFor({ timeout: 5000 });
  await page.clock.runFor(3500);
  assert.equal(await toast.textContent(), "Nothing to redo");
  await page.clock.runFor(3000);
  await toast.waitFor({ state: "detached", timeout: 5000 });

  await page.keyboard.press("Control+z");
  await toast.waitFor({ timeout: 5000 });
  await toast.click();
  assert.equal(await toast.count(), 0);

  assert.deepEqual(problems, []);
  console.log("browser boot: frame shown");
} finally {
  await browser.close();
  server.close();
}
