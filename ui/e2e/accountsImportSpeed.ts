// Benchmark of a QIF file of many accounts, each with one entry, imported through the page's import
// view as a person does (run by hand; it asserts nothing): the time from the file chosen to the
// drawn preview and from Import pressed to the drawn result, the longest stretch of each without
// a frame, and the peak resident memory of the page's process (and of the host's). A step that
// does not end within the limit is reported as such and the count is given up.
// In chromium (browser mode), a fresh browser per count:
//   tsx e2e/accountsImportSpeed.ts chromium <built page directory> [counts, default 1000,5000,20000,100000] [limit s, default 300]
// In the program (the host road), started by tests/e2e/accounts_import_bench.sh on a fresh data file:
//   tsx --experimental-websocket e2e/accountsImportSpeed.ts program <inspector port> <program pid> <count> [limit s]

import { readdirSync, readFileSync } from "node:fs";
import { benchAccountsQif } from "../scripts/importBenchFiles";
import { launchChromium, servePage } from "./pageServer";
import { inspectPageWhenReady } from "./webInspector";

type Run = <T>(body: string, ...args: unknown[]) => Promise<T>;

// Page-side helpers, sent as text: a watch of the frames drawn, the file handed to the import view
// in parts, and the wait for the first frame that shows an element holding a text.
const pageHelpers = `
  window.__big = {
    parts: [],
    frames: null,
    watch() {
      const f = { last: performance.now(), longest: 0, on: true };
      const tick = () => {
        if (!f.on) return;
        const now = performance.now();
        f.longest = Math.max(f.longest, now - f.last);
        f.last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      this.frames = f;
    },
    stop() {
      const f = this.frames;
      f.on = false;
      return Math.max(f.longest, performance.now() - f.last);
    },
    choose(name) {
      const text = this.parts.join("");
      this.parts = [];
      const files = new DataTransfer();
      files.items.add(new File([text], name));
      const input = document.querySelector('input[aria-label="Import file"]');
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    },
    press(selector, text) {
      const found = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text));
      if (!found) throw new Error("nothing to press: " + selector + " " + text);
      found.click();
    },
    shown(selector, text, limit) {
      return new Promise((resolve, reject) => {
        const until = performance.now() + limit;
        const look = () => {
          const error = document.querySelector(".import .card.error");
          if (error) return reject(new Error(error.textContent));
          if ([...document.querySelectorAll(selector)].some((e) => e.textContent.includes(text))) return requestAnimationFrame(() => resolve(performance.now()));
          if (performance.now() > until) return reject(new Error("not shown within the limit: " + selector + " " + text));
          requestAnimationFrame(look);
        };
        look();
      });
    },
  };
`;

// The inspector's messages carry a file's text in parts: one large message closes its socket.
const part = 32 * 1024;

/** The peak resident memory (VmHWM) of the process and its descendants whose command line matches, in MB. */
function peakMb(root: number, matches: (cmdline: string) => boolean): number {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${entry}/stat`, "utf8").replace(/^.*\) /s, "").split(" ")[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)]);
    } catch {
      // Ended meanwhile.
    }
  }
  let peak = 0;
  const visit = (pid: number) => {
    try {
      if (matches(readFileSync(`/proc/${pid}/cmdline`, "utf8"))) {
        const kb = Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
        peak = Math.max(peak, kb / 1024);
      }
    } catch {
      // Ended meanwhile.
    }
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return Math.round(peak);
}

interface Step {
  ms: number;
  longestWithoutFrame: number;
}

/** Runs a step in the page: its time to the drawn frame and its longest stretch without a frame; null when it did not end within the limit. */
async function step(run: Run, start: string, selector: string, text: string, limitMs: number): Promise<Step | string> {
  const outcome = run<[number, number]>(
    `__big.watch(); const t0 = performance.now(); ${start}; const shown = await __big.shown(args[0], args[1], args[2]); return [shown - t0, __big.stop()];`,
    selector,
    text,
    limitMs,
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<string>((resolve) => (timer = setTimeout(() => resolve(`not done after ${limitMs / 1000} s`), limitMs + 5000)));
  try {
    const answer = await Promise.race([outcome, late]);
    if (typeof answer === "string") return answer;
    return { ms: Math.round(answer[0]), longestWithoutFrame: Math.round(answer[1]) };
  } catch (failure) {
    return (failure as Error).message;
  } finally {
    clearTimeout(timer);
  }
}

/** Chooses the file of `count` accounts in the import view, then imports it; prints one line of figures. */
async function measure(run: Run, count: number, limitMs: number, memory: () => Record<string, number>): Promise<void> {
  const text = benchAccountsQif(count);
  await run(pageHelpers);
  for (let at = 0; at < text.length; at += part) await run(`__big.parts.push(args[0])`, text.slice(at, at + part));
  const figures: Record<string, unknown> = { accounts: count, bytes: text.length };
  figures.preview = await step(run, `__big.choose("accounts.qif")`, ".preview-foot button", "Import", limitMs);
  figures.previewMemoryMb = memory();
  if (typeof figures.preview !== "string") {
    figures.import = await step(run, `__big.press(".preview-foot button", "Import")`, ".import h1", "Import complete", limitMs);
    figures.importMemoryMb = memory();
  }
  console.log(JSON.stringify(figures));
}

async function inChromium(dist: string, counts: number[], limitMs: number): Promise<void> {
  const { server, url } = await servePage(dist);
  try {
    for (const count of counts) {
      const browser = await launchChromium();
      try {
        const page = await browser.newPage({ viewport: { width: 1360, height: 900 } });
        await page.goto(`${url}?empty`);
        await page.locator(".toast", { hasText: "changes live in memory only" }).click();
        await page.locator(".sidebar .views button", { hasText: "Import" }).click();
        await page.locator(".import h1", { hasText: /^Import$/ }).waitFor();
        const run: Run = (body, ...args) => page.evaluate(`(async (...args) => { ${body} })(...${JSON.stringify(args)})`);
        // The browser is this script's child, and this count's the only one.
        await measure(run, count, limitMs, () => ({ renderer: peakMb(process.pid, (c) => c.includes("--type=renderer")) }));
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.close();
  }
}

async function inProgram(port: number, pid: number, count: number, limitMs: number): Promise<void> {
  const page = await inspectPageWhenReady(port);
  try {
    const run: Run = (body, ...args) => page.run(`async (...args) => { ${body} }`, ...args);
    await run(`document.querySelector(".toast")?.click()`);
    await run(`[...document.querySelectorAll(".sidebar .views button")].find((b) => b.textContent.includes("Import")).click()`);
    await run(pageHelpers);
    await run(`await __big.shown(".import h1", "Import", 60000)`);
    await measure(run, count, limitMs, () => ({
      host: peakMb(pid, (c) => !c.includes("WebKit")),
      page: peakMb(pid, (c) => c.includes("WebKitWebProcess")),
    }));
  } finally {
    page.close();
  }
}

const [road, first, second, third, fourth] = process.argv.slice(2);
if (road === "chromium" && first) {
  const counts = (second ?? "1000,5000,20000,100000").split(",").map(Number);
  await inChromium(first, counts, Number(third ?? 300) * 1000);
} else if (road === "program" && first && second && third) {
  await inProgram(Number(first), Number(second), Number(third), Number(fourth ?? 300) * 1000);
} else {
  throw new Error("usage: accountsImportSpeed.ts chromium <built page directory> [counts] [limit s] | program <inspector port> <program pid> <count> [limit s]");
}
