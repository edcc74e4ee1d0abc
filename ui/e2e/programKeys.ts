// The keyboard in the real program (WebKitGTK under Xvfb) on the prepared file, at 1360×900 and at
// 960×600: keys are typed through the X server, as a user types them (this engine reports Shift+Tab
// as an unnamed key in the Tab key's place), and the page is read through the engine's remote
// inspector. Tab and Shift+Tab go round every control of a dialog and never land on the page behind
// it, not even for a moment; the first Escape in a field's open suggestion list closes the list
// alone and keeps what was typed; the loan's payment dialog opens, closes and schedules by keys
// (asked again, it shows that bill); Escape closes the File menu; Enter adds a budget; and the focus
// stays where the work goes on: after Amortization…, after a schedule that opens Bills, after Enter
// on a budget amount, after a deleted exchange rate, after every file dialog, after a file chosen
// and imported, and in the split editor, whose lines' ✕ stay out of the Tab path. Last, a new file opens on the welcome page with
// the focus on its first choice. With a folder, screenshots are written there.
// Usage: tsx --experimental-websocket e2e/programKeys.ts <inspector port> <temporary folder> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, patience, pause } from "./pageSteps";
import { answerFileDialog, cancelFileDialog, resizeWindow, screenshot, windowId } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const port = Number(process.argv[2]);
const tmp = process.argv[3];
const shots = process.argv[4];
if (!port || !tmp) throw new Error("usage: programKeys.ts <inspector port> <temporary folder> [screenshot folder]");

// Page-side helpers: controls found by selector and leading text; the control with the focus named
// by its label (marked when it lies inside a dialog); and a record of every focus that lands outside
// a dialog while one is open, which a check only after each key would miss once it is pulled back.
const pageHelpers = `
  window.__keys = {
    find: (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text)),
    name: (e) => e.getAttribute("aria-label") ?? (e.closest("label")?.firstChild?.textContent ?? e.textContent).trim(),
    focused() {
      const e = document.activeElement;
      if (!e || e === document.body) return "(nothing)";
      return (e.closest("[role=dialog]") && !e.matches("[role=dialog]") ? "in dialog: " : "") + this.name(e);
    },
    strays: [],
  };
  document.addEventListener("focusin", (event) => {
    const dialog = document.querySelector("[role=dialog]");
    if (dialog && !dialog.contains(event.target)) __keys.strays.push(__keys.name(event.target));
  });`;

const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const press = (selector: string, text: string) => run(`__keys.find(args[0], args[1]).click()`, selector, text);
const focusOn = (selector: string, text = "") => run(`__keys.find(args[0], args[1]).focus()`, selector, text);
const isShown = (selector: string, text = "") => run<boolean>(`return __keys.find(args[0], args[1]) !== undefined`, selector, text);
const shown = (selector: string, text = "") => eventually(() => isShown(selector, text), true, `${selector} ${text} shown`);
const gone = (selector: string, text = "") => eventually(() => isShown(selector, text), false, `${selector} ${text} gone`);
const focused = () => run<string>(`return __keys.focused()`);
const focusIs = (name: string, what: string) => eventually(focused, name, what);
const view = (label: string) => press(".sidebar .views button", label);
const value = (selector: string) => run<string>(`return document.querySelector(args[0]).value`, selector);

function keys(...names: string[]): void {
  execFileSync("xdotool", ["key", "--delay", "60", ...names]);
}
function type(text: string): void {
  execFileSync("xdotool", ["type", "--delay", "60", "--", text]);
}
function toProgram(): void {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
}

/**
 * What `probe` answers once the page has loaded again (a switch of data file reloads it) and the
 * probe answers something: the engine serves the new page under a new target, so each look is a
 * fresh connection, given up when it does not answer in time (it may have caught the page that was
 * going away).
 */
async function afterReload(probe: string, what: string): Promise<string> {
  for (const until = Date.now() + patience; Date.now() < until; await pause(300)) {
    const fresh = await inspectPageWhenReady(port);
    const answer = await Promise.race([fresh.run<string>(probe).catch(() => ""), pause(3000).then(() => "")]);
    fresh.close();
    if (answer !== "") return answer;
  }
  throw new Error(`the page did not load again with ${what}`);
}

let width = 0;
async function shot(name: string): Promise<void> {
  if (shots) await screenshot(`${shots}/${name}-${width}.png`);
}

async function register(name: string): Promise<void> {
  await press(".sidebar nav.accounts button", name);
  await shown(".register h1", name);
  await shown(".register .rows .grid.row");
}

/** Opens a dialog by Enter on the control that opens it. */
async function openDialog(selector: string, text: string, first: string): Promise<void> {
  await focusOn(selector, text);
  keys("Return");
  await focusIs(`in dialog: ${first}`, `the focus in the dialog opened by ${text}`);
}

/**
 * Tab, then Shift+Tab, each pressed once more than the open dialog has controls: every press lands
 * in the dialog, and each walk comes to every one of its controls.
 */
async function walkDialog(name: string): Promise<void> {
  const controls = await run<number>(`return document.querySelector("[role=dialog]").querySelectorAll("button, input, select, textarea, a[href]").length`);
  await run(`__keys.strays.length = 0`);
  for (const key of ["Tab", "shift+Tab"]) {
    const seen = new Set<number>();
    for (let i = 0; i <= controls; i++) {
      keys(key);
      const at = await run<number>(`return [...document.querySelector("[role=dialog]").querySelectorAll("button, input, select, textarea, a[href]")].indexOf(document.activeElement)`);
      assert.ok(at >= 0, `${key} ${i + 1} of ${controls + 1} stays in "${name}" at ${width}: on ${await focused()}`);
      seen.add(at);
    }
    assert.equal(seen.size, controls, `${key} comes to every control of "${name}" at ${width}`);
  }
  assert.deepEqual(await run<string[]>(`return __keys.strays`), [], `no Tab of "${name}" lands on the page behind it at ${width}`);
}

const dialogOpen = () => run<boolean>(`return document.querySelector("[role=dialog]") !== null`);
/** Whether the field with the focus offers suggestions for what is typed: in a list of the page's, or in one the engine draws from a datalist. */
const suggestionsOffered = () =>
  run<boolean>(`return document.querySelector("[role=listbox] [role=option]") !== null || (document.activeElement.list?.options.length ?? 0) > 0`);

interface SuggestionCase {
  name: string;
  /** Opens the dialog or row, with the focus in the field before the suggestion field. */
  open: () => Promise<void>;
  before: string;
  field: string;
  /** What is typed in each. */
  typed: [string, string];
  inDialog: boolean;
  /** After the second Escape: the dialog closed as Cancel with the focus back on its opener, or the row cleared. */
  after: () => Promise<void>;
}

const suggestionCases: SuggestionCase[] = [
  {
    name: "the schedule's category",
    open: async () => {
      await view("Bills & reminders");
      await shown(".bills .bills-table");
      await openDialog(".bills button", "+ Schedule", "Payee");
    },
    before: "Payee",
    field: "Category or [Account]",
    typed: ["Power Co", "Fo"],
    inDialog: true,
    after: () => focusIs("+ Schedule", "the focus back on + Schedule"),
  },
  {
    name: "the investment's symbol",
    open: async () => {
      await press(".sidebar nav.accounts button", "Brokerage");
      await shown(".page button", "+ Transaction");
      await openDialog(".page button", "+ Transaction", "Symbol");
      keys("shift+Tab");
      await focusIs("in dialog: Date", "the focus on Date");
    },
    before: "Date",
    field: "Symbol",
    typed: ["2025-01-02", "V"],
    inDialog: true,
    after: () => focusIs("+ Transaction", "the focus back on + Transaction"),
  },
  {
    name: "the register's category",
    open: async () => {
      await register("Checking");
      await focusOn('.editing.new [aria-label="Payee"]');
    },
    before: "Payee",
    field: "Category",
    typed: ["Corner Cafe", "Fo"],
    inDialog: false,
    after: () => eventually(() => value('.editing.new [aria-label="Payee"]'), "", "the new row cleared by the second Escape"),
  },
];

/** Types into a field and the next; the suggestions for the second show, and the first Escape closes them alone. */
async function suggestionEscape(c: SuggestionCase): Promise<void> {
  await c.open();
  keys("ctrl+a");
  type(c.typed[0]);
  keys("Tab");
  await focusIs(`${c.inDialog ? "in dialog: " : ""}${c.field}`, `the focus on ${c.field}`);
  type(c.typed[1]);
  await eventually(suggestionsOffered, true, `suggestions offered in ${c.name}`);
  // Time for a list the engine draws (which the page cannot see) to show, as the page's own does at once.
  await pause(500);
  await shot(`suggestions-${c.field.replace(/\W+/g, "-").toLowerCase()}`);
  keys("Escape");
  await gone("[role=listbox]");
  await pause(300);
  if (c.inDialog) assert.ok(await dialogOpen(), `the first Escape in ${c.name} keeps the dialog open at ${width}`);
  const texts = await run<string[]>(
    `const field = document.activeElement; const box = field.closest("[role=dialog], .editor");
     return [...box.querySelectorAll("input")].filter((e) => __keys.name(e) === args[0] || e === field).map((e) => e.value);`,
    c.before,
  );
  assert.deepEqual(texts, c.typed, `the first Escape in ${c.name} keeps the dialog and what was typed at ${width}`);
  keys("Escape");
  if (c.inDialog) await eventually(dialogOpen, false, `the second Escape closes ${c.name}`);
  await c.after();
}

/** The exchange rates listed, each as its currency and date. */
const ratesShown = () =>
  run<string[]>(`return [...document.querySelectorAll(".card tbody tr")].filter((tr) => tr.querySelector("button")?.textContent === "Delete").map((tr) => tr.cells[0].textContent + " " + tr.cells[1].textContent)`);
/** The exchange rate of the row holding the focus, and the control's text. */
const focusedRate = () =>
  run<string>(`const row = document.activeElement.closest("tr"); return document.activeElement.textContent + " of " + row?.cells[0].textContent + " " + row?.cells[1].textContent`);

await run(pageHelpers);
await shown(".sidebar .brand");
toProgram();
const qif = join(tmp, "cafe.qif");
writeFileSync(qif, "!Type:Bank\nD01/02/2025\nT-4.50\nPCorner Cafe\n^\nD01/03/2025\nT-6.00\nPCorner Cafe\n^\n");

for (const [index, [w, height]] of [[1360, 900], [960, 600]].entries()) {
  width = w;
  await resizeWindow(page, width, height);
  toProgram();

  // Add account: Tab and Shift+Tab from its name go round all its controls and stay in it.
  await openDialog(".sidebar button", "+ Add account", "Name");
  await walkDialog("Add account");
  keys("Escape");
  await focusIs("+ Add account", "the focus back on + Add account");

  // The first Escape in an open suggestion list closes the list alone.
  for (const c of suggestionCases) await suggestionEscape(c);

  // Amortization… opens the loan page with the focus on its first control.
  await register("Home Mortgage");
  await focusOn(".register button", "Amortization…");
  keys("Return");
  await shown(".loan button", "Schedule payment…");
  await focusIs("Loan account", "the focus on the loan page after Amortization…");
  await shot("loan-after-amortization");

  // The loan's payment dialog: opened by Enter, Tab stays in it, Escape closes it with the focus
  // back on its button, and Enter schedules the payment; Bills then has the focus on its first control.
  await openDialog(".loan button", "Schedule payment…", "Pay from");
  await shot("loan-payment-keys");
  await walkDialog("Schedule payment");
  keys("Escape");
  await eventually(dialogOpen, false, "Escape closes the dialog");
  await focusIs("Schedule payment…", "the focus back on Schedule payment…");
  keys("Return");
  await focusIs("in dialog: Pay from", "the dialog opened again by Enter");
  keys("Return");
  await shown(".bills .bills-table");
  // Asked again, the dialog's main button shows the bill scheduled the first time instead of adding a second.
  await eventually(
    () => run<number>(`return [...document.querySelectorAll(".bills-table tbody tr td:nth-child(2)")].filter((td) => td.textContent === "Home Mortgage").length`),
    1,
    index === 0 ? "the payment scheduled by Enter" : "the bill shown by Enter",
  );
  await focusIs("+ Schedule", "the focus on Bills after Schedule");

  // Escape closes the File menu with the focus on its button; each file dialog, cancelled, leaves it there too.
  await run(`document.querySelector('[aria-label="File menu"]').focus()`);
  keys("Return");
  await shown("[role=menu]");
  keys("Escape");
  await gone("[role=menu]");
  assert.equal(await focused(), "File menu");
  for (const [entry, title] of [["New file…", "New data file"], ["Open…", "Open data file"], ["Save a copy as…", "Save a copy as"]]) {
    keys("Return");
    await shown("[role=menu]");
    await focusOn("[role=menu] button", entry);
    keys("Return");
    await cancelFileDialog(title);
    toProgram();
    await focusIs("File menu", `the focus on the File menu after "${title}" was cancelled`);
  }

  // Export CSV keeps the focus across its file dialog.
  await register("Checking");
  await focusOn(".register button", "Export CSV");
  keys("Return");
  await cancelFileDialog("Export CSV");
  toProgram();
  await focusIs("Export CSV", "the focus on Export CSV after its dialog");

  // The split editor: Tab from the last amount goes on to "+ Line", not to the line's ✕; Ctrl+Delete
  // removes the line and leaves the focus on the line above.
  await focusOn('.editing.new [aria-label="Payee"]');
  type("Split keys");
  await eventually(() => value('.editing.new [aria-label="Payee"]'), "Split keys", "the payee typed");
  await focusOn(".editing.new button[title=Split]");
  keys("Return");
  await shown(".editor .splits");
  await run(`document.querySelectorAll('.editor .splits [aria-label="Split amount"]')[1].focus()`);
  type("-5");
  keys("Tab");
  await focusIs("+ Line", "Tab from the last amount on + Line");
  await shot("split-keys");
  keys("shift+Tab", "shift+Tab", "shift+Tab");
  await focusIs("Split category", "Shift+Tab back to the last line's category");
  keys("ctrl+Delete");
  await eventually(() => run<number>(`return document.querySelectorAll(".editor .splits .split-row").length - 1`), 1, "Ctrl+Delete removes the line");
  await focusIs("Split category", "the focus on the line above");
  assert.equal(await run<number>(`return [...document.querySelectorAll('.editor .splits [aria-label="Split category"]')].indexOf(document.activeElement)`), 0);
  keys("Escape");
  await gone(".editor .splits");

  // Enter on the budget's period box adds the budget typed; Enter on a budget's amount saves it and keeps the focus there.
  await view("Budget");
  await shown(".budgets .add-budget");
  const amount = String(60 + index);
  await focusOn('[aria-label="Budget category"]');
  type("Food:Dining");
  keys("Tab");
  type(amount);
  keys("Tab");
  await focusIs("Budget period", "the focus on the budget's period box");
  keys("Return");
  await eventually(() => run<string | null>(`return document.querySelector('[aria-label="Budget for Food:Dining"]')?.value ?? null`), `${amount}.00`);
  await run(`const field = document.querySelector('[aria-label="Budget for Food:Dining"]'); field.focus(); field.select();`);
  type("75");
  keys("Return");
  await eventually(() => value('[aria-label="Budget for Food:Dining"]'), "75.00", "the amount saved by Enter");
  assert.equal(await focused(), "Budget for Food:Dining");
  await shot("budget-enter-keys");

  // A deleted exchange rate leaves the focus on the Delete of the rate now in its place.
  await view("Settings");
  await shown(".card h3", "Currencies");
  const rates = await ratesShown();
  await run(`[...document.querySelectorAll(".card tbody tr")].find((tr) => tr.cells[0].textContent + " " + tr.cells[1].textContent === args[0]).querySelector("button").focus()`, rates[0]);
  keys("Return");
  await eventually(ratesShown, rates.slice(1), "the rate deleted by Enter");
  assert.equal(await focusedRate(), `Delete of ${rates[1]}`);

  // A file chosen in the import's file dialog: its preview has the focus on its first control; once
  // imported, the result page on its first button. Undone again, for the next round.
  await view("Import");
  await run(`document.querySelector('[aria-label="Import file"]').focus()`);
  keys("space");
  await answerFileDialog("Select File", qif);
  toProgram();
  await shown(".preview-foot button", "Import");
  await eventually(() => run<boolean>(`return document.activeElement === document.querySelector(".page.import .scroll").querySelector("button, input, select, textarea")`), true, "the focus on the preview's first control");
  await shot("import-preview-focus");
  await focusOn(".preview-foot button", "Import");
  keys("Return");
  await focusIs("Import another file", "the focus on the import's result");
  keys("ctrl+z");
  await shown(".page.import h1", "Import undone");
}

// A new file: the page starts again on the welcome page, with the focus on its first choice.
await run(`document.querySelector('[aria-label="File menu"]').focus()`);
keys("Return");
await shown("[role=menu]");
await focusOn("[role=menu] button", "New file…");
keys("Return");
await answerFileDialog("New data file", join(tmp, "Fresh.sorvik"), "save");
page.close();
const welcomeFocus = await afterReload(
  `() => document.querySelector(".welcome") && document.activeElement !== document.body ? document.activeElement.textContent.trim() : ""`,
  "the welcome page and the focus on one of its controls",
);
assert.ok(welcomeFocus.startsWith("Import from Quicken"), `the focus on the welcome page's first choice, not on ${welcomeFocus}`);
await shot("welcome-focus");
console.log(
  "program keys: Tab stayed in the dialogs, Escape closed suggestion lists alone, the loan's payment was scheduled by keys, and the focus stayed where the work goes on",
);
