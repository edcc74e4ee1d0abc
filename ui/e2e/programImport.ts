// The import view in the real program (WebKitGTK under Xvfb), driven through the engine's remote
// inspector on an empty data file: the welcome page's import choices, a Quicken for Mac package
// chosen in the program's folder dialog, read and imported, one cut short refused in words, one with
// a transfer split on both sides booked once (again after its undo), the file card, a QIF preview and its
// import, a household's transfer to euros between two new accounts given their currencies in the
// preview, the CSV step, a yen statement with its balance check, a broker's
// statement with its holdings check, a category list alone, an undone import's result page, the
// preview of a 10,000-entry OFX file, a QIF preview read
// again when Ctrl+Z undoes the import it duplicates, the large QIF screen with a file chosen in the
// program's own file dialog (answered with xdotool), its stage let go when Ctrl+Z changes the books
// under it, a small file that screen offers another date order for and tells what it leaves
// out, a split entry whose lines fall short of its total on both QIF roads with their warnings, the
// warnings of a transfer's choices on the large QIF screen,
// payees in CDATA, amounts rounded to the digits kept on both roads, a transfer in without a
// total and a card of more warnings than it lists; each import is undone again with Ctrl+Z. Prints how long the 10,000-entry preview took to draw and how long
// a page of the large QIF preview took, press to drawn frame. With a folder, screenshots of every
// page are written there at both window sizes.
// Usage: tsx --experimental-websocket e2e/programImport.ts <inspector port> <large QIF file> [screenshot folder]

import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { benchOfx } from "../scripts/importBenchFiles";
import { damagedQuickenMessage } from "../src/import/quickenMac";
import { householdStore, QuickenMacStore } from "../src/import/quickenMacFixtures";
import { brokerageQif } from "./brokerageQif";
import { patience } from "./pageSteps";
import { answerFileDialog, resizeWindow, screenshot } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const port = Number(process.argv[2]);
const largeQif = process.argv[3];
const shots = process.argv[4];
if (!port || !largeQif) throw new Error("usage: programImport.ts <inspector port> <large QIF file> [screenshot folder]");
const sizes: [number, number][] = shots ? [[1360, 900], [960, 600]] : [[1360, 900]];

// A small QIF file that the large QIF screen cannot take as it is, beside the large one.
const brokerageFile = join(dirname(largeQif), "brokerage.qif");
writeFileSync(brokerageFile, brokerageQif);

// A small QIF file of what both QIF roads keep and say: a split entry whose lines fall short of its
// total, a section neither reads, and investment records after a bank account's with no account
// record between. Its dates read alike in every date order, which the view keeps from file to file.
const splitTotalQif = [
  "!Type:Bank", "D2024-03-08", "T-60.00", "PHARDWARE", "SHome:Repairs", "$-40.00", "SHome:Garden", "$-25.00", "^",
  "D2024-03-09", "T-12.00", "PBakery", "^",
  "!Type:Cardname", "NVisa", "^", "NAmex", "^",
  "!Type:Invst", "D2020-02-14", "NBuy", "YAAPL", "I32.00", "Q376", "O10", "^",
].join("\n");
const splitTotalFile = join(dirname(largeQif), "split-total.qif");
writeFileSync(splitTotalFile, splitTotalQif);
const splitWarning = "Split lines of HARDWARE on 2024-03-08 add up to -65.00, its total is -60.00: the difference, 5.00, is left uncategorised";

// A QIF file of an amount with more decimals than it keeps, for the large QIF screen; a bank's and a
// broker's OFX statements, with an amount rounded, a transfer in without a TOTAL and a negative unit
// price; a QIF file of more warnings than the card lists, of two kinds.
const roundedQifFile = join(dirname(largeQif), "rounded.qif");
writeFileSync(roundedQifFile, "!Type:Bank\nD2024-01-05\nT-12.345\nPAcme\n^\n");
const roundedWarning = 'Amount "-12.345" on 2024-01-05 (Acme) rounded to -12.35 (2 decimals kept)';
const transferOfx =
  "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>1234</BANKACCTFROM><BANKTRANLIST>" +
  "<STMTTRN><DTPOSTED>20240105<TRNAMT>115.8331<FITID>r1<NAME><![CDATA[Refund  ]]></STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>" +
  "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>9876</INVACCTFROM><INVTRANLIST>" +
  "<TRANSFER><INVTRAN><FITID>t1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>ACME</SECID><UNITS>25<TFERACTION>IN<AVGCOSTBASIS>40.00<UNITPRICE>44.00</TRANSFER>" +
  "<SELLSTOCK><INVSELL><INVTRAN><FITID>s1<DTTRADE>20240106</INVTRAN><SECID><UNIQUEID>ACME</SECID><UNITS>-2<UNITPRICE>-50.00<TOTAL>100.00</INVSELL></SELLSTOCK>" +
  "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>";
const manyWarningsQif = `!Type:Bank\n${"D2024-01-05\nT-1.006\nPShop\n^\n".repeat(1000)}!Type:Invst\nD2024-01-06\nNFoo\n^\n`;
const householdQif =
  "!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD5/12'24\nT-110.00\nL[Euro Account]\n^\nD5/13'24\nT-4.50\nPCafe\n^\n" +
  "!Account\nNEuro Account\nTBank\n^\n!Type:Bank\nD5/12'24\nT100.00\nL[Current]\n^\n";
const skipWarning = 'Skipped 2 records under "!Type:Cardname", a section this program does not read';
// The household's transfer to euros on the large QIF screen, which offers no currency for a new
// account, and a day on which one transfer had two lines to choose from: told in the page's words.
const transfersQifFile = join(dirname(largeQif), "transfers.qif");
writeFileSync(
  transfersQifFile,
  "!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD2024-05-12\nT-110.00\nL[Euro Account]\n^\nD2024-05-14\nT-5.00\nPRent\nL[Savings]\n^\n" +
    "D2024-05-14\nT-5.00\nPGym\nL[Savings]\n^\n!Account\nNEuro Account\nTBank\n^\n!Type:Bank\nD2024-05-12\nT100.00\nL[Current]\n^\n" +
    "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD2024-05-14\nT5.00\nPGym\nL[Current]\n^\n",
);
const transferWarnings = [
  "These look like the two sides of one transfer between currencies: Current -110.00 and Euro Account 100.00 on 2024-05-12 name each other, " +
    "but both accounts are kept in USD, so each would be booked with an other side of its own. Add the account in its currency first",
  "More than one line could be the other side of a transfer between Current and Savings on 2024-05-14: paired Current -5.00 Gym with Savings 5.00 Gym; " +
    "booked with an other side of its own Current -5.00 Rent. Check them after import",
];

// A household's Quicken for Mac package beside the large QIF file.
const quickenPackage = join(dirname(largeQif), "Household.quicken");
mkdirSync(quickenPackage, { recursive: true });
writeFileSync(join(quickenPackage, "data"), await householdStore().store.bytes());

// A package cut short, and one whose two accounts hold a transfer split on both sides.
const damagedPackage = join(dirname(largeQif), "Damaged.quicken");
mkdirSync(damagedPackage, { recursive: true });
writeFileSync(join(damagedPackage, "data"), (await householdStore().store.bytes()).slice(0, 30_000));
const transferPackage = join(dirname(largeQif), "Transfers.quicken");
mkdirSync(transferPackage, { recursive: true });
{
  const s = new QuickenMacStore();
  const household = s.account("Household", "CHECKING", "USD", { ZGUID: "P-HOME" });
  const holiday = s.account("Holiday Fund", "SAVINGS", "USD", { ZGUID: "P-HOLIDAY" });
  s.txn(household, { entered: "2024-05-11" }, [{ amount: -100, quickenId: 401, transfer: "402" }, { amount: -20, category: s.category("Food", 1) }]);
  s.txn(holiday, { entered: "2024-05-11" }, [{ amount: 100, quickenId: 402, transfer: "401" }, { amount: 5, category: s.category("Bonus", 2) }]);
  writeFileSync(join(transferPackage, "data"), await s.bytes());
}

const fixture = (name: string) => readFileSync(new URL(`../../tests/fixtures/import/${name}`, import.meta.url));

// Page-side helpers, sent as text: a press on a control found by its text, the wait for the first
// frame that shows an element (holding a text), the first notice after a number in the page's
// record of notices (a toast may be gone before a slow run looks), a file given to the import
// view's file input, and the frame's undo key.
const pageHelpers = `
  window.__imp = {
    press(selector, text) {
      const found = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text));
      if (!found) throw new Error("nothing to press: " + selector + " " + text);
      found.click();
    },
    shown(selector, text = "") {
      return new Promise((resolve, reject) => {
        const until = performance.now() + ${patience};
        const look = () => {
          if ([...document.querySelectorAll(selector)].some((e) => e.textContent.includes(text))) return requestAnimationFrame(() => resolve(performance.now()));
          if (performance.now() > until) return reject(new Error("not shown: " + selector + " " + text));
          requestAnimationFrame(look);
        };
        look();
      });
    },
    notice(after) {
      return new Promise((resolve, reject) => {
        const until = performance.now() + ${patience};
        const look = () => {
          const notice = bramloftNotices.find((n) => n.seq > after);
          if (notice) return resolve(notice.text);
          if (performance.now() > until) return reject(new Error("no notice after " + after));
          setTimeout(look, 50);
        };
        look();
      });
    },
    parts: [],
    choose(name) {
      const bytes = Uint8Array.from(atob(this.parts.join("")), (c) => c.charCodeAt(0));
      this.parts = [];
      const files = new DataTransfer();
      files.items.add(new File([bytes], name));
      const input = document.querySelector('input[aria-label="Import file"]');
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    },
    undo() {
      document.activeElement?.blur();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true }));
    },
  };
`;

const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const press = (selector: string, text: string) => run(`__imp.press(args[0], args[1])`, selector, text);
const shown = (selector: string, text = "") => run<number>(`return __imp.shown(args[0], args[1])`, selector, text);
const view = (label: string) => press(".sidebar .views button", label);
// The inspector's messages carry a file's text in parts: one large message closes its socket.
const messagePart = 32 * 1024;

async function send(contents: Buffer): Promise<void> {
  const text = contents.toString("base64");
  for (let at = 0; at < text.length; at += messagePart) await run(`__imp.parts.push(args[0])`, text.slice(at, at + messagePart));
}

async function choose(name: string, contents: Buffer): Promise<void> {
  await send(contents);
  await run(`__imp.choose(args[0])`, name);
}

let width = 0;
async function shot(name: string): Promise<void> {
  if (!shots) return;
  await screenshot(`${shots}/${name}-${width}.png`);
}

async function undo(): Promise<void> {
  const before = await run<number>(`return bramloftNotices.at(-1)?.seq ?? 0`);
  await run(`__imp.undo()`);
  assert.equal(await run<string>(`return __imp.notice(args[0])`, before), "Undid: Import");
  await run(`document.querySelector(".toast")?.click()`);
}

const median = (times: number[]) => [...times].sort((a, b) => a - b)[times.length >> 1];
const p95 = (times: number[]) => [...times].sort((a, b) => a - b)[Math.ceil(times.length * 0.95) - 1];

await run(pageHelpers);
await shown(".sidebar .brand");
const figures: string[] = [];

async function resize(w: number, h: number): Promise<void> {
  width = w;
  if (!shots) return;
  await resizeWindow(page, w, h);
}

for (const [w, h] of sizes) {
  await resize(w, h);
  await shown(".welcome", "Coming from Quicken?");
  await shot("welcome");
}

for (const [w, h] of sizes) {
  await resize(w, h);
  if (w === sizes[0][0]) await press(".welcome .choice", "Import from Microsoft Money");
  else await view("Import");
  await shown(".import .card.drop");
  await shot("import-main");

  // A Quicken for Mac package, chosen as the folder it is outside a Mac, read through the host's
  // snapshot of it.
  await press(".import .quicken button", "Choose Quicken file…");
  await answerFileDialog("Quicken for Mac file (.quicken)", quickenPackage, "folder");
  await shown(".import .file-name", "Household.quicken");
  await shown(".import .preview-account");
  await shot("import-preview-quicken");
  await press(".preview-foot button", "Import");
  await shown(".import h1", "Import complete");
  await shot("import-result-quicken");
  await undo();
  await press(".import button", "Import another file");

  // A package cut short is refused in words naming no copy of it; a transfer split on both sides is
  // booked once, again after its undo, and read a third time as duplicates.
  await press(".import .quicken button", "Choose Quicken file…");
  await answerFileDialog("Quicken for Mac file (.quicken)", damagedPackage, "folder");
  await shown(".import .card.error", damagedQuickenMessage);
  await shot("import-quicken-damaged");
  for (const round of ["first", "after the undo"]) {
    await press(".import .quicken button", "Choose Quicken file…");
    await answerFileDialog("Quicken for Mac file (.quicken)", transferPackage, "folder");
    await shown(".import .file-name", "Transfers.quicken");
    await shown(".import .preview-account");
    await press(".preview-foot button", "Import");
    await shown(".import .card p", "2 transactions and 0 investment transactions imported; 0 skipped; 2 accounts created.");
    // The sidebar is drawn again after the result card: wait for its figures before reading them.
    await shown(".sidebar .accounts", "-$120.00");
    const sidebar = await run<string>(`return document.querySelector(".sidebar .accounts").innerText`);
    assert.match(sidebar, /Holiday Fund\s+\$105\.00\s+Household\s+-\$120\.00\s/, round);
    if (round === "first") await undo();
    await press(".import button", "Import another file");
  }
  await press(".import .quicken button", "Choose Quicken file…");
  await answerFileDialog("Quicken for Mac file (.quicken)", transferPackage, "folder");
  await shown(".import .file-name", "Transfers.quicken");
  await shown(".import .preview-account");
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".import-preview tbody .badge")].map((b) => b.textContent)`), ["Duplicate", "Duplicate"]);
  await press(".import button", "Start over");
  await undo();

  await choose("books.qif", fixture("books.qif"));
  await shown(".import .preview-account");
  await shot("import-preview");
  await press(".preview-foot button", "Import");
  await shown(".import h1", "Import complete");
  await shot("import-result");
  await undo();
  await shown(".import .card p", "This import was undone: nothing of it is left in the books.");
  await shot("import-result-undone");
  await press(".import button", "Import another file");

  // A category list alone: what it adds, imported.
  await choose("categories.qif", Buffer.from("!Type:Cat\nNPets\nE\n^\nNPets:Vet\nE\n^\n"));
  await shown(".preview-foot span", "2 categories will be added");
  await shot("import-preview-categories");
  await press(".preview-foot button", "Import");
  await shown(".import .card p", "2 categories added.");
  await shot("import-result-categories");
  await undo();
  await press(".import button", "Import another file");

  // A household's transfer to euros, both accounts new: said as one transfer between currencies until
  // the euro account is given its currency, which keeps the name and the untick given meanwhile.
  await choose("household.qif", Buffer.from(householdQif));
  await shown(".import .card.warn li", "These look like the two sides of one transfer between currencies: Current -110.00 and Euro Account 100.00 on 2024-05-12");
  await run(`const name = document.querySelector('input[aria-label="New account name for Current"]');
    name.value = "Main";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    document.querySelector('input[aria-label="Include 2024-05-13 Cafe"]').click();`);
  await shown(".preview-foot span", "2 items will be imported");
  await shot("import-preview-currency-warning");
  await run(`const currency = document.querySelector('select[aria-label="New account currency for Euro Account"]');
    currency.value = "EUR";
    currency.dispatchEvent(new Event("change", { bubbles: true }));`);
  await shown(".import-preview .badge", "Transfer (other side)");
  await shown(".preview-foot span", "1 item will be imported");
  assert.equal(await run<number>(`return document.querySelectorAll(".import .card.warn").length`), 0);
  assert.deepEqual(
    await run<[string, boolean]>(`return [document.querySelector('input[aria-label="New account name for Current"]').value, document.querySelector('input[aria-label="Include 2024-05-13 Cafe"]').checked]`),
    ["Main", false],
  );
  await shot("import-preview-currency-chosen");
  await press(".preview-foot button", "Import");
  await shown(".import .card p", "1 transaction and 0 investment transactions imported; 2 skipped; 2 accounts created.");
  await shown(".sidebar .accounts", "€100.00");
  assert.match(await run<string>(`return document.querySelector(".sidebar .accounts").innerText`), /Euro Account\n+€100\.00\n+Main\n+-\$110\.00/);
  await undo();
  await press(".import button", "Import another file");

  await choose("debit-credit.csv", fixture("debit-credit.csv"));
  await shown(".import .csv-step");
  await shot("import-csv");
  await press(".import button", "Start over");

  // A bank's statement with money out and in in two columns; one whose dates read in no order.
  await choose("statement.csv", Buffer.from("Date,Description,Debit Amount,Credit Amount,Balance\n01/05/2024,COFFEE SHOP,4.50,,995.50\n01/06/2024,PAYROLL,,1200.00,2195.50\n"));
  await shown(".import .csv-step");
  await press(".csv-step button", "Preview");
  await shown(".import-preview td.num", "1,200.00");
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".import-preview td.num")].map((td) => td.textContent)`), ["-4.50", "1,200.00"]);
  await shot("import-csv-preview");
  await press(".import button", "Start over");
  await choose("spelled.csv", Buffer.from("Date,Description,Amount\n05 Jan 2024,COFFEE SHOP,-4.50\n"));
  await shown(".import .csv-step");
  await press(".csv-step button", "Preview");
  await shown(".import .card.warn", "No transactions were found in this file (no entry could be read: Row 1: could not read date/amount).");
  assert.equal(await run<boolean>(`return !document.querySelector(".preview-foot")`), true);
  await shot("import-csv-nothing-found");
  await press(".import button", "Start over");

  // An amount of 400 digits starts unticked and is left out.
  await choose("unreadable.qif", Buffer.from(`!Type:Bank\nD1/5/24\nT${"9".repeat(400)}\nPAcme\n^\nD1/6/24\nT-5.00\nPShop\n^\nD1/7/24\nT-3.00\nPBakery\n^\n`));
  await shown(".import .card.warn li", "on 2024-01-05 (Acme): left unticked (imported as 0 if ticked)");
  assert.deepEqual(await run<boolean[]>(`return [...document.querySelectorAll(".import-preview tbody input")].map((box) => box.checked)`), [false, true, true]);
  await shot("import-preview-unreadable");
  await press(".preview-foot button", "Import");
  await shown(".import .card p", "2 transactions and 0 investment transactions imported; 1 skipped");
  await undo();
  await press(".import button", "Import another file");

  // The split entry shows its total and its lines, the difference among them; the trade its worth.
  await choose("split-total.qif", Buffer.from(splitTotalQif));
  await shown(".import .card.warn li", splitWarning);
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".import .card.warn li")].map((li) => li.textContent)`), [splitWarning, skipWarning]);
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".import-preview tbody td.num")].map((td) => td.textContent)`), ["-60.00", "-12.00", "12,042.00"]);
  await shown(".import-preview td", "Split (3)");
  await shot("import-preview-split-total");
  await press(".import button", "Start over");

  await choose("yen.ofx", fixture("yen.ofx"));
  await shown(".import .preview-account");
  await shot("import-preview-yen");
  await press(".preview-foot button", "Import");
  await shown(".import .check", "matches the bank");
  await shot("import-result-balance");
  await undo();
  await press(".import button", "Import another file");

  await choose("brokerage.qfx", fixture("brokerage.qfx"));
  await shown(".import .preview-account");
  await shot("import-preview-broker");
  await press(".preview-foot button", "Import");
  await shown(".import .check", "holdings check");
  await shot("import-result-holdings");
  await undo();
  await press(".import button", "Import another file");

  // CDATA payees, an amount rounded with its warning, a transfer in worth its units at their price.
  await choose("cdata.ofx", fixture("cdata.ofx"));
  await shown(".import-preview td", "EFTPOS WDL HANDYWAY ALDI STORE");
  await shot("import-preview-cdata");
  await press(".import button", "Start over");
  await choose("transfer.ofx", Buffer.from(transferOfx));
  await shown(".import .card.warn li", 'Amount "115.8331" on 2024-01-05 (Refund) rounded to 115.83 (2 decimals kept)');
  await shown(".import .card.warn li", 'Negative unit price "-50.00" on 2024-01-06 (ACME) read as 50');
  await shown(".import-preview td.num", "1,100.00");
  await shot("import-preview-transfer");
  await press(".preview-foot button", "Import");
  await shown(".import h1", "Import complete");
  await undo();
  await press(".import button", "Import another file");

  // More warnings than the card lists: the first ten, the other kept ones counted and listed on
  // request, the rest counted by kind, adding up to the total.
  await choose("many-warnings.qif", Buffer.from(manyWarningsQif));
  await shown(".import .card.warn b", "1,001 warnings");
  const listed = () => run<string[]>(`return [...document.querySelectorAll(".import .card.warn > ul > li")].map((li) => li.firstChild.nodeName === "DETAILS" ? li.querySelector("summary").textContent : li.textContent)`);
  assert.deepEqual((await listed()).slice(10), ["\u2026 and 190 more warnings", "\u2026 and 800 more doubtful amounts", "\u2026 and 1 more warning"]);
  await shot("import-preview-warnings");
  await press(".import .card.warn summary", "\u2026 and 190 more warnings");
  await shown(".import .card.warn details[open] li", "rounded to -1.01");
  assert.equal(await run<number>(`return document.querySelectorAll(".import .card.warn details li").length`), 190);
  await shot("import-preview-warnings-open");
  await press(".import button", "Start over");

  // Ten thousand entries: from the file given to the frame that paints its rows, and from an untick
  // (the computed preview drawn again) to the frame that paints it.
  await send(Buffer.from(benchOfx(10_000)));
  const firstDraw = await run<number>(`
    const t0 = performance.now();
    __imp.choose("long.ofx");
    return (await __imp.shown(".import-preview tbody td")) - t0;
  `);
  await shot("import-preview-10k");
  const redraws: number[] = [];
  for (let i = 0; i < 9; i++) {
    redraws.push(
      await run<number>(`
        const card = document.querySelector(".preview-account");
        const t0 = performance.now();
        card.querySelector('.import-preview input[type="checkbox"]').click();
        await new Promise((resolve) => {
          const watch = new MutationObserver(() => {
            watch.disconnect();
            requestAnimationFrame(resolve);
          });
          watch.observe(card, { subtree: true, childList: true, attributes: true, characterData: true });
        });
        return performance.now() - t0;
      `),
    );
  }
  figures.push(`PREVIEW 10,000-entry OFX ${width}: file to drawn rows ${firstDraw.toFixed(0)} ms; computed preview drawn again: median ${median(redraws).toFixed(0)} ms, slowest ${Math.max(...redraws).toFixed(0)} ms`);
  await press(".import button", "Start over");

  // Ctrl+Z under an open preview undoes the import it duplicates: the preview is read again from
  // the books as they are now, and imports. That import, kept, is undone again under the large
  // QIF file's stage, which is let go and checked again.
  await choose("books.qif", fixture("books.qif"));
  await shown(".import .preview-account");
  await press(".preview-foot button", "Import");
  await shown(".import h1", "Import complete");
  await press(".import button", "Import another file");
  await choose("books.qif", fixture("books.qif"));
  await shown(".import-preview .badge", "Duplicate");
  await undo();
  await shown(".import .card.warn", "The books changed while this preview was open");
  await shown(".preview-foot span", "· 0 likely duplicates skipped");
  await shot("import-read-again");
  await press(".preview-foot button", "Import");
  await shown(".import h1", "Import complete");
  await press(".import button", "Import another file");

  // The large QIF file, chosen in the program's dialog.
  await press(".import button", "Large QIF file");
  await answerFileDialog("QIF file", largeQif);
  await shown(".large-import .filter-tabs");
  await undo();
  await shown(".large-import .card.warn", "The books changed after this file was checked against them");
  await shot("large-qif-let-go");
  await press(".large-import button", "Check the file again");
  await shown(".large-import .filter-tabs");
  await shown(".staged-rows tbody td");
  await shot("large-qif");
  // Forty pages, twenty forward and twenty back: from the press to the frame that paints the new
  // rows (the first animation frame after they are in the document).
  const pages: number[] = [];
  for (let i = 0; i < 40; i++) {
    pages.push(
      await run<number>(
        `
        const table = document.querySelector(".staged-rows");
        const firstRow = () => table.querySelector("tbody input")?.getAttribute("aria-label");
        const before = firstRow();
        const step = [...document.querySelectorAll(".large-import .pager button")].find((b) => b.textContent.includes(args[0]));
        const t0 = performance.now();
        step.click();
        await new Promise((resolve) => {
          const watch = new MutationObserver(() => {
            if (firstRow() === before) return;
            watch.disconnect();
            requestAnimationFrame(resolve);
          });
          watch.observe(table, { subtree: true, childList: true, attributes: true, characterData: true });
        });
        return performance.now() - t0;
      `,
        i < 20 ? "Next" : "Previous",
      ),
    );
  }
  figures.push(`LARGE QIF 200-row page ${width}: median ${median(pages).toFixed(1)} ms, p95 ${p95(pages).toFixed(1)} ms, slowest ${Math.max(...pages).toFixed(1)} ms (${pages.length} pages)`);
  await press(".large-import .filter-tabs button", "Transfer");
  await shown(".large-import .bulk");
  await shot("large-qif-transfers");
  if (width === sizes[0][0]) {
    await press(".large-import .preview-foot button", "Import");
    await shown(".large-import h3", "Import complete");
    await shot("large-qif-result");
    await undo();
    await press(".large-import button", "Done");
  } else {
    await press(".large-import .preview-foot button", "Cancel");
  }
  await shown(".import .card.drop");

  // A file the large QIF screen cannot take as it is: the order its dates show, then its brokerage left out.
  await press(".import button", "Large QIF file");
  await answerFileDialog("QIF file", brokerageFile);
  await shown(".large-import .date-order.warn");
  await shot("large-qif-date-order");
  await press(".large-import .date-order button", "Read dates as");
  await shown(".large-import .left-out li", "money to or from it");
  await shot("large-qif-left-out");
  await press(".large-import .preview-foot button", "Cancel");
  await shown(".import .card.drop");

  // An amount with more decimals than it keeps, on the host's road: rounded and said as the page says it.
  await press(".import button", "Large QIF file");
  await answerFileDialog("QIF file", roundedQifFile);
  await shown(".large-import .card.warn li", roundedWarning);
  await shown(".staged-rows tbody td.num", "-12.35");
  await shot("large-qif-rounded");
  await press(".large-import .preview-foot button", "Cancel");
  await shown(".import .card.drop");

  // The same small file on the host's road: the same total and warnings, and the trade's own account left out.
  await press(".import button", "Large QIF file");
  await answerFileDialog("QIF file", splitTotalFile);
  await shown(".large-import .left-out li", "Imported investments: 1 investment record");
  await shown(".large-import .staged-rows td", "Split (3)");
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".large-import .card.warn:not(.left-out) li")].map((li) => li.textContent)`), [splitWarning, skipWarning]);
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".staged-rows tbody td.num")].map((td) => td.textContent)`), ["-60.00", "-12.00"]);
  await shot("large-qif-split-total");
  await press(".large-import .preview-foot button", "Cancel");
  await shown(".import .card.drop");

  await press(".import button", "Large QIF file");
  await answerFileDialog("QIF file", transfersQifFile);
  await shown(".large-import .staged-rows td", "Gym");
  assert.deepEqual(await run<string[]>(`return [...document.querySelectorAll(".large-import .card.warn:not(.left-out) li")].map((li) => li.textContent)`), transferWarnings);
  await shot("large-qif-transfer-choices");
  await press(".large-import .preview-foot button", "Cancel");
  await shown(".import .card.drop");

  await view("Settings");
  await shown("h3", "Import rules");
  await run(`document.querySelector(".rules").scrollIntoView()`);
  await shot("settings-rules");
}

for (const line of figures) console.log(line);
const broken = await page.run<boolean>(`() => document.body.innerText.includes("Something went wrong in the UI")`);
page.close();
assert.equal(broken, false, "a page showed a display error");
