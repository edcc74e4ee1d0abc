// Names of other scripts kept in a plain browser (Debian's chromium) on an empty file, each tried by
// the keyboard and again by the mouse or a paste: a payee typed again in other capitals fills the
// new row from its last transaction and makes no second payee; a category typed in other capitals
// files under the one stored; the payee list offers a name for what is typed in any capitals; the
// filter finds words of other scripts typed or pasted as the register shows them, and the rows it
// shows while the search runs stay once the search answers.
// Usage: tsx e2e/namesJourney.ts <built page directory>

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, eventually, toast } from "./pageSteps";

const dist = process.argv[2];
if (!dist) throw new Error("usage: namesJourney.ts <built page directory>");

const rows = (page: Page) => page.locator(".register .rows > .grid.row");
const newRow = (page: Page) => page.locator(".editing.new");
const offered = (page: Page) => page.getByRole("listbox").getByRole("option").allInnerTexts();
const fieldValue = (page: Page, label: string) => newRow(page).getByLabel(label).inputValue();
/** The payment and category of the new row, read together: the payee's last transaction fills both. */
const filled = (page: Page) => () => Promise.all([fieldValue(page, "Payment"), fieldValue(page, "Category")]);

/** Enters a transaction in the new row and waits for its row. */
async function enter(page: Page, date: string, payee: string, category: string, memo: string, payment: string): Promise<void> {
  const before = await rows(page).count();
  await newRow(page).getByLabel("Date").fill(date);
  await newRow(page).getByLabel("Payee").fill(payee);
  await newRow(page).getByLabel("Category").fill(category);
  await newRow(page).getByLabel("Memo").fill(memo);
  await newRow(page).getByLabel("Payment").fill(payment);
  await newRow(page).getByLabel("Payment").press("Enter");
  await eventually(() => rows(page).count(), before + 1);
}

/** The payee, category and memo of each row the list shows once it is the search's answer; null before. */
const answered = (page: Page) =>
  page.evaluate(() => {
    const list = document.querySelector(".register .rows");
    if (list?.getAttribute("data-full") !== "1") return null;
    return [...list.querySelectorAll(":scope > .grid.row")].map((row) => [...row.children].slice(2, 5).map((cell) => cell.textContent).join("|"));
  });

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await page.goto(`${url}?empty`);
  await toast(page, "changes live in memory only");
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Girokonto", { type: "checking", balance: "1,000", asOf: "1/1/2024" });
  await page.locator(".register h1", { hasText: "Girokonto" }).waitFor();

  await enter(page, "2024-03-01", "Müller GmbH", "Gebühren", "", "12.50");
  await enter(page, "2024-03-02", "Überweisung Miete", "", "März", "800");
  await enter(page, "2024-03-03", "ΔΕΗ λογαριασμός", "Strom", "", "60");
  await enter(page, "2024-03-04", "İstanbul Kebap", "Essen", "", "9");
  await enter(page, "2024-03-05", "Rent", "", "Привет мир", "5");
  await enter(page, "2024-03-06", "Rent", "", "Émile Zola", "6");
  await enter(page, "2024-03-07", "Rent", "", "Πληρωμή ενοικίου", "7");

  // The payee typed in capitals at the keyboard: Tab fills the row from its last transaction and
  // Enter saves it under the payee stored first.
  await newRow(page).getByLabel("Payee").focus();
  await page.keyboard.type("MÜLLER GMBH");
  await page.keyboard.press("Tab");
  await eventually(filled(page), ["12.50", "Gebühren"], "the row filled from the payee's last transaction");
  await page.keyboard.press("Enter");
  await eventually(() => rows(page).filter({ hasText: "Müller GmbH" }).count(), 2);
  // Again by the mouse: the list offers the one payee for "mül", and leaving the field fills the row.
  await newRow(page).getByLabel("Payee").pressSequentially("mül");
  await eventually(() => offered(page), ["Müller GmbH"], "the list offered for what is typed");
  await page.getByRole("option", { name: "Müller GmbH" }).click();
  await newRow(page).getByLabel("Memo").click();
  await eventually(filled(page), ["12.50", "Gebühren"], "the row filled from the payee's last transaction");
  await newRow(page).getByLabel("Memo").press("Escape");

  // The payee list offers İstanbul Kebap for "istanbul".
  await newRow(page).getByLabel("Payee").pressSequentially("istanbul");
  await eventually(() => offered(page), ["İstanbul Kebap"], "the list offered for what is typed");
  await newRow(page).getByLabel("Payee").press("Escape");
  await newRow(page).getByLabel("Payee").press("Escape");

  // A category typed in capitals files under the stored one, by Enter and by the Enter button.
  for (const [typed, save] of [["GEBÜHREN", "key"], ["gebühren", "mouse"]]) {
    await newRow(page).getByLabel("Payee").fill(`Bank ${save}`);
    await newRow(page).getByLabel("Category").pressSequentially(typed);
    await newRow(page).getByLabel("Payment").fill("1");
    if (save === "key") await newRow(page).getByLabel("Payment").press("Enter");
    else await newRow(page).getByRole("button", { name: "Enter" }).click();
    await rows(page).filter({ hasText: `Bank ${save}` }).filter({ hasText: "Gebühren" }).waitFor();
  }
  await newRow(page).getByLabel("Category").pressSequentially("GEB");
  await eventually(() => offered(page), ["Gebühren"], "the list offered for what is typed");
  await newRow(page).getByLabel("Category").press("Escape");
  await newRow(page).getByLabel("Category").press("Escape");

  // The filter finds words of other scripts as shown: typed at the keyboard, then pasted.
  const search = page.locator(".register .search");
  for (const [typed, found] of [
    ["Überweisung", ["Überweisung Miete||März"]],
    ["ΔΕΗ", ["ΔΕΗ λογαριασμός|Strom|"]],
    ["istanbul", ["İstanbul Kebap|Essen|"]],
  ]) {
    await search.fill("");
    await search.pressSequentially(typed as string, { delay: 30 });
    await eventually(() => answered(page), found, typed as string);
    assert.match(await page.locator(".page-head .sub").innerText(), /· 1 match$/);
  }
  for (const pasted of ["Привет мир", "Émile Zola", "Πληρωμή ενοικίου"]) {
    await search.focus();
    await search.selectText();
    await page.keyboard.insertText(pasted);
    await eventually(() => answered(page), [`Rent||${pasted}`], pasted);
  }
  await search.fill("");

  assert.deepEqual(problems, []);
  console.log("names journey: done");
} finally {
  await browser.close();
  server.close();
}
