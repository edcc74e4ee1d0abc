// Typed work not yet entered when the data file changes or the window closes, in the real program
// (WebKitGTK under Xvfb) driven through the engine's remote inspector and the keyboard: half an
// entry is typed into Checking's new row, and then
//   close:   the window is closed as a window manager closes it; the question comes, Enter enters it;
//   switch:  File › New file… asks; Cancel keeps the file and the typed entry, and a second New
//            file… answered Discard goes on in the new file without it;
//   logout:  nothing more: the caller sends the program SIGTERM, which enters it without asking.
// The caller checks the files.
// Usage: tsx --experimental-websocket e2e/programClosing.ts <inspector port> <close|switch|logout>
//   <close_window tool> <new file> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { eventually, pause } from "./pageSteps";
import { answerFileDialog, resizeWindow, screenshot, windowId } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const [port, road, closeTool, newFile, shots] = [Number(process.argv[2]), ...process.argv.slice(3)];
if (!port || !road || !closeTool || !newFile) {
  throw new Error("usage: programClosing.ts <inspector port> <close|switch|logout> <close_window tool> <new file> [screenshot folder]");
}

const question = "Enter the transaction you are typing?";
const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const field = (name: string) => `document.querySelector('.editing.new [aria-label="${name}"]')`;
const asked = () => run<string>(`return document.querySelector('[role=dialog]')?.getAttribute("aria-label") ?? ""`);

await resizeWindow(page, 1360, 900);
await eventually(() => run<boolean>(`return document.querySelector(".sidebar .brand") !== null`), true, "the frame drawn");
await run(`[...document.querySelectorAll(".sidebar nav.accounts button")].find((b) => b.textContent.trim().startsWith("Checking")).click()`);
await eventually(() => run<boolean>(`return ${field("Payee")} !== null`), true, "the register's new row");

// Half an entry, typed key by key; a field is typed again if the loaded machine dropped its keys.
execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
for (const [name, text] of [["Payee", "HalfTyped Payee"], ["Category", "Food"], ["Payment", "12.34"]]) {
  for (let tries = 1; ; tries++) {
    await run(`${field(name)}.focus()`);
    execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "40", "--", text]);
    let held = false;
    for (const until = Date.now() + 10_000; !held && Date.now() < until; await pause(100)) held = (await run<string>(`return ${field(name)}.value`)) === text;
    if (held) break;
    assert.ok(tries < 3, `${name} typed`);
  }
}
await eventually(() => run<string>(`return ${field("Payment")}.value`), "12.34", "the half entry still typed");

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
  await fileMenu("New file…");
  await answerFileDialog("New data file", newFile, "save");
  await eventually(asked, question, "the question asked again");
  // The page reloads on the new file at once: the call's own answer may be lost with it.
  await answer("Discard").catch(() => undefined);
  page.close();
  let switched = false;
  for (const until = Date.now() + 60_000; !switched && Date.now() < until; await pause(300)) {
    const fresh = await inspectPageWhenReady(port);
    switched = await Promise.race([
      fresh.run<boolean>(`() => window.__beforeTheSwitch === undefined && document.querySelector(".welcome, .sidebar") !== null`).catch(() => false),
      pause(3000).then(() => false),
    ]);
    fresh.close();
  }
  assert.ok(switched, "the page went on in the new file");
  console.log("switch: Cancel kept the file and the entry; Discard went on in the new file");
  process.exit(0);
}
page.close();
console.log(`${road}: half an entry typed`);
