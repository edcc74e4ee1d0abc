// How long a plain browser takes from navigation to the frame on the demonstration data (the
// register's first rows painted), against the same boot on an empty file ("?empty", the welcome
// page). Each round is a fresh browser context, so nothing is cached between rounds; times come
// from the page's own clock, whose origin is the navigation. Run by hand; it asserts nothing.
// Usage: tsx e2e/demoBootSpeed.ts <built page directory> [rounds]

import type { Browser } from "playwright-core";
import { launchChromium, servePage } from "./pageServer";

const dist = process.argv[2];
if (!dist) throw new Error("usage: demoBootSpeed.ts <built page directory> [rounds]");
const rounds = Number(process.argv[3] ?? 10);

async function bootMs(browser: Browser, url: string, shown: string): Promise<number> {
  const context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  const ms = await page.waitForFunction((selector) => document.querySelector(selector) && performance.now(), shown, { polling: "raf" });
  const value = (await ms.jsonValue()) as number;
  await context.close();
  return value;
}

const summary = (times: number[]) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: Math.round(sorted[Math.floor(sorted.length / 2)]), max: Math.round(sorted[sorted.length - 1]) };
};

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const demo: number[] = [];
  const empty: number[] = [];
  for (let round = 0; round < rounds; round++) {
    demo.push(await bootMs(browser, `${url}?today=2024-06-30`, ".page.register .grid.row"));
    empty.push(await bootMs(browser, `${url}?empty`, ".page.welcome h1"));
  }
  console.log(JSON.stringify({ rounds, demo_boot_ms: summary(demo), empty_boot_ms: summary(empty) }));
} finally {
  await browser.close();
  server.close();
}
