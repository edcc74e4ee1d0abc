// The keyboard in a plain browser (Debian's chromium) on the demonstration books, at 1360×900 and at
// the smallest window, 960×600. Every dialog of the page, opened by Enter on what opens it, has the
// focus inside it at once, keeps Tab and Shift+Tab inside it (also Shift+Tab as WebKitGTK reports
// it, an unnamed key in the Tab key's place), closes on Escape as its Cancel does, and gives the
// focus back. The first Escape in a field's open suggestion list closes the list alone and keeps
// what was typed. Enter alone shows the loan's payment bill, and Bills then has the focus on that
// bill; Enter adds an exchange rate from its field and a budget from any field of the add
// row; Ctrl+Z right after a category's deletion undoes it; Escape closes the File menu.
// With a FOLDER it writes screenshots there.
// Usage: tsx e2e/keyboardJourney.ts <built page directory> [FOLDER]

import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";
import { demoBooksPage, launchChromium, servePage } from "./pageServer";
import { eventually } from "./pageSteps";

const [dist, folder] = process.argv.slice(2);
if (!dist) throw new Error("usage: keyboardJourney.ts <built page directory> [FOLDER]");

const view = (page: Page, label: string) => page.locator(".sidebar nav.views button", { hasText: label }).click();
const account = (page: Page, name: string) => page.locator(".sidebar nav.accounts button", { hasText: name }).click();
const rows = (page: Page) => page.locator(".register .rows");

async function register(page: Page, name: string): Promise<void> {
  await account(page, name);
  await page.locator(".register h1", { hasText: name }).waitFor();
  await rows(page).locator(".grid.row").first().waitFor();
}

async function loanOf(page: Page, name: string): Promise<void> {
  await register(page, name);
  await page.getByRole("button", { name: "Amortization…" }).click();
  await page.getByRole("button", { name: "Schedule payment…" }).waitFor();
}

const hasFocus = (target: Locator) => target.evaluate((e) => e === document.activeElement);
const holdsFocus = (dialog: Locator) => dialog.evaluate((d) => d !== document.activeElement && d.contains(document.activeElement));

async function shot(page: Page, name: string): Promise<void> {
  if (folder) await page.screenshot({ path: `${folder}/${name}-${page.viewportSize()!.width}.png` });
}

interface DialogCase {
  name: string | RegExp;
  /** Shows the page whose control opens the dialog. */
  go: (page: Page) => Promise<void>;
  /** What opens it, pressed with `key` once it has the focus. */
  opener: (page: Page) => Locator;
  key?: string;
  /** The control that has the focus once the dialog is open. */
  first: (dialog: Locator) => Locator;
  /** Where the focus is once it closed, when not on its opener: the register's keys work on its list. */
  back?: (page: Page) => Locator;
}

const dialogs: DialogCase[] = [
  { name: "Add account", go: async () => {}, opener: (p) => p.getByRole("button", { name: "+ Add account" }), first: (d) => d.getByLabel("Name") },
  {
    name: "Reconcile",
    go: (p) => register(p, "Chase Checking"),
    opener: (p) => p.getByRole("button", { name: "Reconcile…" }),
    first: (d) => d.getByLabel("Statement ending balance"),
    back: rows,
  },
  {
    name: "Delete transaction?",
    go: async (p) => {
      await register(p, "Chase Checking");
      await rows(p).locator(".grid.row").last().click();
    },
    opener: rows,
    key: "Delete",
    first: (d) => d.getByRole("button", { name: "Delete" }),
  },
  {
    name: "Delete category?",
    go: (p) => view(p, "Categories"),
    opener: (p) => p.locator("tr", { hasText: "Charity" }).getByRole("button", { name: "Delete" }),
    first: (d) => d.getByRole("button", { name: "Delete" }),
  },
  {
    name: "Schedule a bill or deposit",
    go: (p) => view(p, "Bills"),
    opener: (p) => p.getByRole("button", { name: "+ Schedule" }),
    first: (d) => d.getByLabel("Payee"),
  },
  {
    name: "Schedule Home Mortgage payment",
    go: (p) => loanOf(p, "Home Mortgage"),
    opener: (p) => p.getByRole("button", { name: "Schedule payment…" }),
    first: (d) => d.getByLabel("Pay from"),
  },
  {
    name: "Investment transaction",
    go: (p) => account(p, "Fidelity"),
    opener: (p) => p.getByRole("button", { name: "+ Transaction" }),
    first: (d) => d.getByLabel("Symbol"),
  },
  {
    name: "Update prices",
    go: (p) => account(p, "Fidelity"),
    opener: (p) => p.getByRole("button", { name: "Update prices" }),
    first: (d) => d.getByLabel(/^New price for /).first(),
  },
  {
    name: "Match holdings",
    go: (p) => account(p, "Fidelity"),
    opener: (p) => p.getByRole("button", { name: "Match holdings" }),
    first: (d) => d.getByLabel(/^Statement shares /).first(),
  },
  {
    name: "Delete investment transaction?",
    go: (p) => account(p, "Fidelity"),
    opener: (p) => p.locator(".inv-txns tr button[aria-label=Delete]").first(),
    first: (d) => d.getByRole("button", { name: "Delete" }),
  },
];

/** Tab and Shift+Tab, each pressed once more than the dialog has controls, never leave it. */
async function tabsStayIn(page: Page, dialog: Locator, name: string): Promise<void> {
  const controls = await dialog.locator("button, input, select, textarea, a[href]").count();
  for (const key of ["Tab", "Shift+Tab"]) {
    for (let i = 0; i <= controls; i++) {
      await page.keyboard.press(key);
      assert.ok(await holdsFocus(dialog), `${key} ${i + 1} of ${controls + 1} left "${name}"`);
    }
  }
}

/** Shift+Tab from the dialog's first control, sent as WebKitGTK sends it, goes round to its last. */
async function unnamedShiftTabGoesRound(dialog: Locator, name: string): Promise<void> {
  const stops = dialog.locator("button:enabled, input:enabled, select:enabled, textarea:enabled, a[href]").filter({ visible: true });
  await stops.first().focus();
  await stops.first().dispatchEvent("keydown", { key: "Unidentified", code: "Tab", shiftKey: true, bubbles: true, cancelable: true });
  assert.ok(await hasFocus(stops.last()), `Shift+Tab without a key name from the first control of "${name}" goes to its last`);
}

async function dialogKeys(page: Page, c: DialogCase): Promise<void> {
  await c.go(page);
  const opener = c.opener(page);
  await opener.focus();
  await page.keyboard.press(c.key ?? "Enter");
  const dialog = page.getByRole("dialog", { name: c.name, exact: true });
  await dialog.waitFor();
  await eventually(() => hasFocus(c.first(dialog)), true, `the focus on opening "${c.name}"`);
  await shot(page, `dialog-${String(c.name).replace(/\W+/g, "-").toLowerCase()}`);
  await tabsStayIn(page, dialog, String(c.name));
  await unnamedShiftTabGoesRound(dialog, String(c.name));
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  await eventually(() => hasFocus(c.back?.(page) ?? opener), true, `the focus after closing "${c.name}"`);
}

interface SuggestionCase {
  dialog: string;
  go: (page: Page) => Promise<void>;
  opener: (page: Page) => Locator;
  field: string;
  typed: string;
}

const suggestionCases: SuggestionCase[] = [
  { dialog: "Schedule a bill or deposit", go: (p) => view(p, "Bills"), opener: (p) => p.getByRole("button", { name: "+ Schedule" }), field: "Category or [Account]", typed: "Util" },
  { dialog: "Investment transaction", go: (p) => account(p, "Fidelity"), opener: (p) => p.getByRole("button", { name: "+ Transaction" }), field: "Symbol", typed: "V" },
];

/**
 * The first Escape in an open suggestion list closes the list and keeps the dialog and its fields;
 * with no list open, Escape closes the dialog. Entries are taken by Enter and by a press.
 */
async function suggestionEscape(page: Page, c: SuggestionCase): Promise<void> {
  await c.go(page);
  await c.opener(page).focus();
  await page.keyboard.press("Enter");
  const dialog = page.getByRole("dialog", { name: c.dialog, exact: true });
  const field = dialog.getByLabel(c.field, { exact: true });
  await field.focus();
  await page.keyboard.type(c.typed);
  await page.getByRole("listbox").waitFor();
  await shot(page, `suggestions-${c.field.replace(/\W+/g, "-").toLowerCase()}`);
  await page.keyboard.press("Escape");
  await page.getByRole("listbox").waitFor({ state: "detached" });
  assert.ok(await dialog.isVisible(), `the first Escape keeps "${c.dialog}" open`);
  assert.equal(await field.inputValue(), c.typed);
  // Down opens the list again and then highlights its first entry, which Enter takes without saving;
  // a press on an entry takes it too and leaves the focus in the field.
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  const entries = page.getByRole("listbox").getByRole("option");
  const first = await entries.first().locator("span").first().innerText();
  await page.keyboard.press("Enter");
  assert.equal(await field.inputValue(), first);
  assert.ok(await dialog.isVisible(), `Enter on an entry keeps "${c.dialog}" open`);
  await field.fill(c.typed);
  const second = entries.nth(1);
  const secondText = await second.locator("span").first().innerText();
  await second.click();
  assert.equal(await field.inputValue(), secondText);
  assert.ok(await hasFocus(field), "the focus stays in the field");
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  for (const size of [[1360, 900], [960, 600]]) {
    const { page, problems } = await demoBooksPage(browser, url, size);
    for (const c of dialogs) await dialogKeys(page, c);
    for (const c of suggestionCases) await suggestionEscape(page, c);
    // Nothing was deleted by Escape.
    await view(page, "Categories");
    await page.locator("tr", { hasText: "Charity" }).waitFor();

    // The loan's payment by keys alone: Enter on "Schedule payment…", Enter again shows the bill the
    // mortgage has already, and adds no second one.
    await loanOf(page, "Home Mortgage");
    await page.getByRole("button", { name: "Schedule payment…" }).focus();
    await page.keyboard.press("Enter");
    const pay = page.getByRole("dialog", { name: "Schedule Home Mortgage payment" });
    await eventually(() => hasFocus(pay.getByLabel("Pay from")), true);
    await page.keyboard.press("Enter");
    const payee = (name: RegExp) => page.locator(".bills-table tbody tr").filter({ has: page.locator("td:nth-child(2)", { hasText: name }) });
    await payee(/^Wells Fargo Home Mortgage$/).waitFor();
    assert.equal(await payee(/^Home Mortgage$/).count(), 0);
    await eventually(() => hasFocus(payee(/^Wells Fargo Home Mortgage$/).getByRole("button", { name: "Enter" })), true, "the focus on the loan's bill");

    // An exchange rate added by Enter in its field: the field empties and the rate is listed.
    await view(page, "Settings");
    await page.getByLabel("Rate", { exact: true }).fill("1.2345");
    await page.getByLabel("Rate", { exact: true }).press("Enter");
    await page.locator("td", { hasText: /^1\.2345$/ }).waitFor();
    assert.equal(await page.getByLabel("Rate", { exact: true }).inputValue(), "");

    // A budget added by Enter while the period box has the focus.
    await view(page, "Budget");
    await page.getByLabel("Budget category").fill("Travel:Air");
    await page.getByLabel("Budget amount").fill("123");
    await page.getByLabel("Budget period").focus();
    await page.keyboard.press("Enter");
    await page.getByLabel("Budget for Travel:Air", { exact: true }).waitFor();
    assert.equal(await page.getByLabel("Budget for Travel:Air", { exact: true }).inputValue(), "123.00");
    await shot(page, "budget-added");

    // A category deleted right after one was added in its field: Ctrl+Z undoes the deletion. The row's
    // Delete is pressed as WebKitGTK presses a button, without the focus moving to it.
    await view(page, "Categories");
    await page.getByPlaceholder("New category, e.g. Auto:Parking").fill("Hobbies");
    await page.getByPlaceholder("New category, e.g. Auto:Parking").press("Enter");
    const hobbies = page.locator("tbody tr", { hasText: "Hobbies" });
    await hobbies.getByRole("button", { name: "Delete" }).dispatchEvent("click");
    await page.getByRole("dialog", { name: "Delete category?" }).getByRole("button", { name: "Delete" }).press("Enter");
    await hobbies.waitFor({ state: "detached" });
    await page.keyboard.press("Control+z");
    await hobbies.waitFor();

    // Escape closes the File menu from its button and from an entry; the button keeps the focus.
    const file = page.getByRole("button", { name: "File menu" });
    const menu = page.getByRole("menu");
    for (const from of ["button", "entry"]) {
      await file.focus();
      await page.keyboard.press("Enter");
      await menu.waitFor();
      if (from === "entry") {
        await page.keyboard.press("Tab");
        assert.ok(await menu.evaluate((m) => m.contains(document.activeElement)), "Tab goes into the menu");
      }
      await shot(page, `file-menu-${from}`);
      await page.keyboard.press("Escape");
      await menu.waitFor({ state: "detached" });
      assert.ok(await hasFocus(file), "the File menu's button has the focus");
    }

    assert.deepEqual(problems, []);
    await page.close();
  }
  console.log(
    `keyboard journey: ${dialogs.length} dialogs kept the keyboard; ${suggestionCases.length} suggestion lists closed alone by Escape; a loan payment, a rate and a budget by Enter; the File menu closed by Escape`,
  );
} finally {
  await browser.close();
  server.close();
}
