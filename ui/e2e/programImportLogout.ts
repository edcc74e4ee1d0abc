// A logout while the page writes an import, in the real program (WebKitGTK under Xvfb) driven
// through the engine's remote inspector: an OFX file of ENTRIES entries is chosen in the import
// view and Import pressed; once the host holds the import as being written (its notice for the next
// start is there), the program is sent SIGTERM SIGNALS times, one at a time until it has ended.
// With "notice": the start's message over the window is waited for, shown and dismissed, and the
// program sent SIGTERM. The caller checks the files.
// Usage: tsx --experimental-websocket e2e/programImportLogout.ts <inspector port> <program pid> <ENTRIES SIGNALS|notice [screenshot folder]>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { benchOfx } from "../scripts/importBenchFiles";
import { patience, pause } from "./pageSteps";
import { windowId, windowsNamed } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const [port, pid, entries, signals] = [Number(process.argv[2]), Number(process.argv[3]), process.argv[4], Number(process.argv[5])];
if (!port || !pid || !entries) throw new Error("usage: programImportLogout.ts <inspector port> <program pid> <ENTRIES SIGNALS|notice [screenshot folder]>");

const notices = join(process.env.XDG_DATA_HOME ?? "", "com.bramloft.app", "start-notices");
const noticeHeld = () => {
  try {
    return readdirSync(notices).some((name) => name.endsWith(".notice"));
  } catch {
    return false;
  }
};
const alive = () => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

async function until(what: string, holds: () => boolean | Promise<boolean>): Promise<void> {
  for (const end = Date.now() + patience; !(await holds()); await pause(50)) assert.ok(Date.now() < end, what);
}

const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const shows = (selector: string, text: string) =>
  run<boolean>(`return [...document.querySelectorAll(args[0])].some((e) => e.textContent.includes(args[1]))`, selector, text);
const press = (selector: string, text: string) =>
  run(`[...document.querySelectorAll(args[0])].find((e) => e.textContent.trim().startsWith(args[1])).click()`, selector, text);

if (entries === "notice") {
  const shots = process.argv[5];
  const main = windowId();
  let box = "";
  await until("the start's message over the window", () => (box = windowsNamed().find((id) => id !== main) ?? "") !== "");
  if (shots) execFileSync("import", ["-window", "root", `${shots}/import-logout-notice.png`]);
  execFileSync("xdotool", ["windowfocus", "--sync", box]);
  execFileSync("xdotool", ["key", "Return"]);
  await until("the message box closed", () => !windowsNamed().includes(box));
  process.kill(pid, "SIGTERM");
  await until("the program ended", () => !alive());
  console.log("the next start said the import was not made");
} else {
  await until("the frame drawn", () => shows(".sidebar .brand", ""));
  await press(".sidebar .views button", "Import");
  await until("the import view", () => shows(".import h1", "Import"));
  // The inspector's messages carry a file's text in parts: one large message closes its socket.
  const text = benchOfx(Number(entries));
  await run(`window.__parts = []`);
  for (let at = 0; at < text.length; at += 32 * 1024) await run(`__parts.push(args[0])`, text.slice(at, at + 32 * 1024));
  await run(`const files = new DataTransfer();
    files.items.add(new File([__parts.join("")], "statement.ofx"));
    const input = document.querySelector('input[aria-label="Import file"]');
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));`);
  await until("the preview", () => shows(".preview-foot span", "will be imported"));
  await press(".preview-foot button", "Import");
  await until("the import held as being written", noticeHeld);
  for (let sent = 0; alive(); await pause(100)) if (sent++ < signals) process.kill(pid, "SIGTERM");
  console.log(`SIGTERM sent ${signals} time(s) while the import was being written; the program ended`);
}
page.close();
