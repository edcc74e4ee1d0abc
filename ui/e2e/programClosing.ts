// Typed work not yet entered when the data file changes or the window closes, in the real program
// (WebKitGTK under Xvfb) driven through the engine's remote inspector and the keyboard: half an
// entry is typed into Checking's new row, and then
//   close:   the window is closed as a window manager closes it; the question comes, Enter enters it;
//   switch:  File › New file… asks; Cancel keeps the file and the typed entry, and a second New
//            file… answered Discard goes on in the new file without it;
//   logout:  nothing more: the caller sends the program SIGTERM, which enters it without asking;
//   field:   no entry: a new amount is typed into the budget for Food, a field saved when left, and
//            File › New file… asks about it although its dialog took the window's focus; Discard
//            goes on in the new file.
// The caller checks the files.
// Usage: tsx --experimental-websocket e2e/programClosing.ts <inspector port> <close|switch|logout|field>
//   <close_window tool> <new file> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { eventually, patience, pause } from "./pageSteps";
import { answerFileDialog, resizeWindow, screenshot, typeUntilHeld, windowId } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const [port, road, closeTool, newFile, shots] = [Number(process.argv[2]), ...process.argv.slice(3)];
if (!port || !road || !closeTool || !newFile) {
  throw new Error("usage: programClosing.ts <inspector port> <close|switch|logout|field> <close_window tool> <new file> [screenshot folder]");
}

const question = road === "field" ? "Enter the budget amount for Food?" : "Enter the transaction you are typing?";
const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const field = (name: string) => `document.querySelector('.editing.new [aria-label="${name}"]')`;
const budget = `document.querySelector('[aria-label="Budget for Food"]')`;
const asked = () => run<string>(`return document.querySelector('[role=dialog]')?.getAttribute("aria-label") ?? ""`);
const sidebarButton = (list: string, text: string) =>
  run(`[...document.querySelectorAll(args[0])].find((b) => b.textContent.trim().startsWith(args[1])).click()`, list, text);

await resizeWindow(page, 1360, 900);
await eventually(() => run<boolean>(`return document.querySelector(".sidebar .brand") !== null`), true, "the frame drawn");
if (road === "field") {
  await sidebarButton(".sidebar .views button", "Budget");
  await eventually(() => run<boolean>(`return ${budget} !== null`), true, "the budget for Food");
  await typeUntilHeld(page, budget, "850", "the budget for Food");
} else {
  await sidebarButton(".sidebar nav.accounts button", "Checking");
  await eventually(() => run<boolean>(`return ${field("Payee")} !== null`), true, "the register's new row");
  for (const [name, text] of [["Payee", "HalfTyped Payee"], ["Category", "Food"], ["Payment", "12.34"]]) await typeUntilHeld(page, field(name), text, name);
  await eventually(() => run<string>(`return ${field("Payment")}.value`), "12.34", "the half entry still typed");
}

async function shoot(name: string): Promise<void> {
  if (!shots) return;
  for (const [width, height] of [[960, 600], [1360, 900]]) {
    await resizeWindow(page, width, height);
    await pause(400);
    await screenshot(`${shots}/${name}-${width}.png`);
  }
}

const fileMenu = (entry: string) =>
  run(`document.querySelector('[aria-label="File menu"]').click();
    const item = () => [...document.querySelectorAll('.menu-pop [role=menuitem]')].find((b) => b.textContent.trim() === args[0]);
    while (!item()) await new Promise((r) => requestAnimationFrame(r));
    item().click();`, entry);
const answer = (button: string) =>
  run(`[...document.querySelectorAll('[role=dialog] footer button')].find((b) => b.textContent.trim() === args[0]).click()`, button);

/** File › New file… asked about the typed work; Discard goes on in the new file (the page was marked before). */
async function discardedForNewFile(): Promise<void> {
  await fileMenu("New file…");
  await answerFileDialog("New data file", newFile, "save");
  await eventually(asked, question, "the question before the file changes");
  // The page reloads on the new file at once: the call's own answer may be lost with it.
  await answer("Discard").catch(() => undefined);
  page.close();
  let switched = false;
  for (const until = Date.now() + patience; !switched && Date.now() < until; await pause(300)) {
    const fresh = await inspectPageWhenReady(port);
    switched = await Promise.race([
      fresh.run<boolean>(`() => window.__beforeTheSwitch === undefined && document.querySelector(".welcome, .sidebar") !== null`).catch(() => false),
      pause(3000).then(() => false),
    ]);
    fresh.close();
  }
  assert.ok(switched, "the page went on in the new file");
}

if (road === "close") {
  execFileSync(closeTool, [windowId()]);
  await eventually(asked, question, "the question before the window closes");
  await shoot("closing-question");
  // Enter, as a person answers: the primary button has the focus.
  execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
  execFileSync("xdotool", ["key", "Return"]);
} else if (road === "switch") {
  await fileMenu("New file…");
  await answerFileDialog("New data file", newFile, "save");
  await eventually(asked, question, "the question before the file changes");
  await answer("Cancel");
  await eventually(asked, "", "the question gone");
  assert.equal(await run<string>(`return ${field("Payee")}.value`), "HalfTyped Payee", "Cancel keeps the typed entry");
  await run(`window.__beforeTheSwitch = true`);
  await discardedForNewFile();
  console.log("switch: Cancel kept the file and the entry; Discard went on in the new file");
  process.exit(0);
} else if (road === "field") {
  await run(`window.__beforeTheSwitch = true`);
  await discardedForNewFile();
  console.log("field: the budget typed was asked about before the switch; Discard went on in the new file");
  process.exit(0);
}
page.close();
console.log(`${road}: half an entry typed`);
