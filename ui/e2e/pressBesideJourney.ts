// A press beside a dialog, by mouse in a plain browser (Debian's chromium) on the demonstration
// books, at 1360×900 and at the smallest window, 960×600. A press at the window's corner (over the
// File menu, under the dialog's backdrop) closes every dialog with nothing typed, and keeps every
// dialog with work typed as it was, with the keyboard still in the field typed in: Add account,
// Reconcile's two steps, Update prices with a price typed, rows pasted into Import CSV or an API key
// typed, a schedule, an investment transaction, a statement to match and a loan's payment. Update
// prices keeps the rows pasted and the key typed when its tabs are turned and turned back.
// With a FOLDER it writes screenshots there.
// Usage: tsx e2e/pressBesideJourney.ts <built page directory> [FOLDER]

import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";
import { demoBooksPage, launchChromium, servePage } from "./pageServer";
import { eventually } from "./pageSteps";

const [dist, folder] = process.argv.slice(2);
if (!dist) throw new Error("usage: pressBesideJourney.ts <built page directory> [FOLDER]");

const account = (page: Page, name: string) => page.locator(".sidebar nav.accounts button", { hasText: name }).click();
const view = (page: Page, label: string) => page.locator(".sidebar nav.views button", { hasText: label }).click();
const tab = (dialog: Locator, name: string) => dialog.getByRole("button", { name, exact: true }).click();
const pasted = "Symbol,Date,Price\nVTI,2024-01-02,200.5\nBND,2024-01-02,72.25";

/** A press at the window's top left corner, where the File menu lies under a dialog's backdrop. */
const pressAtCorner = (page: Page) => page.mouse.click(2, 2);

interface PressCase {
  name: string;
  /** The dialog's accessible name. */
  dialog: string | RegExp;
  /** Shows the page and opens the dialog. */
  open: (page: Page) => Promise<void>;
  /** Types the work into the dialog and answers the field that holds it. */
  type: (dialog: Locator) => Promise<Locator>;
}

/** Fills the dialog's (first) field of the label and answers it. */
const fill =
  (label: string | RegExp, text: string) =>
  async (dialog: Locator): Promise<Locator> => {
    const field = dialog.getByLabel(label, { exact: true }).first();
    await field.fill(text);
    return field;
  };

/** Shows the account and presses its button that opens the dialog. */
const opens = (name: string, button: string) => async (page: Page) => {
  await account(page, name);
  await page.getByRole("button", { name: button }).click();
};

const cases: PressCase[] = [
  { name: "Add account with a name typed", dialog: "Add account", open: (p) => p.getByRole("button", { name: "+ Add account" }).click(), type: fill("Name", "Holiday fund") },
  { name: "Reconcile with a statement balance typed", dialog: "Reconcile", open: opens("Chase Checking", "Reconcile…"), type: fill("Statement ending balance", "123.45") },
  { name: "Update prices with a price typed", dialog: "Update prices", open: opens("Fidelity", "Update prices"), type: fill(/^New price for /, "13.25") },
  {
    name: "Update prices with rows pasted, its tabs turned and back",
    dialog: "Update prices",
    open: opens("Fidelity", "Update prices"),
    type: async (d) => {
      await tab(d, "Import CSV");
      await d.getByLabel("Paste prices").fill(pasted);
      await d.getByRole("button", { name: "Import 2 prices" }).waitFor();
      await tab(d, "Enter prices");
      await tab(d, "Price history");
      await tab(d, "Import CSV");
      assert.equal(await d.getByLabel("Paste prices").inputValue(), pasted, "the rows pasted outlast a turn of the tabs");
      await d.getByRole("button", { name: "Import 2 prices" }).waitFor();
      return d.getByLabel("Paste prices");
    },
  },
  {
    name: "Update prices with an API key typed, its tabs turned and back",
    dialog: "Update prices",
    open: opens("Fidelity", "Update prices"),
    type: async (d) => {
      await d.getByLabel("Alpha Vantage API key").fill("DEMOKEY123");
      await tab(d, "Import CSV");
      await tab(d, "Enter prices");
      assert.equal(await d.getByLabel("Alpha Vantage API key").inputValue(), "DEMOKEY123", "the key typed outlasts a turn of the tabs");
      return d.getByLabel("Alpha Vantage API key");
    },
  },
  {
    name: "a schedule with a payee typed",
    dialog: "Schedule a bill or deposit",
    open: async (p) => {
      await view(p, "Bills");
      await p.getByRole("button", { name: "+ Schedule" }).click();
    },
    type: fill("Payee", "Water Co"),
  },
  { name: "an investment transaction with shares typed", dialog: "Investment transaction", open: opens("Fidelity", "+ Transaction"), type: fill("Shares", "10") },
  { name: "a statement's shares typed to match", dialog: "Match holdings", open: opens("Fidelity", "Match holdings"), type: fill(/^Statement shares /, "999") },
  {
    name: "a loan's payment with an escrow typed",
    dialog: "Schedule Home Mortgage payment",
    open: async (p) => {
      await opens("Home Mortgage", "Amortization…")(p);
      await p.getByRole("button", { name: "Schedule payment…" }).click();
    },
    type: fill("Escrow / other amount (optional)", "475"),
  },
];

async function shot(page: Page, name: string): Promise<void> {
  if (folder) await page.screenshot({ path: `${folder}/press-beside-${name.replace(/\W+/g, "-").toLowerCase()}-${page.viewportSize()!.width}.png` });
}

/**
 * A key typed after the press reaches the field typed in: the press left the keyboard there, and the
 * dialog, drawn again since, still holds the work.
 */
async function keptWithFocus(page: Page, field: Locator, what: string): Promise<void> {
  const before = await field.inputValue();
  await page.keyboard.type("7");
  await eventually(() => field.inputValue(), `${before}7`, `${what}: the field still has the keyboard after the press`);
}

async function pressBeside(page: Page, c: PressCase): Promise<void> {
  const dialog = page.getByRole("dialog", { name: c.dialog, exact: true });
  // Nothing typed: the press closes it.
  await c.open(page);
  await dialog.waitFor();
  await pressAtCorner(page);
  await dialog.waitFor({ state: "detached" });
  assert.equal(await page.getByRole("menu").count(), 0, `${c.name}: the press closed the dialog, it opened no menu`);
  // Work typed: the press keeps the dialog and the work, and the keyboard in its field.
  await c.open(page);
  const field = await c.type(dialog);
  const typed = await field.inputValue();
  // The person goes on typing at its end.
  await field.press("Control+End");
  await pressAtCorner(page);
  await keptWithFocus(page, field, c.name);
  assert.equal(await field.inputValue(), `${typed}7`, `${c.name}: kept`);
  await shot(page, c.name);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
}

/** Reconcile's second step: its statement typed on the first, a press beside it keeps it. */
async function reconcileSecondStep(page: Page): Promise<void> {
  await opens("Chase Checking", "Reconcile…")(page);
  const first = page.getByRole("dialog", { name: "Reconcile", exact: true });
  await first.getByLabel("Statement ending balance").fill("123.45");
  await first.getByRole("button", { name: "Next" }).click();
  const second = page.getByRole("dialog", { name: /^Reconcile to / });
  const box = second.locator(".rec-row input[type=checkbox]").first();
  await eventually(() => box.evaluate((e) => e === document.activeElement), true, "the first entry to tick has the keyboard");
  const ticked = await box.isChecked();
  await pressAtCorner(page);
  // Space ticks the entry that still has the keyboard, in the dialog still open.
  await page.keyboard.press("Space");
  await eventually(() => box.isChecked(), !ticked, "Reconcile's second step keeps the keyboard after the press");
  await shot(page, "reconcile second step");
  await page.keyboard.press("Space");
  await eventually(() => box.isChecked(), ticked, "the tick taken back");
  await page.getByRole("button", { name: "Finish later" }).click();
  await second.waitFor({ state: "detached" });
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  for (const size of [[1360, 900], [960, 600]]) {
    const { page, problems } = await demoBooksPage(browser, url, size);
    for (const c of cases) await pressBeside(page, c);
    await reconcileSecondStep(page);
    assert.deepEqual(problems, []);
  }
  console.log("a press beside a dialog: closes it with nothing typed, keeps it and the keyboard with work typed; Update prices keeps its tabs' work");
} finally {
  await browser.close();
  server.close();
}
