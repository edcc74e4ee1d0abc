// A data file moved while the real program (WebKitGTK under Xvfb) has it open, driven through the
// engine's remote inspector and the keyboard: an entry is saved, the file is moved away by another
// program (the caller names where), and the next entry is refused in words with the offer to save
// the books where the person chooses. Declined, the window is then closed as a window manager
// closes it; accepted, the copy is made in the program's own save dialog, the page goes on in the
// copy and the next entry is saved there before the window is closed. Either way the refused entry,
// still typed, is asked about first and discarded. The caller checks the files.
// A file moved to another disk is copied there and removed here, as mv does. With the answer
// crash:N the entry is saved with N of its like already shown, and nothing more is done: the caller
// then kills the program, as a crash does.
// Usage: tsx --experimental-websocket e2e/programMovedFile.ts <inspector port> <data file> <moved to>
//   <decline|accept:COPY|crash:N> <close_window tool> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, renameSync, unlinkSync } from "node:fs";
import { eventually, patience, pause } from "./pageSteps";
import { answerFileDialog, resizeWindow, screenshot, windowId, windowsNamed } from "./programWindow";
import { type InspectedPage, inspectPageWhenReady } from "./webInspector";

const [port, dataFile, movedTo, answer, closeTool, shots] = [Number(process.argv[2]), ...process.argv.slice(3)];
if (!port || !dataFile || !movedTo || !answer || !closeTool) {
  throw new Error("usage: programMovedFile.ts <inspector port> <data file> <moved to> <decline|accept:COPY|crash:N> <close_window tool> [screenshot folder]");
}
const copy = answer.startsWith("accept:") ? answer.slice("accept:".length) : null;

const gone =
  "This change was not saved: the data file was moved, renamed or deleted while it was open, so its path no longer leads to it. Save a copy of your books where you choose (File › Save a copy as…) and go on in the copy.";


async function entries(page: InspectedPage): Promise<{ run: <T = void>(body: string, ...args: unknown[]) => Promise<T> }> {
  const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
  await eventually(() => run<boolean>(`return document.querySelector(".sidebar .brand") !== null`), true, "the frame drawn");
  await run(`[...document.querySelectorAll(".sidebar nav.accounts button")].find((b) => b.textContent.trim().startsWith("Checking")).click()`);
  await eventually(() => run<boolean>(`return document.querySelector('.editing.new [aria-label="Payee"]') !== null`), true, "the register's new row");
  return { run };
}

/** Types an entry into the register's new row and presses Enter, as a person does. */
async function typeEntry(run: <T = void>(body: string, ...args: unknown[]) => Promise<T>, payee: string): Promise<void> {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
  // On a loaded machine the first keys xdotool sends right after a save can be dropped before they
  // reach the window (the page sees no keydown for them): a person would type them again, and so
  // does this. Each field is left only once it holds what was typed: the keys reach the page after
  // xdotool has sent them, within moments; a field still without them after a while lost them.
  const value = (field: string) => run<string>(`return document.querySelector('.editing.new [aria-label="${field}"]').value`);
  const holds = async (field: string, text: string) => {
    for (const until = Date.now() + 10_000; Date.now() < until; await pause(100)) if ((await value(field)) === text) return true;
    return false;
  };
  await eventually(() => value("Payee"), "", "the new row clear");
  await pause(500);
  for (const [field, text] of [["Payee", payee], ["Payment", "12.34"]]) {
    for (let tries = 1; ; tries++) {
      await run(`document.querySelector('.editing.new [aria-label="${field}"]').focus()`);
      execFileSync("xdotool", ["key", "ctrl+a"]);
      execFileSync("xdotool", ["type", "--delay", "40", "--", text]);
      if (await holds(field, text)) break;
      if (tries === 3) assert.equal(await value(field), text, `${field} typed`);
    }
  }
  execFileSync("xdotool", ["key", "Return"]);
}

const rowsWith = (run: <T = void>(body: string, ...args: unknown[]) => Promise<T>, payee: string) =>
  run<number>(`return [...document.querySelectorAll(".register .rows .grid.row")].filter((r) => r.textContent.includes(args[0])).length`, payee);

/** Types an entry and waits until the register shows one more row of it: the file may already hold one from an earlier run. */
async function saveEntry(run: <T = void>(body: string, ...args: unknown[]) => Promise<T>, payee: string): Promise<void> {
  const before = await rowsWith(run, payee);
  await typeEntry(run, payee);
  await eventually(() => rowsWith(run, payee), before + 1, `${payee} saved`);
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

const page = await inspectPageWhenReady(port);
const main = windowId();
await resizeWindow(page, 1360, 900);
const { run } = await entries(page);
if (answer.startsWith("crash:")) {
  assert.equal(await rowsWith(run, "Before move"), Number(answer.slice("crash:".length)), "every entry saved before shown");
  await saveEntry(run, "Before move");
  console.log("an entry saved, for the program to be killed");
  process.exit(0);
}
await saveEntry(run, "Before move");

moveFile(dataFile, movedTo);
await typeEntry(run, "After move");
await eventually(() => run<string>(`return document.querySelector(".toast")?.textContent ?? ""`), gone, "the refusal in words");
let offer = "";
for (const until = Date.now() + patience; !offer && Date.now() < until; await pause(200)) offer = windowsNamed().find((id) => id !== main) ?? "";
assert.ok(offer, "the offer to save the books where the person chooses");
if (shots) {
  // The whole screen: the offer stands over the window, at the usual size and at the smallest.
  for (const [width, height] of [[1360, 900], [960, 600], [1360, 900]]) {
    await resizeWindow(page, width, height);
    await pause(300);
    execFileSync("import", ["-window", "root", `${shots}/moved-file-offer-${width}.png`]);
  }
}
assert.equal(await rowsWith(run, "After move"), 0);

execFileSync("xdotool", ["windowfocus", "--sync", offer]);
execFileSync("xdotool", ["key", copy ? "alt+o" : "Escape"]);
for (const until = Date.now() + patience; windowsNamed().includes(offer); await pause(100)) assert.ok(Date.now() < until, "the offer closed");

if (copy) {
  await run(`window.__beforeTheCopy = true`);
  await answerFileDialog("Save a copy as", copy, "save");
  // The refused entry is still typed: before the page goes on in the copy it asks about it, and the
  // person discards it (it cannot be entered in the file that is gone).
  await eventually(() => run<string>(`return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? ""`), "Enter the transaction you are typing?", "the question");
  // Pressed once the call has returned: the page reloads (or the program ends) with the press.
  await run(`setTimeout(() => [...document.querySelectorAll("[role=dialog] footer button")].find((b) => b.textContent.trim() === "Discard").click(), 100)`);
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
  await saveEntry(inCopy.run, "In the copy");
  if (shots) await screenshot(`${shots}/moved-file-copy-1360.png`);
  fresh.close();
  execFileSync(closeTool, [windowId()]);
} else {
  // The refused entry is still typed in the register: the window's close asks about it first, and
  // the person, who declined the copy, discards it.
  execFileSync(closeTool, [windowId()]);
  await eventually(() => run<string>(`return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? ""`), "Enter the transaction you are typing?", "the question");
  // Pressed once the call has returned: the page reloads (or the program ends) with the press.
  await run(`setTimeout(() => [...document.querySelectorAll("[role=dialog] footer button")].find((b) => b.textContent.trim() === "Discard").click(), 100)`);
  page.close();
}
console.log(`a file moved while open: the next save refused in words, the offer ${copy ? "taken" : "declined"}, the window closed`);
