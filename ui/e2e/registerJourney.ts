// A new user keeps the books in a plain browser (Debian's chromium) on an empty file: two accounts,
// a transaction typed by keyboard, a split, a transfer seen in both registers, an edit, a delete,
// a search, undo and redo by keys, a reconciliation, a category and an exchange rate; saves that
// must not happen, keys on buttons, a long register, and the register in the smallest window.
// Usage: tsx e2e/registerJourney.ts <built page directory>

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { rowHeight } from "../src/kit/visibleRange";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, eventually, toast } from "./pageSteps";

const dist = process.argv[2];
if (!dist) throw new Error("usage: registerJourney.ts <built page directory>");

const rows = (page: Page) => page.locator(".register .rows > .grid.row");
const rowOf = (page: Page, text: string) => rows(page).filter({ hasText: text });
const newRow = (page: Page) => page.locator(".editing.new");

async function cells(page: Page, text: string): Promise<string[]> {
  return rowOf(page, text).locator("> span").allInnerTexts();
}

type Box = { x: number; y: number; width: number; height: number };

async function box(page: Page, selector: string): Promise<Box> {
  const found = await page.locator(selector).first().boundingBox();
  assert.ok(found, `${selector} is drawn`);
  return found;
}

const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** True when the element lies wholly inside the other (the window when none is given). */
async function inside(page: Page, selector: string, within?: string): Promise<boolean> {
  const inner = await box(page, selector);
  const outer = within ? await box(page, within) : { x: 0, y: 0, ...page.viewportSize()! };
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;
}

const focused = (page: Page) => page.evaluate(() => {
  const el = document.activeElement as HTMLElement | null;
  return el?.getAttribute("aria-label") ?? el?.className ?? "";
});

async function openRegister(page: Page, name: string): Promise<void> {
  await page.locator(".sidebar nav button", { hasText: name }).click();
  await page.locator(".register h1", { hasText: name }).waitFor();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await page.goto(`${url}?empty`);
  await toast(page, "changes live in memory only");

  // Two accounts: the first from the welcome page, the second from the sidebar. The dialog is
  // drawn outside the sidebar; a new account's register opens with the keys working at once.
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Checking", { type: "checking", balance: "1,000", asOf: "1/1/2024" });
  await page.locator(".register h1", { hasText: "Checking" }).waitFor();
  await page.getByRole("button", { name: "+ Add account" }).click();
  assert.equal(await page.locator(".sidebar .modal").count(), 0);
  await addAccountInDialog(page, "Savings", { type: "savings", balance: "500", asOf: "1/1/2024" });
  await page.locator(".register h1", { hasText: "Savings" }).waitFor();
  assert.equal(await page.locator(".page-head .sub").innerText(), "Savings · 1 transaction");
  assert.equal(await focused(page), "rows");
  await page.getByRole("button", { name: "+ Add account" }).click();
  await page.getByRole("dialog", { name: "Add account" }).getByLabel("Name").fill("savings");
  await page.getByRole("dialog", { name: "Add account" }).getByLabel("Name").press("Enter");
  await toast(page, "An account named savings already exists");
  await page.getByRole("dialog", { name: "Add account" }).getByRole("button", { name: "Cancel" }).click();
  await openRegister(page, "Checking");

  // A transaction typed by keyboard; the date keys move the date and never reach the field.
  const date = newRow(page).getByLabel("Date");
  await date.fill("2024-03-31");
  await date.press("PageDown");
  await date.press("-");
  assert.equal(await date.inputValue(), "2024-04-29");
  // A date typed in the field's own form: "-" is a separator while the date is incomplete.
  await date.selectText();
  await page.keyboard.type("2024-03-12");
  assert.equal(await date.inputValue(), "2024-03-12");
  await date.press("-");
  assert.equal(await date.inputValue(), "2024-03-11");
  await date.selectText();
  await page.keyboard.type("2024-04-29");
  await date.press("Tab");
  await page.keyboard.type("101");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Grocer");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Food:Groceries");
  await page.keyboard.press("Tab");
  await page.keyboard.type("weekly #food");
  await page.keyboard.press("Tab");
  await page.keyboard.type("42.10");
  await page.keyboard.press("Enter");
  // The row names its category, new, from the frame's categories, which are read again after the save.
  await eventually(() => cells(page, "Grocer"), ["2024-04-29", "101", "Grocer", "Food:Groceries", "weekly #food", "42.10", "", "·", "957.90"]);
  assert.equal(await date.inputValue(), "2024-04-29");
  // The next entry starts in the date, selected whole as Tab selects it: a date typed replaces it.
  await page.waitForFunction(() => {
    const field = document.activeElement as HTMLInputElement | null;
    return field?.getAttribute("aria-label") === "Date" && field.selectionStart === 0 && field.selectionEnd === field.value.length;
  });
  await page.keyboard.type("2024-04-29");
  assert.equal(await date.inputValue(), "2024-04-29");

  // An amount that does not read is refused, not saved as 0; the message leaves the row's buttons free.
  await newRow(page).getByLabel("Payee").fill("Typo");
  await newRow(page).getByLabel("Payment").fill("12.3.4");
  await newRow(page).getByLabel("Payment").press("Enter");
  await page.locator(".toast", { hasText: "“12.3.4” is not an amount" }).waitFor();
  assert.ok(!overlaps(await box(page, ".toast"), await box(page, ".editing.new .actions")));
  await toast(page, "“12.3.4” is not an amount");
  assert.equal(await rowOf(page, "Typo").count(), 0);
  await newRow(page).getByLabel("Payee").press("Escape");

  // Saves that store nothing: Enter on the blank row, Enter on the split button (which opens the
  // split instead); a double click on "Enter" and Enter pressed twice store one transaction each.
  const rowCount = await rows(page).count();
  await newRow(page).getByLabel("Payee").press("Enter");
  await newRow(page).getByRole("button", { name: "Enter" }).click();
  await newRow(page).getByLabel("Payee").fill("Twice");
  await newRow(page).getByTitle("Split").press("Enter");
  await page.locator(".editor:has(.editing.new) .splits").waitFor();
  await newRow(page).getByLabel("Payee").press("Escape");
  await newRow(page).getByLabel("Date").fill("2024-04-29");
  await newRow(page).getByLabel("Payee").fill("Twice");
  await newRow(page).getByLabel("Payment").fill("1");
  await newRow(page).getByRole("button", { name: "Enter" }).dblclick();
  await rowOf(page, "Twice").waitFor();
  await newRow(page).getByLabel("Payee").fill("Again");
  await newRow(page).getByLabel("Payment").fill("1");
  await newRow(page).getByLabel("Payment").press("Enter");
  await newRow(page).getByLabel("Payment").press("Enter");
  await rowOf(page, "Again").waitFor();

  // Typing on while a save runs: the saved entry leaves the new row, what was typed after Enter
  // stays there for the next one, and the focus stays where the typing goes.
  await newRow(page).getByLabel("Payee").fill("Saved first");
  await newRow(page).getByLabel("Payment").fill("12.50");
  await page.evaluate(() => {
    const payment = document.querySelector<HTMLInputElement>('.editing.new input[aria-label="Payment"]')!;
    payment.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    // In the same task as the Enter: before the save can have ended.
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(payment, `${payment.value}30.00`);
    payment.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await rowOf(page, "Saved first").waitFor();
  assert.equal((await cells(page, "Saved first"))[5], "12.50");
  assert.equal(await newRow(page).getByLabel("Payment").inputValue(), "30.00");
  assert.equal(await newRow(page).getByLabel("Payee").inputValue(), "");
  assert.equal(await focused(page), "Payment");
  await newRow(page).getByLabel("Payee").fill("Typed on");
  await newRow(page).getByLabel("Payee").press("Enter");
  await rowOf(page, "Typed on").waitFor();
  assert.equal((await cells(page, "Typed on"))[5], "30.00");
  // Changes are saved in turn: a second save of "Twice" or "Again" would show by now.
  assert.equal(await rows(page).count(), rowCount + 4);
  for (const name of ["Typed on", "Saved first", "Again", "Twice"]) {
    await rowOf(page, name).click();
    await page.keyboard.press("Delete");
    await page.getByRole("dialog", { name: "Delete transaction?" }).getByRole("button", { name: "Delete" }).click();
    await rowOf(page, name).waitFor({ state: "detached" });
  }

  // A split transaction.
  await newRow(page).getByLabel("Date").fill("2024-04-30");
  await newRow(page).getByLabel("Payee").fill("Market");
  await newRow(page).getByTitle("Split").click();
  const lines = page.locator(".editor:has(.editing.new) .split-row:has(input)");
  await lines.nth(0).getByLabel("Split category").fill("Food:Groceries");
  await lines.nth(0).getByLabel("Split amount").fill("-30");
  await lines.nth(1).getByLabel("Split category").fill("Household");
  await lines.nth(1).getByLabel("Split amount").fill("-20");
  await lines.nth(1).getByLabel("Split amount").press("Enter");
  await rowOf(page, "Market").waitFor();
  assert.deepEqual((await cells(page, "Market")).slice(3, 9), ["— Split —", "", "50.00", "", "·", "907.90"]);

  // A transfer, seen in both registers.
  await newRow(page).getByLabel("Date").fill("2024-05-01");
  await newRow(page).getByLabel("Payee").fill("To savings");
  await newRow(page).getByLabel("Category").fill("[savings]");
  await newRow(page).getByLabel("Payment").fill("100");
  await newRow(page).getByLabel("Payment").press("Enter");
  await rowOf(page, "To savings").waitFor();
  assert.equal((await cells(page, "To savings"))[3], "[Savings]");
  await openRegister(page, "Savings");
  assert.deepEqual((await cells(page, "To savings")).slice(3, 9), ["[Checking]", "", "", "100.00", "·", "600.00"]);
  // The payee fills each register with its own side of the transfer, and Enter moves the money again.
  await newRow(page).getByLabel("Payee").fill("To savings");
  await newRow(page).getByLabel("Payee").press("Tab");
  await page.waitForFunction(() => document.querySelector<HTMLInputElement>('.editing.new input[aria-label="Deposit"]')?.value === "100.00");
  assert.equal(await newRow(page).getByLabel("Category").inputValue(), "[Checking]");
  await newRow(page).getByLabel("Category").press("Escape");
  await openRegister(page, "Checking");
  await newRow(page).getByLabel("Date").fill("2024-05-02");
  await newRow(page).getByLabel("Payee").fill("To savings");
  await newRow(page).getByLabel("Payee").press("Tab");
  await page.waitForFunction(() => document.querySelector<HTMLInputElement>('.editing.new input[aria-label="Payment"]')?.value === "100.00");
  assert.equal(await newRow(page).getByLabel("Category").inputValue(), "[Savings]");
  await newRow(page).getByLabel("Payment").press("Enter");
  const again = rowOf(page, "To savings").filter({ hasText: "2024-05-02" });
  await again.waitFor();
  assert.deepEqual((await again.locator("> span").allInnerTexts()).slice(3, 9), ["[Savings]", "", "100.00", "", "·", "707.90"]);
  await openRegister(page, "Savings");
  assert.deepEqual((await rowOf(page, "To savings").filter({ hasText: "2024-05-02" }).locator("> span").allInnerTexts()).slice(3, 9), ["[Checking]", "", "", "100.00", "·", "700.00"]);
  await openRegister(page, "Checking");
  await again.click();
  await page.keyboard.press("Delete");
  await page.getByRole("dialog", { name: "Delete transaction?" }).getByRole("button", { name: "Delete" }).click();
  await again.waitFor({ state: "detached" });

  // A transfer to the register's own account has no other side: refused in words, nothing saved.
  await newRow(page).getByLabel("Payee").fill("Self");
  await newRow(page).getByLabel("Category").fill("[Checking]");
  await newRow(page).getByLabel("Payment").fill("7");
  await newRow(page).getByLabel("Payment").press("Enter");
  await toast(page, "A transfer needs another account");
  assert.equal(await rowOf(page, "Self").count(), 0);
  await newRow(page).getByLabel("Payee").press("Escape");

  // Edit: a second click on the selected row opens it; Enter in Payment saves.
  await rowOf(page, "Grocer").click();
  await rowOf(page, "Grocer").click();
  const editor = page.locator(".rows .editing");
  await editor.getByLabel("Payment").fill("45.10");
  await editor.getByLabel("Payment").press("Enter");
  await editor.waitFor({ state: "detached" });
  await rowOf(page, "Grocer").filter({ hasText: "45.10" }).waitFor();

  // Delete by key, confirmed in the dialog.
  await rowOf(page, "Market").click();
  await page.keyboard.press("Delete");
  const confirm = page.getByRole("dialog", { name: "Delete transaction?" });
  await confirm.getByText("No other transaction changes.").waitFor();
  await confirm.getByRole("button", { name: "Delete" }).click();
  await rowOf(page, "Market").waitFor({ state: "detached" });

  // Payee autofill from the payee's last transaction; Escape clears the new row.
  await newRow(page).getByLabel("Payee").fill("Grocer");
  await newRow(page).getByLabel("Payee").press("Tab");
  await page.waitForFunction(() => document.querySelector<HTMLInputElement>('.editing.new input[aria-label="Payment"]')?.value === "45.10");
  assert.equal(await newRow(page).getByLabel("Category").inputValue(), "Food:Groceries");
  await newRow(page).getByLabel("Category").press("Escape");
  assert.equal(await newRow(page).getByLabel("Payee").inputValue(), "");

  // Search: the full answer is marked on the list.
  await page.locator(".register .search").fill("GROC");
  await page.locator('.rows[data-full="1"]').waitFor();
  assert.equal(await rows(page).count(), 1);
  assert.match(await page.locator(".page-head .sub").innerText(), / · 1 match$/);
  // Cleared, the newest rows are drawn from the first frame on: never the last answer under an
  // empty search, which would leave a person (or a click) on rows no longer asked for.
  const drawnAfterClearing = await page.evaluate(async () => {
    const search = document.querySelector<HTMLInputElement>(".register .search")!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(search, "");
    search.dispatchEvent(new Event("input", { bubbles: true }));
    const drawn: number[] = [];
    for (let frame = 0; frame < 10; frame++) {
      await new Promise((painted) => requestAnimationFrame(painted));
      drawn.push(document.querySelectorAll(".register .rows > .grid.row").length);
    }
    return drawn;
  });
  assert.ok(drawnAfterClearing.every((count) => count > 1), `rows drawn frame by frame after clearing: ${drawnAfterClearing}`);
  await page.locator('.rows[data-full="0"]').waitFor();
  await rows(page).nth(2).waitFor();

  // Undo and redo by keys, with the focus on the list.
  await rowOf(page, "Grocer").click();
  assert.equal(await focused(page), "rows");
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Delete transaction");
  await rowOf(page, "Market").waitFor();
  await page.keyboard.press("Control+y");
  await toast(page, "Redid: Delete transaction");
  await rowOf(page, "Market").waitFor({ state: "detached" });

  // Arrows select, Space clears the selected row.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  assert.match((await rowOf(page, "Opening Balance").getAttribute("class")) ?? "", /\bsel\b/);
  await page.keyboard.press("ArrowDown");

  // Keys on a focused button are the button's: Backspace deletes nothing, Space presses it.
  await page.getByRole("button", { name: "Reconcile…" }).focus();
  await page.keyboard.press("Backspace");
  await page.keyboard.press(" ");
  await page.getByRole("dialog", { name: "Reconcile" }).getByRole("button", { name: "Cancel" }).click();
  assert.equal(await page.getByRole("dialog", { name: "Delete transaction?" }).count(), 0);
  assert.equal(await rowOf(page, "Grocer").locator(".clr").innerText(), "·");
  await page.keyboard.press(" ");
  await rowOf(page, "Grocer").locator(".clr", { hasText: "c" }).waitFor();

  // Reconcile to the statement balance: 1,000.00 − 45.10 − 100.00.
  await page.getByRole("button", { name: "Reconcile…" }).click();
  const step1 = page.getByRole("dialog", { name: "Reconcile" });
  await step1.getByLabel("Statement ending date").fill("2024-05-31");
  await step1.getByLabel("Statement ending balance").fill("854.90");
  await step1.getByRole("button", { name: "Next" }).click();
  const step2 = page.getByRole("dialog", { name: "Reconcile to 2024-05-31" });
  await step2.getByRole("button", { name: "Mark all" }).click();
  await step2.locator(".rec-sum .ok", { hasText: "$0.00" }).waitFor();
  await step2.getByRole("button", { name: "Finish", exact: true }).click();
  await step2.waitFor({ state: "detached" });
  await page.waitForFunction(() => [...document.querySelectorAll(".rows > .grid.row .clr")].every((c) => c.textContent === "R"));
  await page.locator(".stats > div", { hasText: "Cleared" }).locator(".num", { hasText: "$854.90" }).waitFor();

  // Editing a reconciled transaction asks first; declined, nothing changes; accepted, it saves.
  const reconciledQuestion = "This transaction is reconciled. Change it anyway?";
  const answerNext = (answer: boolean) =>
    page.waitForEvent("dialog").then(async (dialog) => {
      const question = dialog.message();
      await (answer ? dialog.accept() : dialog.dismiss());
      return question;
    });
  const editReconciled = async (payee: string, field: string, text: string, answer: boolean) => {
    await rowOf(page, payee).dblclick();
    const reconciled = page.locator(".rows .editing");
    await reconciled.getByLabel(field).fill(text);
    const asked = answerNext(answer);
    await reconciled.getByLabel(field).press("Enter");
    assert.equal(await asked, reconciledQuestion);
  };
  await editReconciled("Grocer", "Payment", "46.10", false);
  await page.locator(".rows .editing").getByLabel("Payment").press("Escape");
  assert.equal((await cells(page, "Grocer"))[5], "45.10");
  await editReconciled("Grocer", "Payment", "46.10", true);
  await rowOf(page, "Grocer").filter({ hasText: "46.10" }).waitFor();
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Edit transaction");
  await rowOf(page, "Grocer").filter({ hasText: "45.10" }).waitFor();

  // The other side of a reconciled transfer, in its own register, is not reconciled itself: a
  // change that would alter the reconciled side asks the same, from the editor and from Delete;
  // declined, both sides stay. A memo of this side alone does not reach the other and saves.
  await openRegister(page, "Savings");
  await editReconciled("To savings", "Deposit", "110", false);
  // The row left by Escape stays selected, with the focus on the list.
  await page.locator(".rows .editing").getByLabel("Deposit").press("Escape");
  await page.keyboard.press("Delete");
  const asked = answerNext(false);
  const deleting = page.getByRole("dialog", { name: "Delete transaction?" });
  await deleting.getByText("The other side of its transfer, -$100.00 in Checking, is deleted too.").waitFor();
  await deleting.getByRole("button", { name: "Delete" }).click();
  assert.equal(await asked, reconciledQuestion);
  await rowOf(page, "To savings").dblclick();
  await page.locator(".rows .editing").getByLabel("Memo").fill("monthly");
  await page.locator(".rows .editing").getByLabel("Memo").press("Enter");
  await rowOf(page, "To savings").filter({ hasText: "monthly" }).waitFor();
  assert.deepEqual((await cells(page, "To savings")).slice(5, 7), ["", "100.00"]);
  await openRegister(page, "Checking");
  assert.deepEqual((await cells(page, "To savings")).slice(5, 8), ["100.00", "", "R"]);

  // A category.
  await page.locator(".sidebar .views button", { hasText: "Categories" }).click();
  await page.getByPlaceholder("New category, e.g. Auto:Parking").fill("Auto:Parking");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator("tr", { hasText: "Parking" }).waitFor();
  assert.deepEqual(await page.locator("tr", { hasText: "Parking" }).locator("td").allInnerTexts().then((t) => t.slice(0, 3)), ["Parking", "Expense", "0"]);
  assert.equal(await page.getByPlaceholder("New category, e.g. Auto:Parking").inputValue(), "");

  // An exchange rate, and an account currency that cannot change under its transactions. The page
  // says where the data lives, and warns (in its warning colour) of a currency without a rate.
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  assert.match(await page.locator(".card", { hasText: "Data file" }).innerText(), /memory only/);
  assert.doesNotMatch(await page.locator("main").innerText(), /SORVIK_DB/);
  assert.equal(await page.locator(".warn-text").count(), 0);
  await page.getByLabel("Rate", { exact: true }).fill("1e999");
  await page.getByRole("button", { name: "Add rate" }).click();
  await toast(page, "Exchange rate: “1e999” is not a number");
  await page.getByLabel("Rate", { exact: true }).fill("1.0850");
  await page.getByRole("button", { name: "Add rate" }).click();
  await page.locator("tr", { hasText: "1.085" }).filter({ hasText: "EUR" }).waitFor();
  assert.equal(await page.getByLabel("Rate", { exact: true }).inputValue(), "");
  const checkingCurrency = page.locator("tr", { has: page.locator('input[aria-label="Account name"]') }).first().getByLabel("Account currency");
  await checkingCurrency.selectOption("JPY");
  await toast(page, "its currency cannot be changed");
  assert.equal(await checkingCurrency.inputValue(), "USD");
  assert.equal(await page.locator(".sidebar nav button", { hasText: "Checking" }).locator(".num").innerText(), "$854.90");

  // A rename, undone: the name field follows the stored name.
  const nameField = page.getByLabel("Account name").first();
  await nameField.fill("Main");
  await nameField.press("Tab");
  await page.locator(".sidebar nav button", { hasText: "Main" }).waitFor();
  await page.locator("h1").click();
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Change");
  await page.locator(".sidebar nav button", { hasText: "Checking" }).waitFor();
  assert.equal(await page.getByLabel("Account name").first().inputValue(), "Checking");

  // An empty account opens with the focus in its new row and points to the import view.
  await page.getByRole("button", { name: "+ Add account" }).click();
  const yen = page.getByRole("dialog", { name: "Add account" });
  await yen.getByLabel("Name").fill("Yen");
  await yen.getByLabel("Currency").selectOption("JPY");
  await yen.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator(".register h1", { hasText: "Yen" }).waitFor();
  assert.equal(await focused(page), "Date");
  assert.equal(await page.locator(".rows .empty").innerText(), "No transactions in this account yet. Type one in the row below (Enter saves), or use Import to bring in a Quicken, Money or bank file.");
  // A split line bringing money in from an account of another currency asks for the amount that
  // left it; saved without it and without a rate, the message asks for it in the same words.
  await newRow(page).getByTitle("Split").click();
  const fromChecking = page.locator(".editor:has(.editing.new) .split-line").first();
  await fromChecking.getByLabel("Split category").fill("[Checking]");
  await fromChecking.getByLabel("Split amount").fill("500");
  assert.match(await fromChecking.locator(".xfer-cur").innerText(), /^Amount leaving Checking \(USD\)\s*$/);
  await fromChecking.getByLabel("Split amount").press("Enter");
  await toast(page, "No exchange rate for JPY: enter the amount leaving Checking (USD), or add a rate in Settings.");
  assert.equal(await fromChecking.getByLabel("Split transfer amount").getAttribute("placeholder"), "from exchange rate");
  await fromChecking.getByLabel("Split amount").press("Escape");
  await page.locator(".editor:has(.editing.new) .splits").waitFor({ state: "detached" });
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  assert.match(await page.locator(".warn-text").innerText(), /No exchange rate yet for JPY/);
  assert.equal(await page.locator(".warn-text").evaluate((el) => getComputedStyle(el).color), "rgb(178, 106, 0)");

  // A register longer than the window: a saved row stays in view, stripes belong to their rows, and
  // clearing a search brings the newest rows back.
  await page.getByRole("button", { name: "+ Add account" }).click();
  await addAccountInDialog(page, "Cash box", { type: "cash", balance: "", asOf: "1/1/2024" });
  await page.locator(".register h1", { hasText: "Cash box" }).waitFor();
  for (let i = 1; i <= 40; i++) {
    await newRow(page).getByLabel("Payee").fill(`Bill ${i} paid`);
    await newRow(page).getByLabel("Payment").fill(`${i}`);
    await newRow(page).getByLabel("Payment").press("Enter");
    await rowOf(page, `Bill ${i} paid`).waitFor();
  }
  const lastRow = '.rows > .grid.row:has-text("Bill 40 paid")';
  assert.ok(await inside(page, lastRow, ".register .rows"));
  const stripe = async () => (await rowOf(page, "Bill 30 paid").getAttribute("class"))?.includes(" alt");
  const striped = await stripe();
  // Read once the list has drawn the rows of its new place: its first drawn row, and the spacer
  // above it, are one row higher.
  const spacerHeight = () => page.locator(".register .rows > div:first-child").evaluate((top) => (top as HTMLElement).offsetHeight);
  const above = await spacerHeight();
  await page.locator(".register .rows").evaluate((list, by) => (list.scrollTop -= by), rowHeight);
  await eventually(spacerHeight, above - rowHeight, "the list drew the rows of its new place");
  assert.equal(await stripe(), striped);
  await page.locator(".register .search").fill("Bill 1");
  await page.locator('.rows[data-full="1"]').waitFor();
  await page.locator(".register .rows").evaluate((list) => (list.scrollTop = 0));
  await page.locator(".register .search").fill("");
  await page.locator('.rows[data-full="0"]').waitFor();
  await page.waitForFunction(() => {
    const list = document.querySelector(".register .rows")!;
    return list.scrollTop > 0 && list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
  });
  assert.ok(await inside(page, lastRow, ".register .rows"));

  // At 1360 wide and at the smallest window: every column and the new row's buttons are in sight,
  // the filter's placeholder is not cut off, and a search does not move the toolbar.
  for (const [width, height] of [[1360, 900], [960, 600]]) {
    await page.setViewportSize({ width, height });
    for (const selector of [".grid.head > span:nth-child(7)", ".grid.head > span:nth-child(8)", ".grid.head > span:nth-child(9)", ".editing.new .actions button.primary"]) {
      assert.ok(await inside(page, selector), `${selector} in sight at ${width}`);
    }
    const search = page.locator(".register .search");
    const cut = await search.evaluate((input: HTMLInputElement) => {
      const style = getComputedStyle(input);
      const context = document.createElement("canvas").getContext("2d")!;
      context.font = `${style.fontSize} ${style.fontFamily}`;
      const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return context.measureText(input.placeholder).width > room;
    });
    assert.equal(cut, false, `placeholder fits at ${width}`);
    const before = await box(page, ".page-head .tools");
    await search.pressSequentially("Bill 3", { delay: 20 });
    const during = await box(page, ".page-head .tools");
    await page.locator('.rows[data-full="1"]').waitFor();
    assert.match(await page.locator(".page-head .sub").innerText(), /· 11 matches$/);
    const after = await box(page, ".page-head .tools");
    assert.deepEqual([during.y, after.y], [before.y, before.y], `toolbar stays at ${width}`);
    await search.fill("");
  }

  assert.deepEqual(problems, []);
  console.log("register journey: done");
} finally {
  await browser.close();
  server.close();
}
