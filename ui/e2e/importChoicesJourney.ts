// What an import writes is what the person chose last, on the host road: the built page in Debian's
// chromium with its commands answered by the real host (host_pipe), held back by the journey while
// the preview is read again. Twice, a file of two accounts each new to the books:
// - a target chosen for one account (the second time, changed again) and one for the other, made
//   while the preview is still read for earlier ones, the first with a press of Import at once: the
//   cards show the choices, Import and the ticks wait, and once read the preview goes to both;
// - Import pressed twice, its commands held: the preview takes no change while it is imported, says
//   it is importing while its entries are written, and is imported once.
// With a FOLDER it writes screenshots of the preview being read again there at 960×600 and 1360×900.
// Usage: tsx e2e/importChoicesJourney.ts <built page directory> <host_pipe tool> [FOLDER]

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { createAccount } from "../src/core/accounts";
import { commandDriver } from "../src/core/commandDriver";
import { openDb } from "../src/core/openDb";
import { importingText, previewReadingText } from "../src/import/importScreenTexts";
import { commandGate } from "./commandGate";
import { chooseFile, footer, importAnother, importButton, openImport, previewCard, readingCards } from "./importSteps";
import { startHostJourney } from "./hostJourney";
import { eventually, until } from "./pageSteps";

const [dist, tool, shots] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: importChoicesJourney.ts <built page directory> <host_pipe tool> [FOLDER]");

// While set, every command of the page waits for it before the host receives it.
let held: Promise<void> | null = null;
let release: () => void = () => undefined;
const holdCommands = () => {
  held = new Promise<void>((resolve) => (release = resolve));
};
const releaseCommands = () => {
  held = null;
  release();
};
// While shut, the import's writes wait.
const writes = commandGate();

const journey = await startHostJourney(
  dist,
  tool,
  async (db) => {
    await createAccount(db, { name: "Everyday", type: "checking" });
    await createAccount(db, { name: "Savings", type: "savings" });
  },
  "2025-06-30",
  { hold: (cmd) => held ?? (cmd === "import_rows" ? writes.pass() : Promise.resolve()) },
);
const { page, problems } = journey;

/** A QIF file of a checking account of two entries and a card of one, on days of the given month. */
const file = (month: number) => `!Account
NChecking
TBank
^
!Type:Bank
D${month}/3/2025
T-20.00
PBakery
^
D${month}/4/2025
T-35.50
PHardware
^
!Account
NVisa
TCCard
^
!Type:CCard
D${month}/5/2025
T-12.00
PCinema
^
`;

const targetBox = (heading: string) => previewCard(page, heading).getByLabel(`Target of ${heading}`);
const targetOf = (heading: string) => targetBox(heading).locator("option:checked").innerText();

async function shot(name: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[960, 600], [1360, 900]]) {
    await page.setViewportSize({ width, height });
    await page.locator(".preview-foot").scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/${name}-${width}.png` });
  }
}

/** Chooses a target and presses Import in one turn of the page, before it is drawn again (as a script could). */
async function chooseAndPress(heading: string, target: string): Promise<void> {
  await targetBox(heading).focus();
  await targetBox(heading).locator("option", { hasText: target }).waitFor({ state: "attached" });
  await targetBox(heading).evaluate((box, label) => {
    const select = box as HTMLSelectElement;
    select.value = [...select.options].find((option) => option.text === label)!.value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
    document.querySelector<HTMLButtonElement>(".preview-foot button.primary")!.click();
  }, target);
}

/**
 * The choices, made while the preview is still read for the ones before: [account of the file,
 * target]; the first one with a press of Import at once.
 */
async function chooseWhileReading(page: Page, choices: [string, string][]): Promise<void> {
  holdCommands();
  for (const [at, [heading, target]] of choices.entries()) {
    if (at === 0) await chooseAndPress(heading, target);
    else {
      await targetBox(heading).focus();
      await targetBox(heading).selectOption({ label: target });
    }
    await until(() => targetBox(heading).locator("option:checked"), target);
    assert.ok(await importButton(page).isDisabled(), `Import is offered while the preview is read for ${heading} → ${target}`);
  }
  await until(() => footer(page), previewReadingText);
  assert.ok(await page.getByLabel("Include 2025-0", { exact: false }).first().isDisabled(), "an entry read for an earlier target takes a tick");
  // A press that gets through would write the preview read for the targets turned away from.
  await importButton(page).click({ force: true });
  await shot("preview-reading");
  releaseCommands();
  await eventually(() => readingCards(page).count(), 0);
}

const books = await openDb(commandDriver(journey.host.call));
/** Entries of the books in each account, by name. */
const entriesByAccount = () =>
  books.query("SELECT a.name, COUNT(t.id) AS n FROM accounts a LEFT JOIN transactions t ON t.account_id = a.id GROUP BY a.id ORDER BY a.name");

try {
  await openImport(page);
  const rounds: [number, [string, string][]][] = [
    [5, [["Checking", "Everyday"], ["Visa", "Savings"]]],
    [6, [["Checking", "Savings"], ["Visa", "Savings"], ["Checking", "Everyday"]]],
  ];
  for (const [round, [month, choices]] of rounds.entries()) {
    await chooseFile(page, `statement-${month}.qif`, file(month));
    assert.deepEqual([await targetOf("Checking"), await targetOf("Visa")], ["Create new account", "Create new account"]);
    await chooseWhileReading(page, choices);
    assert.equal(await page.locator(".import h1").innerText(), "Import", "imported before the preview was read for the targets chosen");
    assert.deepEqual([await targetOf("Checking"), await targetOf("Visa")], ["Everyday", "Savings"]);
    assert.equal(await previewCard(page, "Visa").getByLabel("New account name for Visa").count(), 0);
    await until(() => footer(page), "3 items will be imported · 0 likely duplicates skipped");

    // Pressed twice, its commands held: nothing of the preview changes meanwhile, and it is imported once.
    holdCommands();
    writes.shut();
    await importButton(page).dblclick();
    assert.ok(await targetBox("Checking").isDisabled(), "a target changes while the preview is imported");
    assert.ok(await page.getByLabel(`Include 2025-0${month}-03 Bakery`).isDisabled(), "a tick changes while the preview is imported");
    releaseCommands();
    await until(() => footer(page), importingText);
    assert.ok(await importButton(page).isDisabled(), "Import is offered while the entries are written");
    writes.open();
    await page.locator(".import h1", { hasText: "Import complete" }).waitFor();
    assert.equal(await page.locator(".import .card p").first().innerText(), "3 transactions and 0 investment transactions imported; 0 skipped; 0 accounts created.");
    const each = 2 * (round + 1);
    assert.deepEqual(await entriesByAccount(), [
      { name: "Everyday", n: each },
      { name: "Savings", n: each / 2 },
    ]);
    await importAnother(page);
  }
  assert.deepEqual(problems, []);
  console.log("import choices journey: targets chosen while the preview was read again imported there, twice; Import pressed twice imported once");
} finally {
  await journey.close();
}
