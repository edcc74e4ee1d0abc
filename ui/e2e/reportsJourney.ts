// The reports page on the prepared report file (reportBooks.ts) with the real host's commands, in
// Debian's chromium on 2026-03-10: a period being read, its load held back, with the figures shown
// before kept in sight under their own period (the heading and the period's fields agreeing in every
// frame); each tab over the last quarter of 2025 (its dates typed key by
// key, read once the typing is done) with its figures worked out by hand and its CSV export read
// back, tab switches that compute nothing again,
// the capital gains of 2025 by lot and by sale with the Form 8949 export, a refused write said in
// the host's words, periods refused with the model's messages, snapshots never built past today,
// and the print: the button's print dialog, and the page printed to PDF read back with pdftotext.
// With a FOLDER it writes screenshots of a period being read there at 960×600 and 1360×900.
// Usage: tsx e2e/reportsJourney.ts <built page directory> <host_pipe tool> [FOLDER]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { commandGate } from "./commandGate";
import { startHostJourney } from "./hostJourney";
import { eventually, toast, typeKeys } from "./pageSteps";
import { seedReportBooks } from "./reportBooks";

const [dist, tool, shots] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: reportsJourney.ts <built page directory> <host_pipe tool> [FOLDER]");

const tab = (page: Page, label: string) => page.locator(".reports .report-tabs button", { hasText: label }).click();
const tableRows = (page: Page, table: string) => page.locator(`${table} tr`).allInnerTexts();

/** Types a period end key by key, which the field reads once the typing is done: on Enter, or on leaving it by Tab. */
async function setEnd(page: Page, label: "From" | "To", text: string, done: "Enter" | "Tab" = "Enter"): Promise<void> {
  const field = page.getByLabel(label, { exact: true });
  await typeKeys(field, text);
  await field.press(done);
}

const gate = commandGate();
const journey = await startHostJourney(dist, tool, seedReportBooks, "2026-03-10", { hold: gate.pass });

/** What the page shows of its period and its body, read in one turn of the page. */
interface PeriodShown {
  heading: string | null;
  fields: string;
  reading: string | null;
  before: { heading: string | null; inert: boolean; spending: boolean } | null;
  spending: number;
  exportOff: boolean;
}
// Page-side helpers, sent as text: the heading and the fields, each of a frame or of a moment.
const pageHelpers = `
  window.periodFields = () => {
    const field = (label) => document.querySelector('.reports input[aria-label="' + label + '"]')?.value;
    return [document.querySelector(".reports .page-head .sub")?.textContent ?? "", field("From") + " → " + field("To")];
  };
  window.periodShown = () => {
    const text = (selector) => document.querySelector(selector)?.textContent ?? null;
    const before = document.querySelector(".reports .report-before");
    const exporting = [...document.querySelectorAll(".reports .tools button")].find((b) => b.textContent === "Export CSV");
    return {
      heading: text(".reports .page-head .sub"),
      fields: periodFields()[1],
      reading: text(".reports .card.reading"),
      before: before && { heading: text(".report-before-head"), inert: before.inert, spending: before.querySelector(".spending-report") !== null },
      spending: document.querySelectorAll(".reports .scroll > .spending-report").length,
      exportOff: exporting.disabled,
    };
  };
  window.watchFrames = () => {
    window.framesSeen = [];
    const look = () => {
      window.framesSeen.push(periodFields());
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  };
`;
const periodShown = (page: Page) => page.evaluate<PeriodShown>("periodShown()");
/** From now on, each frame's heading and period fields, until `framesSeen` reads them. */
const watchFrames = (page: Page) => page.evaluate("watchFrames()");
const framesSeen = (page: Page) => page.evaluate<string[][]>("framesSeen.splice(0)");

async function shot(page: Page, name: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[960, 600], [1360, 900]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: `${shots}/${name}-${width}.png` });
  }
}

const { page, host, folder, picks, asked, sent } = journey;
const exported = async (name: string, toastText = "Report exported") => {
  const file = join(folder, name);
  picks.push(file);
  await page.getByRole("button", { name: "Export CSV" }).click();
  await toast(page, toastText);
  assert.deepEqual(asked.at(-1), { mode: "save", title: "Export CSV", exts: ["csv"], defaultName: name });
  return readFileSync(file, "utf8").split("\r\n");
};

try {
  await page.locator(".sidebar .views button", { hasText: "Reports" }).click();
  await page.locator(".reports .page-head .sub", { hasText: "2026-01-01 → 2026-03-10" }).waitFor();
  assert.equal(await page.getByLabel("Report period").inputValue(), "This year");

  // While the figures of a period are read, those shown before stay in sight under their own
  // period, dimmed and out of reach, below a line saying which period is read; nothing exports. The
  // heading and the period's fields agree in every frame, from the choice on.
  await page.locator(".spending-report").waitFor();
  await page.evaluate(pageHelpers);
  await watchFrames(page);
  gate.shut();
  await page.getByLabel("Report period").selectOption("Last 24 months");
  const reading = (heading: string, before: string) => ({
    heading,
    fields: heading,
    reading: `Reading ${heading}…`,
    before: { heading: `Still showing ${before}`, inert: true, spending: true },
    spending: 0,
    exportOff: true,
  });
  await eventually(() => periodShown(page), reading("2024-03-11 → 2026-03-10", "2026-01-01 → 2026-03-10"));
  await shot(page, "reports-period-read");
  gate.open();
  const read = (heading: string) => ({ heading, fields: heading, reading: null, before: null, spending: 1, exportOff: false });
  await eventually(() => periodShown(page), read("2024-03-11 → 2026-03-10"));
  const frames = await framesSeen(page);
  assert.ok(frames.length > 1);
  assert.deepEqual(frames.filter(([heading, fields]) => heading !== fields), [], "a frame whose heading and fields disagree");

  // October to December 2025, typed as dates: rent 3 × 1,500.00; groceries 3 × 400.00; dining
  // 3 × 100.00 less the 50.00 refund; travel €300.00 at $1.20; the uncategorised 80.00.
  gate.shut();
  await setEnd(page, "From", "10/1/2025");
  await eventually(() => periodShown(page), reading("2025-10-01 → 2026-03-10", "2024-03-11 → 2026-03-10"));
  gate.open();
  await setEnd(page, "To", "2025-12-31", "Tab");
  await page.locator(".reports .page-head .sub", { hasText: "2025-10-01 → 2025-12-31" }).waitFor();
  assert.equal(await page.getByLabel("Report period").inputValue(), "");
  assert.equal(await page.getByLabel("From", { exact: true }).inputValue(), "2025-10-01");
  assert.equal(await page.getByLabel("To", { exact: true }).inputValue(), "2025-12-31");
  await eventually(() => tableRows(page, ".spending-report tbody"), [
    "Rent\t$4,500.00\t70.4%",
    "Food\t$1,450.00\t22.7%",
    "Groceries\t$1,200.00\t18.8%",
    "Dining\t$250.00\t3.9%",
    "Travel\t$360.00\t5.6%",
    "Uncategorized\t$80.00\t1.3%",
  ]);
  assert.equal(await page.locator(".spending-report tfoot tr").innerText(), "Total spending\t$6,390.00\t");
  assert.equal(await page.locator(".spending-report h3").innerText(), "Top categories · total $6,390.00");
  assert.deepEqual(await page.locator(".hbar-line").allInnerTexts(), ["Rent\n$4,500.00", "Food\n$1,450.00", "Travel\n$360.00", "Uncategorized\n$80.00"]);
  assert.deepEqual(await exported("spending-2025-10-01-to-2025-12-31.csv"), [
    "Category,Level,Own (USD),Total incl. subcategories (USD)",
    "Rent,0,4500.00,4500.00",
    "Food,0,0.00,1450.00",
    "Food:Groceries,1,1200.00,1200.00",
    "Food:Dining,1,250.00,250.00",
    "Travel,0,360.00,360.00",
    "Uncategorized,0,80.00,80.00",
    "",
  ]);

  // Switching tabs reads nothing from the file: the figures are kept by period and data version,
  // net worth too once it is in (it is loaded after the first tab shows).
  // The period's own net worth, not the dimmed one kept while it is read: then nothing is left to read.
  await tab(page, "Net worth");
  await page.locator(".reports .scroll > .card .nw-chart").waitFor();
  const before = sent.length;
  await tab(page, "Income vs expense");
  await page.locator(".ie-chart").waitFor();
  assert.deepEqual(await tableRows(page, ".reports tbody"), [
    "Oct 25\t$4,000.00\t$2,080.00\t$1,920.00\t48%",
    "Nov 25\t$4,000.00\t$2,360.00\t$1,640.00\t41%",
    "Dec 25\t$4,000.00\t$1,950.00\t$2,050.00\t51%",
  ]);
  assert.equal(await page.locator(".reports tfoot tr").innerText(), "Total\t$12,000.00\t$6,390.00\t$5,610.00\t47%");
  assert.deepEqual(await page.locator(".ie-chart rect title").allTextContents(), [
    "2025-10 income $4,000.00",
    "2025-10 expense $2,080.00",
    "2025-11 income $4,000.00",
    "2025-11 expense $2,360.00",
    "2025-12 income $4,000.00",
    "2025-12 expense $1,950.00",
  ]);
  assert.deepEqual(await page.locator(".ie-chart .amount-label").allTextContents(), ["0", "1k", "2k", "3k", "4k"]);
  assert.deepEqual(await page.locator(".ie-chart .time-label").allTextContents(), ["Oct 25", "Nov 25", "Dec 25"]);
  await tab(page, "Net worth");
  await page.locator(".reports .scroll > .card .nw-chart").waitFor();
  await tab(page, "Spending by category");
  await page.locator(".spending-report").waitFor();
  await tab(page, "Income vs expense");
  assert.deepEqual(await exported("income-2025-10-01-to-2025-12-31.csv"), [
    "Month,Income (USD),Expense (USD),Net (USD)",
    "2025-10,4000.00,2080.00,1920.00",
    "2025-11,4000.00,2360.00,1640.00",
    "2025-12,4000.00,1950.00,2050.00",
    "",
  ]);
  // The export's file dialog is the first command sent since the tabs were switched: they read nothing.
  assert.deepEqual(sent.slice(before, sent.indexOf("pick_path", before)), []);

  // Month ends: Everyday 3,000.00 + 2,000.00 a month (less the 80.00), the euros at $1.20, the
  // brokerage's cash and its shares at the last trade price, the card's refund in December; the
  // car loan owes 5,000.00 throughout.
  await tab(page, "Net worth");
  assert.equal(await page.locator(".nw-chart").locator("xpath=../..").locator("h3").innerText(), "Net worth $33,510.00 (+$3,880.00 over period)");
  assert.deepEqual(await tableRows(page, ".reports tbody"), [
    "2025-12-31\t$38,510.00\t-$5,000.00\t$33,510.00",
    "2025-11-30\t$36,270.00\t-$5,000.00\t$31,270.00",
    "2025-10-31\t$34,630.00\t-$5,000.00\t$29,630.00",
  ]);
  assert.deepEqual(await page.locator(".nw-chart .amount-label").allTextContents(), ["-20k", "0", "20k", "40k"]);
  assert.deepEqual(await exported("networth-2025-10-01-to-2025-12-31.csv"), [
    "Date,Assets (USD),Liabilities (USD),Net worth (USD)",
    "2025-10-31,34630.00,5000.00,29630.00",
    "2025-11-30,36270.00,5000.00,31270.00",
    "2025-12-31,38510.00,5000.00,33510.00",
    "",
  ]);

  // 2025's sales: 12 VTI on 15 September (the 2024 lot long-term; 2 sh of February's lot at a loss
  // of 20.00, half of it disallowed by the share bought on 1 October), 10 VTI on 1 December from two
  // lots, and the Acme Fund at a loss.
  await page.getByLabel("Report period").selectOption("Last year");
  await tab(page, "Capital gains (tax)");
  await page.locator(".reports .page-head .sub", { hasText: "2025-01-01 → 2025-12-31" }).waitFor();
  const term = (part: string) => page.locator(".gains-term").filter({ has: page.locator("h3", { hasText: `${part} —` }) });
  await eventually(() => term("Part I").locator("tbody tr").allInnerTexts(), [
    "2 sh VTI (Total Market)\t2025-02-03\t2025-09-15\t$500.00\t$520.00\tW\t$10.00\t-$10.00\tBrokerage\tPossible wash sale: replacement shares bought within 30 days",
    "8 sh VTI (Total Market)\t2025-02-03\t2025-12-01\t$2,240.00\t$2,080.00\t\t\t$160.00\tBrokerage\t",
    "2 sh VTI (Total Market)\t2025-03-03\t2025-12-01\t$560.00\t$500.00\t\t\t$60.00\tBrokerage\t",
    "5 sh Acme Fund\t2025-11-20\t2025-12-15\t$450.00\t$500.00\t\t\t-$50.00\tBrokerage\t",
  ]);
  assert.equal(await term("Part I").locator("tfoot tr").innerText(), "Total\t\t\t$3,750.00\t$3,600.00\t\t$10.00\t$160.00\t\t");
  assert.equal(await term("Part I").locator("h3").innerText(), "Part I — Short-term (held one year or less) · 4 rows");
  assert.deepEqual(await term("Part II").locator("tbody tr").allInnerTexts(), [
    "10 sh VTI (Total Market)\t2024-06-03\t2025-09-15\t$2,500.00\t$2,000.00\t\t\t$500.00\tBrokerage\t",
  ]);
  assert.equal(await term("Part II").locator("h3").innerText(), "Part II — Long-term (held more than one year) · 1 row");
  assert.deepEqual(await page.locator(".tax-head .stats > div").allInnerTexts(), [
    "SHORT-TERM\n$160.00",
    "LONG-TERM\n$500.00",
    "NET GAIN (LOSS)\n$660.00",
    "WASH-SALE LOSS DISALLOWED\n$10.00",
    "PROCEEDS\n$6,250.00",
  ]);
  assert.deepEqual(await tableRows(page, ".tax-report .card:has(h3:text('By security')) tbody"), ["Acme Fund\t-$50.00\t$0.00\t-$50.00", "VTI Total Market\t$210.00\t$500.00\t$710.00"]);

  // A failed write is said in the host's words; then the Form 8949 export of the lines by lot.
  picks.push(join(folder, "missing", "x.csv"));
  await page.getByRole("button", { name: "Export CSV" }).click();
  await toast(page, "x.csv could not be written: the folder it was to go in is not there any more. Choose another place, then export again.");
  assert.deepEqual(await exported("capital-gains-8949-2025-01-01-to-2025-12-31.csv"), [
    "Part,Term,(a) Description of property,(b) Date acquired,(c) Date sold or disposed of,(d) Proceeds (USD),(e) Cost or other basis (USD),(f) Code,(g) Adjustment,(h) Gain or (loss) (USD),Account,Symbol,Shares,Currency,Proceeds (native),Cost (native),Gain (native),Note",
    "I,Short-term,2 sh VTI (Total Market),02/03/2025,09/15/2025,500.00,520.00,W,10.00,-10.00,Brokerage,VTI,2,USD,500.00,520.00,-20.00,Possible wash sale: replacement shares bought within 30 days",
    "I,Short-term,8 sh VTI (Total Market),02/03/2025,12/01/2025,2240.00,2080.00,,,160.00,Brokerage,VTI,8,USD,2240.00,2080.00,160.00,",
    "I,Short-term,2 sh VTI (Total Market),03/03/2025,12/01/2025,560.00,500.00,,,60.00,Brokerage,VTI,2,USD,560.00,500.00,60.00,",
    "I,Short-term,5 sh Acme Fund,11/20/2025,12/15/2025,450.00,500.00,,,-50.00,Brokerage,,5,USD,450.00,500.00,-50.00,",
    ",Total short-term,,,,3750.00,3600.00,,10.00,160.00,,,,,,,,",
    "II,Long-term,10 sh VTI (Total Market),06/03/2024,09/15/2025,2500.00,2000.00,,,500.00,Brokerage,VTI,10,USD,2500.00,2000.00,500.00,",
    ",Total long-term,,,,2500.00,2000.00,,,500.00,,,,,,,,",
    ",Net capital gain (loss),,,,6250.00,5600.00,,10.00,660.00,,,,,,,,",
    "",
  ]);

  // By sale, December's sale of two lots is one line acquired on "VARIOUS"; the account filter keeps
  // the grouping, and neither choice computes the spending, income or net-worth figures again. The
  // period's net worth is read behind its other figures: it is in once its tab shows it.
  await tab(page, "Net worth");
  await page.locator(".reports .scroll > .card .nw-chart").waitFor();
  await tab(page, "Capital gains (tax)");
  await term("Part I").waitFor();
  const queries = sent.length;
  await page.getByRole("button", { name: "By sale" }).click();
  await eventually(() => term("Part I").locator("tbody tr td:first-child").allInnerTexts(), ["2 sh VTI (Total Market)", "10 sh VTI (Total Market)", "5 sh Acme Fund"]);
  assert.match(await term("Part I").locator("tbody tr").nth(1).innerText(), /^10 sh VTI \(Total Market\)\tVARIOUS\t2025-12-01\t\$2,800\.00\t\$2,580\.00\t\t\t\$220\.00/);
  await page.getByLabel("Investment account").selectOption({ label: "Brokerage" });
  await eventually(() => term("Part I").locator("tbody tr").count(), 3);
  // Net worth shows once the period's figures are in: had a choice read them again, its snapshots
  // were built before they show.
  await tab(page, "Net worth");
  await page.locator(".reports .scroll > .card .nw-chart").waitFor();
  assert.ok(!sent.slice(queries).includes("db_batch"), "a grouping or account choice built snapshots again");

  // Periods the figures cannot be computed for are refused with the model's message.
  await setEnd(page, "To", "1/1/2199");
  await page.locator(".reports .card.error", { hasText: "A report period can span at most 100 years" }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Export CSV" }).isDisabled(), true);
  await setEnd(page, "To", "2/30/2025");
  await page.locator(".reports .card.error", { hasText: "A report period needs a start and an end date" }).waitFor();
  assert.equal(await page.locator(".reports .page-head .sub").innerText(), "2025-01-01 → 2/30/2025");

  // Net worth to the end of 2030: a point per month end, but no snapshot past today.
  await setEnd(page, "To", "12/31/2030");
  await tab(page, "Net worth");
  await eventually(() => page.locator(".reports tbody tr").count(), 72);
  const newest = await host.call<{ d: string }[]>("db_query", { sql: "SELECT MAX(asof) AS d FROM balance_snapshots", params: [] });
  assert.equal(newest[0].d, "2026-03-10");

  // "Print / PDF" opens the browser's print dialog.
  await page.evaluate(() => {
    const counted = window as unknown as { printed: number };
    counted.printed = 0;
    window.print = () => void counted.printed++;
  });
  await page.getByRole("button", { name: "Print / PDF" }).click();
  assert.equal(await page.evaluate(() => (window as unknown as { printed: number }).printed), 1);

  // Printed to PDF: the report at its full length, from the newest month end to the first, without
  // the sidebar, the tools or the tabs.
  const pdf = join(folder, "reports.pdf");
  await page.pdf({ path: pdf, format: "A4" });
  const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]);
  assert.ok(pages > 1, `the 72 month ends fill more than one page, not ${pages}`);
  for (const seen of ["Reports", "2025-01-01 → 2030-12-31", "Net worth $", "2030-12-31", "2025-01-31", "$29,630.00"]) assert.ok(text.includes(seen), `the PDF lacks ${seen}`);
  for (const unseen of ["Bills & reminders", "Add account", "Export CSV", "Print / PDF", "Spending by category"]) {
    assert.ok(!text.includes(unseen), `the PDF shows ${unseen}`);
  }

  assert.deepEqual(journey.problems, []);
  console.log(`reports journey: four tabs figured and exported, the period checked, a ${pages}-page PDF read back`);
} finally {
  await journey.close();
}
