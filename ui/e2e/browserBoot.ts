// The built page boots in a plain browser (Debian's chromium) into the application frame.
// Usage: tsx e2e/browserBoot.ts <built page directory>

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const dist = process.argv[2];
if (!dist) throw new Error("usage: browserBoot.ts <built page directory>");

const types: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

const server = createServer(async (request, response) => {
  const path = new URL(request.url ?? "/", "http://localhost").pathname;
  const file = join(dist, normalize(path === "/" ? "/index.html" : path));
  try {
    const body = await readFile(file);
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage();
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) problems.push(message.text());
  });
  // The browser asks for a favicon of its own accord; every other missing file is a fault.
  page.on("response", (response) => {
    if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) problems.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(url);

  await page.locator(".sidebar .brand").waitFor({ timeout: 15000 });
  assert.equal(await page.locator(".sidebar .brand > span").textContent(), "Bramloft");
  assert.equal(await page.locator(".sidebar .networth").textContent(), "Net worth$0.00");
  assert.equal(await page.locator(".recovery").count(), 0);

  await page.keyboard.press("Control+z");
  await page.locator(".toast").waitFor({ timeout: 5000 });
  assert.equal(await page.locator(".toast").textContent(), "Nothing to undo");
  await page.locator(".toast").click();
  assert.equal(await page.locator(".toast").count(), 0);

  assert.deepEqual(problems, []);
  console.log("browser boot: frame shown");
} finally {
  await browser.close();
  server.close();
}
