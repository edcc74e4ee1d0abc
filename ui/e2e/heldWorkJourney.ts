// Typed work not yet entered when the data file is about to change, in Debian's chromium on the
// built page with the page's commands answered by the real host (the host_pipe tool) and its file
// dialogs answered by this test: an entry split in the register's split editor is asked about
// before File › New file…; Cancel keeps the file and the work, Enter enters it in the file it was
// typed in before the switch. A filled investment dialog is asked about when the window is to
// close (as the program's shell asks the page); Escape keeps it open, Enter saves it. Every other
// dialog, view form and field that saves when left holds its typed work the same way (prices
// pasted for import and an import preview with choices made among them): a logout enters it. A
// loan's payment dialog whose bill exists takes Enter as its Replace once a field changed. A
// reconciliation is offered for entering only once its difference is 0. A field that saves when
// left saves nothing while the question shows, nor on the File menu's click: Discard leaves the
// books as they were. With nothing typed, nothing is asked.
// Usage: tsx e2e/heldWorkJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { startHostPipe } from "../src/core/hostPipe";
import { answerCommands } from "./hostRoad";
import { chooseFile, openImport, previewCard } from "./importSteps";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, eventually } from "./pageSteps";
import { closing, keepClosingAnswer } from "./windowClosing";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: heldWorkJourney.ts <built page directory> <host_pipe tool>");

const folder = mkdtempSync(join(tmpdir(), "bramloft-held-work-journey-"));
const books = join(folder, "books.sqlite3");
const other = join(folder, "Other.sorvik");
const host = startHostPipe(tool, books);
const sent: string[] = [];
const picks: (string | null)[] = [];

async function answerPage(cmd: string, args: object): Promise<unknown> {
  sent.push(cmd);
  if (cmd === "open_failure") return null;
  if (cmd === "pick_path") await host.answerNextPick(picks.shift() ?? null);
  return host.call(cmd, args);
}

/** The commands among `cmds` that can write to the file. */
const writes = (cmds: readonly string[]) => cmds.filter((cmd) => cmd === "db_exec" || cmd === "db_run" || cmd === "db_batch");
const sqlite = (file: string, sql: string) => execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
const question = (page: Page, name = "Enter the transaction you are typing?") => page.getByRole("dialog", { name });
const view = (page: Page, name: string) => page.locator(".sidebar .views button", { hasText: name }).click();

/** Typed work of a dialog, form or field: how a person types it, and what the file then holds. */
interface TypedWork {
  name: string;
  type(page: Page): Promise<void>;
  /** A query of the file, and what it answers once the work was entered. */
  entered: [string, string];
}

/** Each work typed and not entered is held; a logout enters it into `file`. */
async function loggedOut(page: Page, file: string, works: readonly TypedWork[]): Promise<void> {
  for (const work of works) {
    await work.type(page);
    assert.equal(await closing(page, "holds"), true, `${work.name} is held`);
    assert.equal(await closing(page, "enter"), true);
    await eventually(() => Promise.resolve(sqlite(file, work.entered[0])), work.entered[1], `${work.name} entered at a logout`);
    await eventually(() => closing(page, "holds"), false, `${work.name} no longer held`);
  }
}


async function fileCommand(page: Page, entry: string, path: string): Promise<void> {
  picks.push(path);
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: entry, exact: true }).click();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await answerCommands(page, answerPage);
  await keepClosingAnswer(page);
  await page.goto(url);
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Everyday", { type: "checking" });

  // An entry split in two, not entered.
  const row = page.locator(".editing.new");
  await row.getByLabel("Payee").fill("Split Shop");
  await row.getByLabel("Payment").fill("30");
  await row.getByRole("button", { name: "⑂" }).click();
  await page.getByLabel("Split category").first().fill("Food");
  await page.getByLabel("Split amount").first().fill("-10");
  await page.getByLabel("Split category").nth(1).fill("Home");
  await page.getByLabel("Split amount").nth(1).fill("-20");

  // Cancel keeps the file and the typed entry.
  const beforeCancel = sent.length;
  await fileCommand(page, "New file…", other);
  await question(page).waitFor();
  await question(page).getByRole("button", { name: "Cancel" }).click();
  await question(page).waitFor({ state: "detached" });
  assert.equal(await row.getByLabel("Payee").inputValue(), "Split Shop");
  assert.equal(await page.getByLabel("Split amount").nth(1).inputValue(), "-20");

  // Enter enters it in this file, then the page goes on in the new one.
  await fileCommand(page, "New file…", other);
  const inNewFile = page.waitForEvent("load");
  await question(page).getByRole("button", { name: "Enter" }).click();
  await inNewFile;
  // Cancel was answered before Enter was asked: the only switch asked for since is Enter's.
  assert.deepEqual(sent.slice(beforeCancel).filter((cmd) => cmd === "db_switch"), ["db_switch"], "Cancel switches nothing");
  assert.equal(
    sqlite(books, "SELECT p.name || ' ' || t.amount || ' ' || (SELECT COUNT(*) FROM splits s WHERE s.txn_id = t.id) FROM transactions t JOIN payees p ON p.id = t.payee_id"),
    "Split Shop -3000 2",
  );

  // In the new file: a filled investment dialog when the window is to close.
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Brokerage", { type: "investment" });
  await page.getByRole("button", { name: "+ Transaction" }).click();
  const dialog = page.getByRole("dialog", { name: "Investment transaction" });
  await dialog.getByLabel("Symbol").fill("vti");
  await dialog.getByLabel("Security name (new)").fill("Total Market");
  await dialog.getByLabel("Shares", { exact: true }).fill("10");
  await dialog.getByLabel("Price", { exact: true }).fill("12.5");
  assert.equal(await closing(page, "holds"), true);
  // The question keeps the keyboard over the dialog: Escape answers it (Cancel), not the dialog below.
  const kept = closing(page, "ask");
  await question(page).waitFor();
  await page.keyboard.press("Escape");
  assert.equal(await kept, false, "Cancel keeps the window open");
  assert.equal(await dialog.getByLabel("Shares", { exact: true }).inputValue(), "10", "and the dialog as it was");
  const entered = closing(page, "ask");
  await question(page).getByRole("button", { name: "Enter" }).click();
  assert.equal(await entered, true, "Enter lets the window close");
  await dialog.waitFor({ state: "detached" });
  assert.equal(sqlite(other, "SELECT COUNT(*) FROM inv_txns"), "1");
  assert.equal(await closing(page, "holds"), false);

  // The prices typed in Update prices, and the shares a statement says in Match holdings.
  await loggedOut(page, other, [
    {
      name: "a price typed",
      type: async (page) => {
        await page.getByRole("button", { name: "Update prices" }).click();
        await page.getByLabel("New price for VTI").fill("13.25");
      },
      entered: ["SELECT COUNT(*) FROM prices WHERE price = 13.25", "1"],
    },
    {
      name: "prices pasted in Import CSV",
      type: async (page) => {
        await page.getByRole("button", { name: "Update prices" }).click();
        await page.getByRole("dialog", { name: "Update prices" }).getByRole("button", { name: "Import CSV" }).click();
        await page.getByLabel("Paste prices").fill("VTI,2026-12-15,99.5");
      },
      entered: ["SELECT date || ' ' || price FROM prices WHERE price = 99.5", "2026-12-15 99.5"],
    },
    {
      name: "a statement's shares typed",
      type: async (page) => {
        await page.getByRole("button", { name: "Match holdings" }).click();
        await page.getByLabel("Statement shares VTI").fill("12");
      },
      entered: ["SELECT SUM(qty) = 12 FROM inv_txns", "1"],
    },
  ]);

  // Nothing typed: nothing is asked.
  await fileCommand(page, "Open…", books);
  await page.waitForEvent("load");
  await page.locator(".sidebar .brand").waitFor();
  assert.equal(await question(page).count(), 0);

  // A new account typed when the window is to close: asked about by name, entered on Enter.
  await page.getByRole("button", { name: "+ Add account" }).click();
  const adding = page.getByRole("dialog", { name: "Add account" });
  await adding.getByLabel("Name").fill("Unsaved Acct");
  await adding.getByLabel("Opening balance").fill("250");
  const added = closing(page, "ask");
  await question(page, "Enter the account you are adding?").getByRole("button", { name: "Enter" }).click();
  assert.equal(await added, true);
  assert.equal(sqlite(books, "SELECT balance_cached FROM accounts WHERE name = 'Unsaved Acct'"), "25000");

  // Every other kind of typed work, entered by a logout.
  await loggedOut(page, books, [
    {
      name: "a schedule filled in",
      type: async (page) => {
        await view(page, "Bills");
        await page.getByRole("button", { name: "+ Schedule" }).click();
        const dialog = page.getByRole("dialog", { name: "Schedule a bill or deposit" });
        await dialog.getByLabel("Payee").fill("Water Co");
        await dialog.getByLabel("Category or [Account]").fill("Utilities");
        await dialog.getByLabel("Amount (negative = payment)").fill("-55");
      },
      entered: ["SELECT payee || ' ' || amount FROM recurring", "Water Co -5500"],
    },
    {
      name: "a new category",
      type: async (page) => {
        await view(page, "Categories");
        await page.getByPlaceholder("New category, e.g. Auto:Parking").fill("Hobbies");
      },
      entered: ["SELECT COUNT(*) FROM categories WHERE name = 'Hobbies'", "1"],
    },
    {
      name: "an account's name in Settings",
      type: async (page) => {
        await view(page, "Settings");
        await page.getByLabel("Account name").first().fill("Everyday Bank");
      },
      entered: ["SELECT COUNT(*) FROM accounts WHERE name = 'Everyday Bank'", "1"],
    },
    {
      name: "an exchange rate",
      type: (page) => page.getByLabel("Rate", { exact: true }).fill("1.1"),
      entered: ["SELECT COUNT(*) FROM fx_rates WHERE rate = 1.1", "1"],
    },
    {
      name: "an import rule",
      type: (page) => page.getByLabel("Rule text").fill("AMZN"),
      entered: ["SELECT pattern FROM rules", "AMZN"],
    },
    {
      name: "a new budget",
      type: async (page) => {
        await view(page, "Budget");
        await page.getByLabel("Budget category").fill("Food");
        await page.getByLabel("Budget amount").fill("300");
      },
      entered: ["SELECT amount FROM budgets", "30000"],
    },
    {
      name: "a budget's amount",
      type: (page) => page.getByLabel("Budget for Food", { exact: true }).fill("350"),
      entered: ["SELECT amount FROM budgets", "35000"],
    },
    {
      name: "an import previewed with choices made",
      type: async (page) => {
        await openImport(page);
        await chooseFile(page, "statement.qif", "!Account\nNBank File\nTBank\n^\n!Type:Bank\nD1/5/2026\nT-10\nPShop A\n^\nD1/6/2026\nT-20\nPShop B\n^\n");
        await previewCard(page, "Bank File").getByLabel("New account name for Bank File").fill("Main");
        await page.getByLabel("Include 2026-01-06 Shop B").uncheck();
      },
      entered: ["SELECT GROUP_CONCAT(t.amount) FROM transactions t JOIN accounts a ON a.id = t.account_id WHERE a.name = 'Main'", "-1000"],
    },
    {
      name: "a loan's terms",
      type: async (page) => {
        await page.getByRole("button", { name: "+ Add account" }).click();
        await addAccountInDialog(page, "Car Loan", { type: "loan", balance: "10000" });
        await page.getByRole("button", { name: "Amortization…" }).click();
        await page.getByLabel("Interest rate").fill("5");
      },
      entered: ["SELECT COUNT(*) FROM loans WHERE rate = 5", "1"],
    },
  ]);

  // The loan's bill: Enter shows it while nothing changed, and replaces it once the escrow changed.
  const pay = page.getByRole("dialog", { name: "Schedule Car Loan payment" });
  await page.getByRole("button", { name: "Schedule payment…" }).click();
  await pay.getByRole("button", { name: "Schedule", exact: true }).click();
  await pay.waitFor({ state: "detached" });
  const openPayment = async () => {
    await page.locator(".sidebar nav.accounts button", { hasText: "Car Loan" }).click();
    await page.getByRole("button", { name: "Amortization…" }).click();
    await page.getByRole("button", { name: "Schedule payment…" }).click();
  };
  await openPayment();
  await pay.getByLabel("Pay from").press("Enter");
  await pay.waitFor({ state: "detached" });
  assert.equal(sqlite(books, "SELECT COUNT(*) FROM recurring WHERE splits LIKE '%Escrow%'"), "0");
  await openPayment();
  await pay.getByLabel("Escrow / other amount (optional)").fill("475");
  await pay.getByLabel("Escrow / other amount (optional)").press("Enter");
  await pay.waitFor({ state: "detached" });
  await eventually(() => Promise.resolve(sqlite(books, "SELECT COUNT(*) FROM recurring WHERE splits LIKE '%-47500%'")), "1", "Enter replaced the bill");
  // Typed again and not entered: a logout enters it.
  await loggedOut(page, books, [
    {
      name: "a loan's escrow",
      type: async () => {
        await openPayment();
        await pay.getByLabel("Escrow / other amount (optional)").fill("500");
      },
      entered: ["SELECT COUNT(*) FROM recurring WHERE splits LIKE '%-50000%'", "1"],
    },
  ]);

  // A reconciliation is offered for entering only once it can be finished; until then the question
  // says why, and offers Discard and Cancel.
  await page.locator(".sidebar nav.accounts button", { hasText: "Everyday Bank" }).click();
  const reconcile = async (balance: string) => {
    await page.getByRole("button", { name: "Reconcile…" }).click();
    await page.getByRole("dialog", { name: "Reconcile" }).getByLabel("Statement ending balance").fill(balance);
    await page.getByRole("dialog", { name: "Reconcile" }).getByRole("button", { name: "Next" }).click();
  };
  await reconcile("12");
  const unfinished = question(page, "Discard the reconciliation you are doing?");
  const notFinished = closing(page, "ask");
  await unfinished.waitFor();
  assert.deepEqual(await unfinished.locator("footer button").allInnerTexts(), ["Cancel", "Discard"]);
  assert.match(await unfinished.locator("p").innerText(), /only once its difference is 0/);
  await page.keyboard.press("Enter");
  assert.equal(await notFinished, false, "Enter on the question's focused Cancel keeps the window open");
  await page.getByRole("button", { name: "Finish later" }).click();
  await reconcile("0");
  const finished = closing(page, "ask");
  await question(page, "Enter the reconciliation you are doing?").getByRole("button", { name: "Enter" }).click();
  assert.equal(await finished, true);
  assert.equal(sqlite(books, "SELECT COUNT(*) FROM meta WHERE key LIKE 'reconcile:%'"), "1");

  // A field saved when left keeps what is typed in it while the question shows: the question tells
  // the truth and Discard leaves the books as they were; after Cancel, leaving the field saves it.
  for (const field of [
    {
      view: "Budget",
      input: () => page.getByLabel("Budget for Food", { exact: true }),
      typed: "850",
      title: "Enter the budget amount for Food?",
      books: ["SELECT amount FROM budgets", "85000"],
    },
    {
      view: "Settings",
      input: () => page.getByLabel("Account name").and(page.locator('[value="Unsaved Acct"]')),
      typed: "Unsaved Z",
      title: "Enter the new name of Unsaved Acct?",
      books: ["SELECT GROUP_CONCAT(name) FROM accounts WHERE name LIKE 'Unsaved%'", "Unsaved Z"],
    },
  ]) {
    const [query, after] = field.books;
    await view(page, field.view);
    await field.input().fill(field.typed);
    const typedAt = sent.length;
    const discarded = closing(page, "ask");
    await question(page, field.title).waitFor();
    await question(page, field.title).getByRole("button", { name: "Discard" }).click();
    assert.equal(await discarded, true);
    const cancelled = closing(page, "ask");
    await question(page, field.title).getByRole("button", { name: "Cancel" }).click();
    assert.equal(await cancelled, false);
    assert.equal(await field.input().inputValue(), field.typed, "Cancel kept the typing");
    const leftAt = sent.length;
    await page.locator(".page h1").first().click();
    await eventually(() => Promise.resolve(sqlite(books, query)), after, "leaving the field saved it");
    // A save still on its way when the question showed is sent before the field is left: the
    // question, Discard and Cancel wrote nothing, and the books held what they held until the field was left.
    assert.deepEqual(writes(sent.slice(typedAt, leftAt)), [], `${field.title} asked, discarded and cancelled with the books as they were`);
  }

  // The File menu's click saves no field behind the question: Discard switches with the books as they were.
  await view(page, "Budget");
  await page.getByLabel("Budget for Food", { exact: true }).fill("900");
  const menuAt = sent.length;
  await fileCommand(page, "New file…", join(folder, "Third.sorvik"));
  await question(page, "Enter the budget amount for Food?").waitFor();
  const switched = page.waitForEvent("load");
  await question(page, "Enter the budget amount for Food?").getByRole("button", { name: "Discard" }).click();
  await switched;
  // What the menu's click and the question sent went before the switch: none of it wrote.
  const switchAt = sent.indexOf("db_switch", menuAt);
  assert.ok(switchAt > menuAt);
  assert.deepEqual(writes(sent.slice(menuAt, switchAt)), [], "the menu's click saved nothing");
  assert.equal(sqlite(books, "SELECT amount FROM budgets"), "85000", "Discard switched with the books as they were");

  assert.deepEqual(problems, []);
  console.log(
    "typed work: asked before a switch (Cancel keeps it, Enter enters it) and before the window closes over a dialog; entered by a logout in every dialog, form and field; nothing asked with nothing typed",
  );
} finally {
  await browser.close();
  server.close();
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
