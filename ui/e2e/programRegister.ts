// The register in the real program (WebKitGTK under Xvfb), driven through the engine's remote
// inspector on a file the native benchmark seeded: one account of 3,000 transactions, payees Payee0
// to Payee19 in turn. A search typed at the keyboard narrows the newest 2,500 loaded rows to 125 of
// Payee7's; its answer holds all 150 and arrives with the newest matches in view, as the register
// opens and as it is again once the search is cleared. Long texts in other scripts pasted into the
// filter find the entries whose memos hold them; one past the search's bound is refused in words.
// Words of other scripts typed at the keyboard or pasted as the register shows them find their
// entries; a payee typed again in capitals fills the new row from its last transaction, and the
// payee list offers a name whatever capitals are typed. An OFX entry whose bank memo holds "#" words
// as text, opened at the keyboard with " #shop" typed at the end of its memo and then " #x" typed
// before its " paid", keeps its memo as the bank wrote it and gets the tags typed. At both window
// sizes, each written to a screenshot when a folder is given.
// Usage: tsx --experimental-websocket e2e/programRegister.ts <inspector port> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { resizeWindow, screenshot, windowId } from "./programWindow";
import { eventually } from "./pageSteps";
import { inspectPageWhenReady, shown } from "./webInspector";

const port = Number(process.argv[2]);
const shots = process.argv[3];
if (!port) throw new Error("usage: programRegister.ts <inspector port> [screenshot folder]");

const page = await inspectPageWhenReady(port);
const press = (selector: string, text: string) =>
  page.run(`(selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.startsWith(text)).click()`, selector, text);
const text = (selector: string) => page.run<string>(`(selector) => document.querySelector(selector).textContent`, selector);
const newRowField = (label: string) => `.editing.new input[aria-label="${label}"]`;
const focusOn = (selector: string) => page.run(`(selector) => document.querySelector(selector).focus()`, selector);
/**
 * Waits until the search's answer for the text is in: its rows, all of them read, show the text and
 * the heading counts `count`, read in one frame (rows drawn for a word typed halfway also show it).
 */
const answered = (word: string, count: RegExp, message: string) =>
  eventually(
    () =>
      page.run<boolean>(
        `(word, count) => [...document.querySelectorAll('.register .rows[data-full="1"] .grid.row')].some((r) => r.textContent.includes(word)) &&
          new RegExp(count).test(document.querySelector(".page-head .sub").textContent)`,
        word,
        count.source,
      ),
    true,
    message,
  );

/**
 * Text typed into the field a character at a time, as an input method gives it: xdotool types a
 * letter its keyboard lacks (Ü) by remapping a spare key for it, which a loaded X server can read
 * as another letter or drop.
 */
async function typeLetters(selector: string | null, text: string): Promise<void> {
  for (const letter of text)
    await page.run(
      `(selector, letter) => { if (selector) document.querySelector(selector).focus(); document.execCommand("insertText", false, letter); }`,
      selector,
      letter,
    );
}

/** Waits until the register shows its newest rows again, not a search's answer (which rows fit depends on the window's height). */
const showsNewest = (message: string) =>
  eventually(
    () =>
      page.run<boolean>(
        `() => document.querySelector('.register .rows[data-full="0"] .grid.row') !== null &&
          document.querySelector(".page-head .sub").textContent.endsWith("(showing newest; filter to search all)")`,
      ),
    true,
    message,
  );

/** The filter emptied as a person selects all of it and deletes it, without keys whose modifiers a loaded X server may lose. */
const clearFilter = () =>
  page.run(`() => { const filter = document.querySelector(".register .search"); filter.focus(); filter.select(); document.execCommand("delete"); }`);

/** Waits until the input holds the text. */
const holds = (selector: string, value: string) =>
  eventually(() => page.run<string>(`(selector) => document.querySelector(selector).value`, selector), value, `${selector} holds ${value}`);

/** True when the list is scrolled to its end and its last row is wholly in sight. */
const newestInView = () =>
  page.run<boolean>(`() => {
    const list = document.querySelector(".register .rows");
    const rows = list.querySelectorAll(".grid.row");
    const last = rows[rows.length - 1]?.getBoundingClientRect();
    const shown = list.getBoundingClientRect();
    return list.scrollTop + list.clientHeight >= list.scrollHeight - 1 && last !== undefined && last.top >= shown.top && last.bottom <= shown.bottom + 0.5;
  }`);

/** Text pasted into the focused filter over what it holds, as the engine inserts a paste. */
const paste = (text: string) =>
  page.run(
    `(text) => { const filter = document.querySelector(".register .search"); filter.focus(); filter.select(); document.execCommand("insertText", false, text); }`,
    text,
  );

// The memos of the newest entries (program_register.sh writes them): each found by its whole text,
// however many bytes its letters take; a text past the search's bound is refused in words.
const longTexts = ["ж".repeat(150), "日本".repeat(50), "λ".repeat(200), "é".repeat(128), "語".repeat(1000)];

/** Keys typed into the program's window, as the keyboard sends them. */
function keys(...args: string[]): void {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
  execFileSync("xdotool", args);
}

/** The accessible label of the control that has the keyboard. */
const focusedLabel = () => page.run<string | null>(`() => document.activeElement?.getAttribute("aria-label") ?? null`);

// Two bank entries whose memos hold "#" words as text: one is tagged at each window size.
const bankMemo = "Order #ABC paid";
const orderEntry = (n: number) =>
  `<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2024030${n}<TRNAMT>-1${n}.00<FITID>WEB-${n}<NAME>Web Shop ${n}<MEMO>${bankMemo}</STMTTRN>`;
const orderOfx =
  "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>WEB-4321<ACCTTYPE>CHECKING</BANKACCTFROM>" +
  `<BANKTRANLIST>${orderEntry(1)}${orderEntry(2)}</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>`;

/** Imports the OFX text through the import view's file input, as a file chosen there. */
async function importOrders(): Promise<void> {
  await press(".sidebar .views button", "Import");
  await shown(page, ".import h1", "Import");
  await page.run(
    `(text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], "orders.ofx"));
      const input = document.querySelector('input[aria-label="Import file"]');
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }`,
    orderOfx,
  );
  await shown(page, ".import-preview tbody td", "Web Shop 2");
  await press(".preview-foot button", "Import");
  await shown(page, ".import h1", "Import complete");
}

/** The memo cell of the register row of the payee: its memo text and its tag marks. */
const memoCell = (payee: string) =>
  page.run<{ memo: string; tags: string[] }>(
    `(payee) => {
      const cell = [...document.querySelectorAll(".register .rows .grid.row")].find((r) => r.children[2].textContent === payee).children[4];
      return { memo: cell.firstChild?.nodeType === Node.TEXT_NODE ? cell.firstChild.textContent : "", tags: [...cell.querySelectorAll(".tag")].map((t) => t.textContent.trim()) };
    }`,
    payee,
  );

/** The memo field's cursor, once the keys sent have moved it there. */
const cursorAt = (at: number) =>
  eventually(() => page.run<number | null>(`() => document.activeElement?.selectionStart ?? null`), at, `the cursor at ${at} of the memo`);

/**
 * Opens the payee's selected row at the keyboard, puts the cursor in its memo with the keys `place`
 * (at `at`), types `typed` there and saves it with Enter.
 */
async function typeIntoMemo(payee: string, place: string[], at: number, typed: string, shot: string, width: number): Promise<void> {
  await shown(page, ".register .rows .grid.row.sel", payee);
  keys("key", "Return");
  await shown(page, ".register .rows .editing");
  await eventually(focusedLabel, "Date", "the edit starts on its date");
  // The keys reach the page after xdotool has sent them: the focus is read once they have moved it.
  keys("key", "Tab", "Tab", "Tab", "Tab");
  await eventually(focusedLabel, "Memo", "four Tabs lead to the memo");
  keys("key", ...place);
  await cursorAt(at);
  await typeLetters(null, typed);
  if (shots) await screenshot(`${shots}/register-memo-${shot}-typed-${width}.png`);
  keys("key", "Return");
  await eventually(() => page.run<number>(`() => document.querySelectorAll(".register .rows .editing").length`), 0, "the edit ended");
}

/** The payee's bank memo tagged at its end, then in its middle as the row shows it: each time only what was typed is a tag. */
async function tagMemo(payee: string, width: number): Promise<void> {
  await press(".sidebar nav button", "Account …4321");
  await shown(page, ".register .rows .grid.row", payee);
  assert.deepEqual(await memoCell(payee), { memo: bankMemo, tags: [] });
  await page.run(
    `(payee) => [...document.querySelectorAll(".register .rows .grid.row")].find((r) => r.children[2].textContent === payee).click()`,
    payee,
  );
  await typeIntoMemo(payee, ["End"], bankMemo.length, " #shop", "tag", width);
  await eventually(() => memoCell(payee), { memo: bankMemo, tags: ["#shop"] });
  if (shots) await screenshot(`${shots}/register-memo-tag-saved-${width}.png`);
  // Before " paid": the field shows "Order #ABC paid #shop".
  const beforePaid = bankMemo.indexOf(" paid");
  await typeIntoMemo(payee, ["Home", ...Array<string>(beforePaid).fill("Right")], beforePaid, " #x", "tag-inside", width);
  await eventually(async () => {
    const { memo, tags } = await memoCell(payee);
    return { memo, tags: tags.sort() };
  }, { memo: bankMemo, tags: ["#shop", "#x"] });
  if (shots) await screenshot(`${shots}/register-memo-tag-inside-saved-${width}.png`);
}

await shown(page, ".sidebar .brand");
await importOrders();
for (const [[width, height], payee] of [
  [[1360, 900], "Web Shop 1"],
  [[960, 600], "Web Shop 2"],
] as const) {
  await resizeWindow(page, width, height);
  await press(".sidebar .views button", "Settings");
  await shown(page, ".page.scroll");
  await press(".sidebar nav button", "Bench Checking");
  await shown(page, ".register .rows .grid.row");
  assert.ok(await newestInView(), `the newest rows in view at opening at ${width}`);

  await page.run(`() => document.querySelector(".register .search").focus()`);
  keys("type", "--delay", "60", "Payee7");
  await answered("Payee7", /· 150 matches$/, `Payee7 at ${width}`);
  assert.ok(await newestInView(), `the newest matches in view at ${width}`);
  if (shots) await screenshot(`${shots}/register-search-${width}.png`);

  await clearFilter();
  await showsNewest(`the newest rows once the search is cleared at ${width}`);
  assert.ok(await newestInView(), `the newest rows in view once the search is cleared at ${width}`);
  if (shots) await screenshot(`${shots}/register-cleared-${width}.png`);

  for (const long of longTexts) {
    await paste(long);
    await answered(long, /· 1 match$/, `${long.length} × ${long[0]} at ${width}`);
    if (shots && long === longTexts[0]) await screenshot(`${shots}/register-long-search-${width}.png`);
  }
  await paste("語".repeat(1001));
  await shown(page, ".toast", "A search can be at most 1,000 characters");
  assert.match(await text(".page-head .sub"), /the search stopped/);
  if (shots) await screenshot(`${shots}/register-search-too-long-${width}.png`);
  await page.run(`() => document.querySelector(".toast").click()`);
  await clearFilter();
  await showsNewest(`the newest rows once the filter is emptied at ${width}`);

  // Words of other scripts as the register shows them, typed at the keyboard and pasted.
  await typeLetters(".register .search", "Überweisung");
  await answered("Überweisung Miete", /· 1 match$/, `Überweisung at ${width}`);
  for (const pasted of ["Привет мир", "Émile Zola", "Πληρωμή ενοικίου"]) {
    await paste(pasted);
    await answered(pasted, /· 1 match$/, `${pasted} at ${width}`);
  }
  if (shots) await screenshot(`${shots}/register-other-scripts-${width}.png`);
  await clearFilter();
  await showsNewest(`the newest rows once the filter is emptied at ${width}`);

  // A payee typed again in capitals: Tab fills the new row from its last transaction.
  await typeLetters(newRowField("Payee"), "MÜLLER GMBH");
  await holds(newRowField("Payee"), "MÜLLER GMBH");
  keys("key", "Tab");
  await holds(newRowField("Payment"), "12.50");
  await holds(newRowField("Category"), "Gebühren");
  if (shots) await screenshot(`${shots}/register-payee-in-capitals-${width}.png`);
  keys("key", "Escape");
  await holds(newRowField("Payee"), "");
  // The payee list offers İstanbul Kebap for "istanbul".
  await focusOn(newRowField("Payee"));
  keys("type", "--delay", "60", "istanbul");
  await shown(page, '[role="listbox"] [role="option"]', "İstanbul Kebap");
  keys("key", "Escape");
  keys("key", "Escape");
  await holds(newRowField("Payee"), "");

  await tagMemo(payee, width);
}
page.close();
console.log("register search: the newest matches in view, long texts and words of other scripts found, a payee in capitals filled, at both window sizes; a tag typed after or among a bank memo's own words takes only what was typed");
