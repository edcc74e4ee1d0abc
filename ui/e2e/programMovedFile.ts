// A data file moved while the real program (WebKitGTK under Xvfb) has it open, driven through the
// engine's remote inspector and the keyboard: an entry is saved, the file is moved away by another
// program (the caller names where), and the next entry is refused in words with the offer to save
// the books where the person chooses. Declined, the window is then closed as a window manager
// closes it; accepted, the copy is made in the program's own save dialog, the page goes on in the
// copy and the next entry is saved there before the window is closed. Either way the refused entry,
// still typed, is asked about first and discarded. The caller checks the files.
// A file moved to another disk is copied there and removed here, as mv does. With the answer
// crash:N the entry is saved with N of its like already shown, and nothing more is done: the caller
// then kills the program, as a crash does. With keep:PLACE the offer is declined and the file's old
// folder removed as well: the books cannot be written back, so closing the window asks for another
// place, and they are kept at PLACE in the save dialog. With notice nothing is moved: the message
// the start shows over the window (books written back when the last run closed) is read and
// dismissed, and the window closed.
// Usage: tsx --experimental-websocket e2e/programMovedFile.ts <inspector port> <data file> <moved to>
//   <decline|accept:COPY|keep:PLACE|crash:N|notice> <close_window tool> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, renameSync, rmSync, unlinkSync } from "node:fs";
import { dirname } from "node:path";
import { eventually, patience, pause } from "./pageSteps";
import { answerFileDialog, resizeWindow, screenshot, typeUntilHeld, windowId, windowsNamed } from "./programWindow";
import { type InspectedPage, InspectorClosed, inspectPageWhenReady } from "./webInspector";

const [port, dataFile, movedTo, answer, closeTool, shots] = [Number(process.argv[2]), ...process.argv.slice(3)];
if (!port || !dataFile || !movedTo || !answer || !closeTool) {
  throw new Error("usage: programMovedFile.ts <inspector port> <data file> <moved to> <decline|accept:COPY|keep:PLACE|crash:N|notice> <close_window tool> [screenshot folder]");
}
const copy = answer.startsWith("accept:") ? answer.slice("accept:".length) : null;
const keepAt = answer.startsWith("keep:") ? answer.slice("keep:".length) : null;

const gone =
  "This change was not saved: the data file was moved, renamed or deleted while it was open, so its path no longer leads to it. Save a copy of your books where you choose (File › Save a copy as…) and go on in the copy.";


type PageRun = <T = void>(body: string, ...args: unknown[]) => Promise<T>;
/** The register of Checking on a page, and page scripts run there. */
type Register = { page: InspectedPage; run: PageRun };

async function entries(page: InspectedPage): Promise<Register> {
  const run: PageRun = (body, ...args) => page.run(`async (...args) => { ${body} }`, ...args);
  await eventually(() => run<boolean>(`return document.querySelector(".sidebar .brand") !== null`), true, "the frame drawn");
  await run(`[...document.querySelectorAll(".sidebar nav.accounts button")].find((b) => b.textContent.trim().startsWith("Checking")).click()`);
  await eventually(() => run<boolean>(`return document.querySelector('.editing.new [aria-label="Payee"]') !== null`), true, "the register's new row");
  return { page, run };
}

/** Types an entry into the register's new row, each field left only once it holds what was typed, and presses Enter, as a person does. */
async function typeEntry({ page, run }: Register, payee: string): Promise<void> {
  const field = (name: string) => `document.querySelector('.editing.new [aria-label="${name}"]')`;
  await eventually(() => run<string>(`return ${field("Payee")}.value`), "", "the new row clear");
  for (const [name, text] of [["Payee", payee], ["Payment", "12.34"]]) await typeUntilHeld(page, field(name), text, name);
  execFileSync("xdotool", ["key", "Return"]);
}

const rowsWith = (run: PageRun, payee: string) =>
  run<number>(`return [...document.querySelectorAll(".register .rows .grid.row")].filter((r) => r.textContent.includes(args[0])).length`, payee);

/** Types an entry and waits until the register shows one more row of it: the file may already hold one from an earlier run. */
async function saveEntry(register: Register, payee: string): Promise<void> {
  const before = await rowsWith(register.run, payee);
  await typeEntry(register, payee);
  await eventually(() => rowsWith(register.run, payee), before + 1, `${payee} saved`);
}

/**
 * Presses the question's Discard a moment after the call has returned: the page reloads (or the
 * program ends) with the press, which on a loaded machine can come before the call's last answer.
 */
async function discardTyped(run: PageRun): Promise<void> {
  await run(`setTimeout(() => [...document.querySelectorAll("[role=dialog] footer button")].find((b) => b.textContent.trim() === "Discard").click(), 100)`).catch(
    (failure) => {
      if (!(failure instanceof InspectorClosed)) throw failure;
    },
  );
}

function moveFile(from: string, to: string): void {
  try {
    renameSync(from, to);
  } catch (failure) {
    if ((failure as NodeJS.ErrnoException).code !== "EXDEV") throw failure;
    copyFileSync(from, to);
    unlinkSync(from);
  }
}

/** Waits for a message box of the program over its window `main`. */
async function messageBox(main: string, what: string): Promise<string> {
  let box = "";
  for (const until = Date.now() + patience; !box && Date.now() < until; await pause(200)) box = windowsNamed().find((id) => id !== main) ?? "";
  assert.ok(box, what);
  return box;
}

/** The whole screen, with what stands over the window, at the usual size and at the smallest. */
async function screenshots(page: InspectedPage, name: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[1360, 900], [960, 600], [1360, 900]]) {
    await resizeWindow(page, width, height);
    await pause(300);
    execFileSync("import", ["-window", "root", `${shots}/${name}-${width}.png`]);
  }
}

/** Presses `key` in the message box and waits until it has closed. */
async function answerBox(box: string, key: string): Promise<void> {
  execFileSync("xdotool", ["windowfocus", "--sync", box]);
  execFileSync("xdotool", ["key", key]);
  for (const until = Date.now() + patience; windowsNamed().includes(box); await pause(100)) assert.ok(Date.now() < until, "the message box closed");
}

const page = await inspectPageWhenReady(port);
const main = windowId();
if (answer === "notice") {
  const notice = await messageBox(main, "the start's message over the window");
  await screenshots(page, "moved-file-notice");
  await answerBox(notice, "alt+o");
  execFileSync(closeTool, [main]);
  console.log("the start's message read and dismissed, the window closed");
  process.exit(0);
}
await resizeWindow(page, 1360, 900);
const register = await entries(page);
const { run } = register;
if (answer.startsWith("crash:")) {
  assert.equal(await rowsWith(run, "Before move"), Number(answer.slice("crash:".length)), "every entry saved before shown");
  await saveEntry(register, "Before move");
  console.log("an entry saved, for the program to be killed");
  process.exit(0);
}
await saveEntry(register, "Before move");

moveFile(dataFile, movedTo);
if (keepAt) rmSync(dirname(dataFile), { recursive: true });
await typeEntry(register, "After move");
await eventually(() => run<string>(`return document.querySelector(".toast")?.textContent ?? ""`), gone, "the refusal in words");
const offer = await messageBox(main, "the offer to save the books where the person chooses");
await screenshots(page, "moved-file-offer");
assert.equal(await rowsWith(run, "After move"), 0);
await answerBox(offer, copy ? "alt+o" : "Escape");

if (copy) {
  await run(`window.__beforeTheCopy = true`);
  await answerFileDialog("Save a copy as", copy, "save");
  // The refused entry is still typed: before the page goes on in the copy it asks about it, and the
  // person discards it (it cannot be entered in the file that is gone).
  await eventually(() => run<string>(`return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? ""`), "Enter the transaction you are typing?", "the question");
  await discardTyped(run);
  page.close();
  // The page reloads on the copy: a fresh connection to the new page.
  let fresh: InspectedPage | null = null;
  for (const until = Date.now() + patience; !fresh && Date.now() < until; await pause(300)) {
    const tried = await inspectPageWhenReady(port);
    const onCopy = await Promise.race([
      tried.run<boolean>(`() => window.__beforeTheCopy === undefined && document.querySelector(".sidebar .brand") !== null`).catch(() => false),
      pause(3000).then(() => false),
    ]);
    if (onCopy) fresh = tried;
    else tried.close();
  }
  assert.ok(fresh, "the page went on in the copy");
  const inCopy = await entries(fresh);
  await eventually(() => rowsWith(inCopy.run, "Before move"), 2, "the copy's books shown");
  await saveEntry(inCopy, "In the copy");
  if (shots) await screenshot(`${shots}/moved-file-copy-1360.png`);
  fresh.close();
  execFileSync(closeTool, [windowId()]);
} else {
  // The refused entry is still typed in the register: the window's close asks about it first, and
  // the person, who declined the copy, discards it.
  execFileSync(closeTool, [windowId()]);
  await eventually(() => run<string>(`return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? ""`), "Enter the transaction you are typing?", "the question");
  await discardTyped(run);
  if (keepAt) {
    // The books cannot be written back into a folder that is gone: the window stays until the
    // person says where to keep them.
    const ask = await messageBox(main, "the question where to keep the books");
    await screenshots(page, "moved-file-keep");
    await answerBox(ask, "alt+o");
    await answerFileDialog("Keep your books", keepAt, "save");
  }
  page.close();
}
console.log(`a file moved while open: the next save refused in words, the offer ${copy ? "taken" : "declined"}, the window closed`);
