// What the browser tests share: the built page served over HTTP on a free local port, Debian's
// chromium launched headless, and the page's faults collected as they happen.

import { readFile } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { patience, toast } from "./pageSteps";

const types: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

/** Serves the built page directory; answers the server and the page's address. */
export async function servePage(dist: string): Promise<{ server: Server; url: string }> {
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
  return { server, url: `http://127.0.0.1:${(server.address() as AddressInfo).port}/` };
}

/** Debian's chromium, headless; `args` adds switches of a run's own. */
export function launchChromium(args: readonly string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync", ...args],
  });
}

/** A new page whose every wait and action may take up to `patience`, as a step may on a loaded machine. */
export async function journeyPage(browser: Browser, options?: Parameters<Browser["newPage"]>[0]): Promise<Page> {
  const page = await browser.newPage(options);
  page.setDefaultTimeout(patience);
  return page;
}

/** The page's script errors, console errors and failed loads, collected while the test runs. */
export function watchProblems(page: Page): string[] {
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) problems.push(message.text());
  });
  // The browser asks for a favicon of its own accord; every other missing file is a fault.
  page.on("response", (response) => {
    if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) problems.push(`${response.status()} ${response.url()}`);
  });
  return problems;
}

/** A new page of the given size on the demonstration books, their first register shown and the browser-mode notice dismissed, with its record of faults. */
export async function demoBooksPage(browser: Browser, url: string, [width, height]: readonly number[]): Promise<{ page: Page; problems: string[] }> {
  const page = await journeyPage(browser, { viewport: { width, height } });
  const problems = watchProblems(page);
  await page.goto(url);
  await toast(page, "changes live in memory only");
  await page.locator(".register h1").waitFor();
  return { page, problems };
}
