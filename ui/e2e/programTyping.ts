// Numbers and dates typed key by key in the real program (WebKitGTK under Xvfb), on the prepared
// file, at 1360×900 and at 960×600, the keys sent through the X server as a keyboard sends them and
// the page read through the engine's remote inspector. The report period's From and To keep what
// is typed until Enter or Tab ends it, and then hold the period typed; the investment dialog of an
// account at average cost reads 1,5 shares at 12,50 less 4,95 as 13.80 and offers no lots; a loan's
// rate of 6,5 gives the payment of 6.5; the register refuses 0,50,5 in words, fills a transfer's
// payee with its own side (across currencies too) so that Enter moves the money again, selects the
// date after each save so that a date typed replaces it, and keeps a payment of 0,125 as 0.13. With a
// folder, the screenshots are written there.
// Usage: tsx --experimental-websocket e2e/programTyping.ts <inspector port> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { eventually } from "./pageSteps";
import { resizeWindow, screenshot, windowId } from "./programWindow";
import { inspectPageWhenReady, shown } from "./webInspector";

const port = Number(process.argv[2]);
const shots = process.argv[3];
if (!port) throw new Error("usage: programTyping.ts <inspector port> [screenshot folder]");

const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const find = `(selector, text = "") => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text))`;
const press = (selector: string, text: string) => run(`(${find})(args[0], args[1]).click()`, selector, text);
const text = (selector: string) => run<string>(`return document.querySelector(args[0])?.textContent.trim() ?? ""`, selector);
const value = (selector: string) => run<string>(`return document.querySelector(args[0]).value`, selector);
/** Page script finding an input by selector, or by the text its label starts with in the open dialog. */
const bySelector = (selector: string) => `document.querySelector(${JSON.stringify(selector)})`;
const byLabel = (label: string) =>
  `[...document.querySelectorAll("[role=dialog] label")].find((l) => l.firstChild?.textContent.trim() === ${JSON.stringify(label)}).querySelector("input")`;
/** How many elements the selector finds, only those whose text is `label` when one is given. */
const count = (selector: string, label?: string) =>
  run<number>(`return [...document.querySelectorAll(args[0])].filter((e) => args[1] == null || e.textContent.trim() === args[1]).length`, selector, label);

/** The number of the newest notice the page has shown. */
const lastNotice = () => run<number>(`return (globalThis.bramloftNotices ?? []).at(-1)?.seq ?? 0`);
/** The texts of the notices shown after the one of that number. */
const noticesAfter = (seq: number) => run<string[]>(`return (globalThis.bramloftNotices ?? []).filter((n) => n.seq > args[0]).map((n) => n.text)`, seq);

/** Types into the input `locate` finds, its text selected first, a key every 150 ms as a person types; waits until it holds what was typed. */
async function typeInto(locate: string, typed: string): Promise<void> {
  await run(`const field = ${locate}; field.focus(); field.select();`);
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
  execFileSync("xdotool", ["type", "--delay", "150", "--", typed]);
  // The keys reach the engine when it gets to them: a field that reads mid-word never comes to hold the text.
  await eventually(() => run<string>(`return ${locate}.value`), typed, `${locate} holds what was typed`);
}

const key = (name: string) => execFileSync("xdotool", ["key", name]);
const shot = async (name: string, width: number) => shots && (await screenshot(`${shots}/${name}-${width}.png`));

/** The selector of the register's new-row input of that label. */
const newRowSelector = (label: string) => `.register .editing.new input[aria-label=${label}]`;
const newRowInput = (label: string) => bySelector(newRowSelector(label));
/** The cells of the register's rows of that payee and date, oldest first. */
const rowCells = (payee: string, date: string) =>
  run<string[][]>(
    `return [...document.querySelectorAll(".register .rows > .grid.row")].map((r) => [...r.querySelectorAll(":scope > span")].map((c) => c.textContent.trim())).filter((c) => c[0] === args[1] && c[2] === args[0]).map((c) => c.slice(0, 8))`,
    payee,
    date,
  );
/** An account's balance in the sidebar, in dollars. */
const balance = async (account: string) =>
  Number((await run<string>(`return [...document.querySelectorAll(".sidebar nav.accounts button")].find((b) => b.title === args[0]).querySelector(".num").textContent`, account)).replace(/[$,]/g, ""));

/** Waits until the new row's date has the focus, selected whole, then types a date into it key by key as a person does. */
async function typeIntoSelectedDate(typed: string): Promise<void> {
  const selectedWhole = () =>
    run<boolean>(`const field = document.activeElement; return field?.getAttribute("aria-label") === "Date" && field.selectionStart === 0 && field.selectionEnd === field.value.length`);
  await eventually(selectedWhole, true, "the date is selected whole after a save");
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
  execFileSync("xdotool", ["type", "--delay", "150", "--", typed]);
  await eventually(() => value(newRowSelector("Date")), typed, "the date typed replaces the saved one");
}

/** Today's local date: the yen rate of the prepared file holds from a few months back. */
const today = new Date(Date.now() - new Date().getTimezoneOffset() * 60_000).toISOString().slice(0, 10);

const from = ".reports input[aria-label=From]";
const to = ".reports input[aria-label=To]";
const dialog = "[role=dialog]";

await shown(page, ".sidebar .brand");
// Each size types other dates, so that a period is never already the one typed.
for (const [round, [width, height, start, end]] of ([[1360, 900, "2025-01-15", "2025-12-31"], [960, 600, "2025-02-10", "2025-11-30"]] as const).entries()) {
  await resizeWindow(page, width, height);

  // The capital gains over a period typed key by key: Enter ends From, Tab ends To.
  await press(".sidebar .views button", "Reports");
  await shown(page, ".reports .report-tabs");
  await press(".reports .report-tabs button", "Capital gains (tax)");
  await typeInto(bySelector(from), start);
  key("Return");
  await shown(page, ".reports .page-head .sub", `${start} →`);
  await typeInto(bySelector(to), end);
  key("Tab");
  await shown(page, ".reports .page-head .sub", `${start} → ${end}`);
  await shown(page, ".reports .tax-report");
  assert.deepEqual([await value(from), await value(to), await count(".reports .card.error")], [start, end, 0]);
  await shot("typed-period", width);

  // A sale typed with decimal commas in the brokerage at average cost: no lots to choose.
  await press(".sidebar nav.accounts button", "Brokerage");
  await shown(page, ".portfolio h1", "Brokerage");
  await run(`const s = document.querySelector("select[aria-label='Cost basis method']"); s.value = "average"; s.dispatchEvent(new Event("change", { bubbles: true }));`);
  await eventually(() => value("select[aria-label='Cost basis method']"), "average");
  await press(".portfolio button", "+ Transaction");
  await shown(page, dialog);
  await run(`const s = document.querySelector("${dialog} select"); s.value = "sell"; s.dispatchEvent(new Event("change", { bubbles: true }));`);
  for (const [label, typed] of [["Symbol", "VTI"], ["Date", start], ["Shares", "1,5"], ["Price", "12,50"], ["Commission", "4,95"]]) await typeInto(byLabel(label), typed);
  await shown(page, `${dialog} .auto`, "(auto: 13.80)");
  await shown(page, `${dialog} p`, "Cost basis: average cost");
  assert.equal(await count(`${dialog} button`, "Specific lots"), 0);
  await shot("typed-sale", width);
  await press(`${dialog} button`, "Cancel");

  // A loan's rate typed with a decimal comma gives the payment of the rate typed with a point.
  await press(".sidebar nav.accounts button", "Home Mortgage");
  await shown(page, ".register .rows .grid.row");
  await press(".register button", "Amortization…");
  await shown(page, ".loan .callouts .card");
  await typeInto(bySelector(".loan input[aria-label='Interest rate']"), "6.5");
  const payment = await text(".loan .callouts .card .num");
  await typeInto(bySelector(".loan input[aria-label='Interest rate']"), "6,5");
  await eventually(() => text(".loan .callouts .card .num"), payment);
  await shot("typed-rate", width);

  // The register refuses a deposit whose commas are neither thousands nor decimals.
  await press(".sidebar nav.accounts button", "Checking");
  await shown(page, ".register .editing.new");
  await typeInto(bySelector(".register .editing.new input[aria-label=Deposit]"), "0,50,5");
  // The first size's refusal is still the newest notice at the second: only one shown after the Enter counts.
  const noticed = await lastNotice();
  key("Return");
  await eventually(() => noticesAfter(noticed), ["“0,50,5” is not an amount"]);
  key("Escape");

  // A transfer typed, then its payee again: the row fills with this register's own side, and Enter
  // moves the money to Savings a second time. After each Enter the date is selected whole, so the
  // next date typed key by key replaces it.
  const savingsBefore = await balance("Savings");
  for (const [label, typed] of [["Date", start], ["Category", "[Savings]"], ["Payment", "200"], ["Payee", "Move"]]) await typeInto(newRowInput(label), typed);
  key("Return");
  const again = `${start.slice(0, 8)}28`;
  await typeIntoSelectedDate(again);
  await typeInto(newRowInput("Payee"), "Move");
  key("Tab");
  await eventually(() => Promise.all([value(newRowSelector("Category")), value(newRowSelector("Payment")), value(newRowSelector("Deposit"))]), ["[Savings]", "200.00", ""]);
  await shot("typed-transfer-autofill", width);
  key("Return");
  await eventually(() => rowCells("Move", again), [[again, "", "Move", "[Savings]", "", "200.00", "", "·"]]);
  await eventually(() => balance("Savings"), savingsBefore + 400);
  await press(".sidebar nav.accounts button", "Savings");
  await shown(page, ".register h1", "Savings");
  await typeInto(newRowInput("Payee"), "Move");
  key("Tab");
  await eventually(() => Promise.all([value(newRowSelector("Category")), value(newRowSelector("Payment")), value(newRowSelector("Deposit"))]), ["[Checking]", "", "200.00"]);
  key("Escape");

  // Between currencies the payee fills the dollars this register sent, not the yen that arrived.
  await press(".sidebar nav.accounts button", "Checking");
  await shown(page, ".register h1", "Checking");
  for (const [label, typed] of [["Date", today], ["Category", "[Tokyo]"], ["Payment", "10"], ["Payee", "Yen top-up"]]) await typeInto(newRowInput(label), typed);
  key("Return");
  await typeIntoSelectedDate(today);
  await typeInto(newRowInput("Payee"), "Yen top-up");
  key("Tab");
  await eventually(() => Promise.all([value(newRowSelector("Category")), value(newRowSelector("Payment"))]), ["[Tokyo]", "10.00"]);
  key("Escape");

  // A payment of 0,125 is an eighth of a dollar, kept to the cent, not 125 dollars.
  for (const [label, typed] of [["Date", today], ["Payment", "0,125"], ["Payee", "Coins"]]) await typeInto(newRowInput(label), typed);
  key("Return");
  // The first size's payment of today is already listed at the second: wait for this one's row too.
  await eventually(async () => (await rowCells("Coins", today)).map((cells) => cells.slice(3, 7)), Array(round + 1).fill(["", "", "0.13", ""]));
  await shot("typed-eighth", width);
}
page.close();
console.log(
  "typed numbers and dates: the report period, a sale with decimal commas at average cost, a loan's rate, a refused deposit, a transfer's payee filled with its own side, the date selected after a save, a payment of 0,125, at both window sizes",
);
