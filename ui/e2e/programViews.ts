// The planning pages in the real program (WebKitGTK under Xvfb), driven through the engine's remote
// inspector on a prepared file: each page, tab and dialog opens from the sidebar or its button
// without a display error, and how long each took from the press to the first frame that shows it
// is printed, with the frame times of scrolling a long loan schedule. The reports page is printed
// to PDF through the engine's own print dialog (GTK's, answered by keys), which writes the file
// into the program's working folder. With a screenshot folder, screenshots of every page, tab and
// dialog are written there at the window sizes given.
// Usage: tsx --experimental-websocket e2e/programViews.ts <inspector port> <program's working folder> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, rmSync } from "node:fs";
import { join } from "node:path";
import { patience, pause } from "./pageSteps";
import { resizeWindow, screenshot, windowId } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const port = Number(process.argv[2]);
const workFolder = process.argv[3];
const shots = process.argv[4];
if (!port || !workFolder) throw new Error("usage: programViews.ts <inspector port> <program's working folder> [screenshot folder]");
const sizes: [number, number][] = shots ? [[1360, 900], [960, 600]] : [[1360, 900]];

// Page-side helpers, sent as text: a press on a control found by its text, and the wait for the
// first frame that shows an element.
const pageHelpers = `
  window.__views = {
    press(selector, text) {
      const found = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text));
      if (!found) throw new Error("nothing to press: " + selector + " " + text);
      found.click();
    },
    shown(selector) {
      return new Promise((resolve, reject) => {
        const until = performance.now() + ${patience};
        const look = () => {
          if (document.querySelector(selector)) return requestAnimationFrame(() => resolve());
          if (performance.now() > until) return reject(new Error("not shown: " + selector));
          requestAnimationFrame(look);
        };
        look();
      });
    },
  };
`;

interface PageStep {
  name: string;
  /** Page script that starts the step (with __views in scope). */
  act: string;
  /** What shows once the step is done. */
  ready: string;
  /** Timed as a page opening from a register: this account's, else the first. */
  timed?: boolean;
  from?: string;
  /** Ends the step (closing a dialog). */
  after?: string;
}

/** The print dialog: answered from here, once, at the first window size. */
type Step = PageStep | { name: string; print: true };

const press = (selector: string, text: string) => `__views.press(${JSON.stringify(selector)}, ${JSON.stringify(text)})`;
const view = (label: string) => press(".sidebar .views button", label);
const closeDialog = press(".modal button", "✕");
const amortization = press(".register button", "Amortization…");
const reportTab = (label: string) => press(".reports .report-tabs button", label);
const choosePeriod = (preset: string) =>
  `const s = document.querySelector(".reports select"); s.value = ${JSON.stringify(preset)}; s.dispatchEvent(new Event("change", { bubbles: true }))`;
const register = (account: string) => `${press(".sidebar nav.accounts button", account)}; return __views.shown(".register .rows");`;

const steps: Step[] = [
  { name: "bills", act: view("Bills & reminders"), ready: ".bills .bills-table", timed: true },
  { name: "schedule-dialog", act: press(".bills button", "+ Schedule"), ready: ".modal", after: closeDialog },
  { name: "forecast", act: view("Cash-flow forecast"), ready: ".forecast .callouts", timed: true },
  { name: "budget", act: view("Budget"), ready: ".budgets .budget-table", timed: true },
  { name: "budget-year", act: press(".budgets .seg button", "Year"), ready: ".budgets .budget-history" },
  { name: "reports", act: view("Reports"), ready: ".reports .spending-report", timed: true },
  { name: "reports-income", act: reportTab("Income vs expense"), ready: ".reports .ie-chart" },
  { name: "reports-income-24-months", act: choosePeriod("Last 24 months"), ready: ".reports tbody tr:nth-child(20)" },
  { name: "reports-networth", act: reportTab("Net worth"), ready: ".reports .nw-chart" },
  { name: "reports-tax", act: reportTab("Capital gains (tax)"), ready: ".reports .tax-report" },
  { name: "reports-spending", act: reportTab("Spending by category"), ready: ".reports .spending-report" },
  { name: "print-dialog", print: true },
  { name: "loan-calculator", act: view("Loan calculator"), ready: ".loan .loan-terms", timed: true },
  { name: "loan-mortgage", act: amortization, ready: ".loan .callouts .card.warn", timed: true, from: "Home Mortgage" },
  { name: "loan-payment-dialog", act: press(".loan button", "Schedule payment…"), ready: ".modal", after: closeDialog },
  { name: "loan-paid-off", act: amortization, ready: ".loan .loan-terms", timed: true, from: "Van Loan" },
  { name: "loan-bill-dialog", act: press(".loan button", "Schedule payment…"), ready: ".modal .loan-bill", after: closeDialog },
  { name: "loan-weekly", act: amortization, ready: ".loan .schedule-rows .pay-grid.row", timed: true, from: "Car/Boat loan" },
  { name: "loan-by-year", act: press(".loan .seg button", "By year"), ready: ".loan .schedule-rows td" },
];

/** Waits for the value to be given, up to `patience`. */
async function waitFor<T>(what: string, look: () => T | undefined): Promise<T> {
  for (const until = Date.now() + patience; Date.now() < until; await pause(100)) {
    const found = look();
    if (found !== undefined) return found;
  }
  throw new Error(`no ${what}`);
}

/**
 * Presses "Print / PDF", whose tooltip names the printer that saves a PDF, picks that printer,
 * "Print to File" (the first), in GTK's print dialog and prints; the PDF must hold the report
 * without the sidebar or the tools. Answers the number of pages.
 */
async function printToPdf(shot?: string): Promise<number> {
  const pdf = join(workFolder, "output.pdf");
  rmSync(pdf, { force: true });
  const title = await page.run<string>(`() => [...document.querySelectorAll(".reports button")].find((b) => b.textContent.trim() === "Print / PDF").title`);
  assert.equal(title, "Print, or choose “Print to File” in the print dialog to save a PDF");
  // Printing holds the page's script, and the inspector with it, until the dialog closes: the
  // press runs after this call, whose answer may only come once the dialog has been answered.
  const pressed = page.run(`() => { setTimeout(() => ${press(".reports button", "Print / PDF")}, 0); }`);
  const openDialog = () => {
    try {
      return windowId("^Print$");
    } catch {
      return undefined;
    }
  };
  const dialog = await waitFor("print dialog", openDialog);
  await pause(300);
  if (shot) execFileSync("import", ["-window", "root", shot]);
  // Without a window manager the keys go to the dialog itself; a dialog still filling its printer
  // list misses them, so they are sent again until it closes.
  const xdotool = (...args: string[]) => execFileSync("xdotool", args, { timeout: patience });
  for (const until = Date.now() + patience; openDialog() !== undefined; ) {
    assert.ok(Date.now() < until, "the print dialog did not print");
    xdotool("windowfocus", dialog);
    xdotool("key", "--window", dialog, "Down");
    await pause(300);
    xdotool("key", "--window", dialog, "Return");
    await pause(1000);
  }
  await pressed;
  const text = await waitFor("printed PDF", () => {
    if (!existsSync(pdf)) return undefined;
    try {
      return execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    } catch {
      return undefined;
    }
  });
  for (const seen of ["Reports", "Top categories", "Total spending"]) assert.ok(text.includes(seen), `the printed PDF lacks ${seen}`);
  for (const unseen of ["Bills & reminders", "Export CSV", "Print / PDF"]) assert.ok(!text.includes(unseen), `the printed PDF shows ${unseen}`);
  return Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]);
}

const page = await inspectPageWhenReady(port);
await page.run(`async () => { ${pageHelpers} }`);
await page.run(`() => __views.shown(".sidebar .brand")`);
let failures = 0;

for (const [width, height] of sizes) {
  if (shots) {
    await resizeWindow(page, width, height);
  }
  for (const step of steps) {
    if ("print" in step) {
      if (width === sizes[0][0]) console.log(`PRINT ${await printToPdf(shots && `${shots}/${step.name}.png`)} page(s) to PDF through the print dialog`);
      continue;
    }
    if (step.timed) await page.run(`() => { ${register(step.from ?? "Checking")} }`);
    const ms = await page.run<number>(`async () => { const t0 = performance.now(); ${step.act}; await __views.shown(${JSON.stringify(step.ready)}); return performance.now() - t0; }`);
    const broken = await page.run<boolean>(`() => document.body.innerText.includes("Something went wrong in the UI")`);
    if (broken) failures++;
    console.log(`VIEW ${step.name} ${width}x${height} ${broken ? "FAILED" : "shown"} ${ms.toFixed(0)} ms`);
    if (shots) {
      await screenshot(`${shots}/${step.name}-${width}.png`);
    }
    if (step.after) await page.run(`() => { ${step.after}; }`);
  }
}

// Scrolling the weekly loan's every-payment table, 260 px a frame over 120 frames, against the same
// number of frames with nothing to do: the frame times of this display are the yardstick.
await page.run(`() => { ${press(".loan .seg button", "Every payment")}; return __views.shown(".loan .schedule-rows .pay-grid.row"); }`);
const frameTimes = (scrollBy: number) =>
  page.run<number[]>(
    `(by) => new Promise((resolve) => {
      const box = document.querySelector(".loan .schedule-rows");
      const times = [];
      let last = performance.now();
      const step = (now) => {
        times.push(now - last);
        last = now;
        box.scrollTop += by;
        if (times.length < 120) requestAnimationFrame(step); else resolve(times.slice(1));
      };
      requestAnimationFrame(step);
    })`,
    scrollBy,
  );
const figures = (times: number[]) => {
  const sorted = [...times].sort((a, b) => a - b);
  return `median ${sorted[sorted.length >> 1].toFixed(1)} ms, slowest ${sorted[sorted.length - 1].toFixed(1)} ms`;
};
const idle = await frameTimes(0);
const scrolled = await frameTimes(260);
const wheel = await frameTimes(52);
console.log(`SCROLL wheel-speed frames: ${figures(wheel)}`);
const slow = Math.max(...idle) * 1.5;
console.log(`SCROLL idle frames: ${figures(idle)}; scrolling frames: ${figures(scrolled)}, ${scrolled.filter((t) => t > slow).length} slower than 1.5 x the slowest idle frame`);
page.close();
assert.equal(failures, 0, "a page showed a display error");
