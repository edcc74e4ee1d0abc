// The keyboard in the real program (WebKitGTK under Xvfb) on the prepared file, at 1360×900 and at
// 960×600: keys are typed through the X server, as a user types them (this engine reports Shift+Tab
// as an unnamed key in the Tab key's place), and the page is read through the engine's remote
// inspector. Tab and Shift+Tab go round every control of a dialog and never land on the page behind
// it, not even for a moment; the first Escape in a field's open suggestion list closes the list
// alone and keeps what was typed, and every field offers no list for a text that is its only
// entry, so that Escape then cancels; the loan's payment dialog opens, closes and schedules by keys
// (asked again, it shows that bill); Escape closes the File menu; Enter adds a budget; and the focus
// stays where the work goes on: after Amortization…, on the loan's bill after a schedule or Show
// bill opens Bills, on a bill's button after Enter or Skip moves its row down the list, on a
// category's Rename after its name field closes, in Reconcile from its first step to its second,
// after Enter on a budget amount, after a deleted exchange rate, after every file dialog, after a
// file chosen and imported, and in the split editor, whose lines' ✕ stay out of the Tab path. After
// every key typed and every press, the focus must be on a control, never left on the page's body.
// Last, a new file opens on the welcome page with the focus on its first choice. With a folder,
// screenshots are written there.
// Usage: tsx --experimental-websocket e2e/programKeys.ts <inspector port> <temporary folder> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, eventuallyHolding, patience, pause } from "./pageSteps";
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

/** What was just done left the focus on a control, maybe once what it opened has drawn its own: never on the page's body. */
const onControl = (what: string) =>
  eventually(
    () => run<boolean>(`return document.activeElement !== null && document.activeElement !== document.body`),
    true,
    `the focus on a control, not on the page's body, after ${what} at ${width}`,
  );

async function press(selector: string, text: string): Promise<void> {
  await run(`__keys.find(args[0], args[1]).click()`, selector, text);
  await onControl(`a press on ${text || selector}`);
}
const focusOn = (selector: string, text = "") => run(`__keys.find(args[0], args[1]).focus()`, selector, text);
const isShown = (selector: string, text = "") => run<boolean>(`return __keys.find(args[0], args[1]) !== undefined`, selector, text);
const shown = (selector: string, text = "") => eventually(() => isShown(selector, text), true, `${selector} ${text} shown`);
const gone = (selector: string, text = "") => eventually(() => isShown(selector, text), false, `${selector} ${text} gone`);
const focused = () => run<string>(`return __keys.focused()`);
const focusIs = (name: string, what: string) => eventually(focused, name, what);
const view = (label: string) => press(".sidebar .views button", label);
const value = (selector: string) => run<string>(`return document.querySelector(args[0]).value`, selector);

async function keys(...names: string[]): Promise<void> {
  execFileSync("xdotool", ["key", "--delay", "60", ...names]);
  await onControl(names.join(" "));
}
async function type(text: string): Promise<void> {
  execFileSync("xdotool", ["type", "--delay", "60", "--", text]);
  await onControl(`typing "${text}"`);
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
  await keys("Return");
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
      await keys(key);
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
const offeredNow = `document.querySelector("[role=listbox] [role=option]") !== null || (document.activeElement.list?.options.length ?? 0) > 0`;
const suggestionsOffered = () => run<boolean>(`return ${offeredNow}`);

interface SuggestionCase {
  name: string;
  /** Opens the dialog or row, with the focus in the field before the suggestion field. */
  open: () => Promise<void>;
  before: string;
  field: string;
  /** What is typed in each. */
  typed: [string, string];
  /** The field's only entry that holds it, as typed in other letters: no suggestion. */
  whole: string;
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
    whole: "travel",
    inDialog: true,
    after: () => focusIs("+ Schedule", "the focus back on + Schedule"),
  },
  {
    name: "the investment's symbol",
    open: async () => {
      await press(".sidebar nav.accounts button", "Brokerage");
      await shown(".page button", "+ Transaction");
      await openDialog(".page button", "+ Transaction", "Symbol");
      await keys("shift+Tab");
      await focusIs("in dialog: Date", "the focus on Date");
    },
    before: "Date",
    field: "Symbol",
    typed: ["2025-01-02", "V"],
    whole: "vti",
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
    whole: "rent",
    inDialog: false,
    after: () => eventually(() => value('.editing.new [aria-label="Payee"]'), "", "the new row cleared by the second Escape"),
  },
];

/** Opens the case's dialog or row and types into the field before the suggestion field, then `text` into that. */
async function typeInField(c: SuggestionCase, text: string): Promise<void> {
  await c.open();
  await keys("ctrl+a");
  await type(c.typed[0]);
  await keys("Tab");
  await focusIs(`${c.inDialog ? "in dialog: " : ""}${c.field}`, `the focus on ${c.field}`);
  await type(text);
}

/**
 * Types into a field and the next; the suggestions for the second show, and the first Escape closes
 * them alone. Typed again as its only entry, in other letters, the field offers nothing, and the
 * first Escape is the dialog's or row's.
 */
async function suggestionEscape(c: SuggestionCase): Promise<void> {
  await typeInField(c, c.typed[1]);
  await eventually(suggestionsOffered, true, `suggestions offered in ${c.name}`);
  // Time for a list the engine draws (which the page cannot see) to show, as the page's own does at once.
  await pause(500);
  await shot(`suggestions-${c.field.replace(/\W+/g, "-").toLowerCase()}`);
  await keys("Escape");
  await gone("[role=listbox]");
  // The list gone shows the key handled; what else it changed is drawn by the second frame after.
  await run(`await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))`);
  if (c.inDialog) assert.ok(await dialogOpen(), `the first Escape in ${c.name} keeps the dialog open at ${width}`);
  const texts = await run<string[]>(
    `const field = document.activeElement; const box = field.closest("[role=dialog], .editor");
     return [...box.querySelectorAll("input")].filter((e) => __keys.name(e) === args[0] || e === field).map((e) => e.value);`,
    c.before,
  );
  assert.deepEqual(texts, c.typed, `the first Escape in ${c.name} keeps the dialog and what was typed at ${width}`);
  await keys("Escape");
  if (c.inDialog) await eventually(dialogOpen, false, `the second Escape closes ${c.name}`);
  await c.after();

  await typeInField(c, c.whole);
  // Judged once the field holds the whole text: before its last key, the field offers the entry.
  const [, offered] = await eventuallyHolding(
    () => run<[string, boolean]>(`return [document.activeElement.value, ${offeredNow}]`),
    ([text]) => text === c.whole,
    `"${c.whole}" typed in ${c.name} at ${width}`,
  );
  assert.equal(offered, false, `no suggestion for "${c.whole}", the only entry of ${c.name}, at ${width}`);
  await keys("Escape");
  if (c.inDialog) await eventually(dialogOpen, false, `Escape closes ${c.name} when it offers nothing`);
  await c.after();
}

/** The payees of the bills, in the order listed. */
const billPayees = () => run<string[]>(`return [...document.querySelectorAll(".bills-table tbody tr")].map((tr) => tr.cells[1].textContent)`);
/** The control with the focus and the payee of its bill. */
const focusedBill = () => run<string>(`return __keys.focused() + " of " + document.activeElement.closest(".bills-table tr")?.cells[1].textContent`);
/** The control with the focus and the path of its category. */
const focusedCategory = () => run<string>(`return __keys.focused() + " of " + document.activeElement.closest("tr")?.cells[0].title`);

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
  await keys("Escape");
  await focusIs("+ Add account", "the focus back on + Add account");

  // The first Escape in an open suggestion list closes the list alone; a field offers no list for its only entry.
  for (const c of suggestionCases) await suggestionEscape(c);

  // Amortization… opens the loan page with the focus on its first control.
  await register("Home Mortgage");
  await focusOn(".register button", "Amortization…");
  await keys("Return");
  await shown(".loan button", "Schedule payment…");
  await focusIs("Loan account", "the focus on the loan page after Amortization…");
  await shot("loan-after-amortization");

  // The loan's payment dialog: opened by Enter, Tab stays in it, Escape closes it with the focus
  // back on its button, and Enter schedules the payment; Bills then has the focus on the loan's bill.
  await openDialog(".loan button", "Schedule payment…", "Pay from");
  await shot("loan-payment-keys");
  await walkDialog("Schedule payment");
  await keys("Escape");
  await eventually(dialogOpen, false, "Escape closes the dialog");
  await focusIs("Schedule payment…", "the focus back on Schedule payment…");
  await keys("Return");
  await focusIs("in dialog: Pay from", "the dialog opened again by Enter");
  await keys("Return");
  await shown(".bills .bills-table");
  // Asked again, the dialog's main button shows the bill scheduled the first time instead of adding a second.
  await eventually(
    () => run<number>(`return [...document.querySelectorAll(".bills-table tbody tr td:nth-child(2)")].filter((td) => td.textContent === "Home Mortgage").length`),
    1,
    index === 0 ? "the payment scheduled by Enter" : "the bill shown by Enter",
  );
  await eventually(focusedBill, "Enter of Home Mortgage", `the focus on the loan's bill after ${index === 0 ? "Schedule" : "Show bill"}`);
  await shot("bills-loan-bill-focus");

  // Enter and Skip move the first bill down the list: the focus goes with the button pressed, and
  // comes back up with it when Ctrl+Z undoes what it did.
  const first = (await billPayees())[0];
  for (const button of ["Enter", "Skip"]) {
    await run(`[...document.querySelector(".bills-table tbody tr").querySelectorAll("button")].find((b) => b.textContent.trim() === args[0]).focus()`, button);
    await keys("Return");
    await eventually(async () => (await billPayees())[0] !== first, true, `${button} moves ${first} down the list`);
    await eventually(focusedBill, `${button} of ${first}`, `the focus on ${button} of ${first} once its row moved down, at ${width}`);
    await keys("ctrl+z");
    await eventually(async () => (await billPayees())[0], first, `Ctrl+Z brings ${first} back up`);
    await eventually(focusedBill, `${button} of ${first}`, `the focus on ${button} of ${first} once its row came back up, at ${width}`);
  }

  // Escape closes the File menu with the focus on its button; each file dialog, cancelled, leaves it there too.
  await run(`document.querySelector('[aria-label="File menu"]').focus()`);
  await keys("Return");
  await shown("[role=menu]");
  await keys("Escape");
  await gone("[role=menu]");
  assert.equal(await focused(), "File menu");
  for (const [entry, title] of [["New file…", "New data file"], ["Open…", "Open data file"], ["Save a copy as…", "Save a copy as"]]) {
    await keys("Return");
    await shown("[role=menu]");
    await focusOn("[role=menu] button", entry);
    await keys("Return");
    await cancelFileDialog(title);
    toProgram();
    await focusIs("File menu", `the focus on the File menu after "${title}" was cancelled`);
  }

  // Export CSV keeps the focus across its file dialog.
  await register("Checking");
  await focusOn(".register button", "Export CSV");
  await keys("Return");
  await cancelFileDialog("Export CSV");
  toProgram();
  await focusIs("Export CSV", "the focus on Export CSV after its dialog");

  // The split editor: Tab from the last amount goes on to "+ Line", not to the line's ✕; Ctrl+Delete
  // removes the line and leaves the focus on the line above.
  await focusOn('.editing.new [aria-label="Payee"]');
  await type("Split keys");
  await eventually(() => value('.editing.new [aria-label="Payee"]'), "Split keys", "the payee typed");
  await focusOn(".editing.new button[title=Split]");
  await keys("Return");
  await shown(".editor .splits");
  await run(`document.querySelectorAll('.editor .splits [aria-label="Split amount"]')[1].focus()`);
  await type("-5");
  await keys("Tab");
  await focusIs("+ Line", "Tab from the last amount on + Line");
  await shot("split-keys");
  await keys("shift+Tab", "shift+Tab", "shift+Tab");
  await focusIs("Split category", "Shift+Tab back to the last line's category");
  await keys("ctrl+Delete");
  await eventually(() => run<number>(`return document.querySelectorAll(".editor .splits .split-row").length - 1`), 1, "Ctrl+Delete removes the line");
  await focusIs("Split category", "the focus on the line above");
  assert.equal(await run<number>(`return [...document.querySelectorAll('.editor .splits [aria-label="Split category"]')].indexOf(document.activeElement)`), 0);
  await keys("Escape");
  await gone(".editor .splits");

  // Reconcile's Next goes from its first step to its second inside the dialog, never through the
  // page behind it; the second starts on the first transaction to tick, and Escape hands the
  // focus to the register's list.
  await openDialog(".register button", "Reconcile…", "Statement ending balance");
  await run(`__keys.strays.length = 0`);
  await type("1000");
  await keys("Return");
  await shown("[role=dialog] .rec-list");
  await eventually(
    () => run<boolean>(`const list = document.querySelector("[role=dialog] .rec-list"); return document.activeElement === (list.querySelector("input") ?? list)`),
    true,
    "the focus on the first transaction to tick",
  );
  assert.deepEqual(await run<string[]>(`return __keys.strays`), [], `the focus stays in Reconcile from its first step to its second at ${width}`);
  await shot("reconcile-second-step-keys");
  await keys("Escape");
  await eventually(dialogOpen, false, "Escape closes Reconcile");
  await eventually(() => run<boolean>(`return document.activeElement.closest(".register .rows") !== null`), true, "the focus on the register's list after Reconcile");

  // Enter on the budget's period box adds the budget typed; Enter on a budget's amount saves it and keeps the focus there.
  await view("Budget");
  await shown(".budgets .add-budget");
  const amount = String(60 + index);
  await focusOn('[aria-label="Budget category"]');
  await type("Food:Dining");
  await keys("Tab");
  await type(amount);
  await keys("Tab");
  await focusIs("Budget period", "the focus on the budget's period box");
  await keys("Return");
  await eventually(() => run<string | null>(`return document.querySelector('[aria-label="Budget for Food:Dining"]')?.value ?? null`), `${amount}.00`);
  await run(`const field = document.querySelector('[aria-label="Budget for Food:Dining"]'); field.focus(); field.select();`);
  await type("75");
  await keys("Return");
  await eventually(() => value('[aria-label="Budget for Food:Dining"]'), "75.00", "the amount saved by Enter");
  assert.equal(await focused(), "Budget for Food:Dining");
  await shot("budget-enter-keys");

  // Rename opens a category's name field; Escape, and Enter on a new name, close it with the focus on
  // the row's Rename, also when the new name moves the row; Ctrl+Z brings the old name back up.
  await view("Categories");
  await shown(".page h1", "Categories");
  await run(`[...document.querySelectorAll("tbody tr")].find((tr) => tr.cells[0].title === "Travel").querySelector("button").focus()`);
  await keys("Return");
  await focusIs("Category name", "the name field opened by Rename");
  await keys("Escape");
  await eventually(focusedCategory, "Rename of Travel", `the focus on Rename after Escape in the name field at ${width}`);
  await keys("Return");
  await focusIs("Category name", "the name field opened again by Rename");
  await keys("ctrl+a");
  await type("Airfare");
  await keys("Return");
  await eventually(focusedCategory, "Rename of Airfare", `the focus on Rename after Enter in the name field at ${width}`);
  await shot("category-rename-keys");
  await keys("ctrl+z");
  await eventually(focusedCategory, "Rename of Travel", `the focus on Rename once Ctrl+Z brought the old name back at ${width}`);

  // A deleted exchange rate leaves the focus on the Delete of the rate now in its place.
  await view("Settings");
  await shown(".card h3", "Currencies");
  // The card shows before its rates are read: wait for the one to delete and the one to take its place.
  await eventually(async () => (await ratesShown()).length > 1, true, "the exchange rates listed");
  const rates = await ratesShown();
  await run(`[...document.querySelectorAll(".card tbody tr")].find((tr) => tr.cells[0].textContent + " " + tr.cells[1].textContent === args[0]).querySelector("button").focus()`, rates[0]);
  await keys("Return");
  await eventually(ratesShown, rates.slice(1), "the rate deleted by Enter");
  assert.equal(await focusedRate(), `Delete of ${rates[1]}`);

  // A file chosen in the import's file dialog: its preview has the focus on its first control; once
  // imported, the result page on its first button. Undone again, for the next round.
  await view("Import");
  await run(`document.querySelector('[aria-label="Import file"]').focus()`);
  await keys("space");
  await answerFileDialog("Select File", qif);
  toProgram();
  await shown(".preview-foot button", "Import");
  await eventually(() => run<boolean>(`return document.activeElement === document.querySelector(".page.import .scroll").querySelector("button, input, select, textarea")`), true, "the focus on the preview's first control");
  await shot("import-preview-focus");
  await focusOn(".preview-foot button", "Import");
  await keys("Return");
  await focusIs("Import another file", "the focus on the import's result");
  await keys("ctrl+z");
  await shown(".page.import h1", "Import undone");
}

// A new file: the page starts again on the welcome page, with the focus on its first choice.
await run(`document.querySelector('[aria-label="File menu"]').focus()`);
await keys("Return");
await shown("[role=menu]");
await focusOn("[role=menu] button", "New file…");
await keys("Return");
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
