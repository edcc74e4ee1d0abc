// A logout while the page writes an import, in the real program (WebKitGTK under Xvfb) driven
// through the engine's remote inspector: an OFX file of ENTRIES entries is chosen in the import
// view and Import pressed, and the import is held at a known step: at "press", once the backup made
// on the press (the page's first command) is answered, before anything of it is written; at "rows",
// where its transaction sends its first rows. While it is held there, the program is sent SIGTERM SIGNALS times, each once the
// one before has reached the page (the logout asks the page to enter its typed work); a single
// logout lets the import go on from there. With "notice": the start's message over the window is
// waited for, shown and dismissed, and the program sent SIGTERM. The caller checks the files.
// Usage: tsx --experimental-websocket e2e/programImportLogout.ts <inspector port> <program pid> <ENTRIES press|rows SIGNALS|notice [screenshot folder]>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { benchOfx } from "../scripts/importBenchFiles";
import { patience, pause } from "./pageSteps";
import { windowId, windowsNamed } from "./programWindow";
import { InspectorClosed, inspectPageWhenReady } from "./webInspector";

const [port, pid, entries, heldAt, signals] = [Number(process.argv[2]), Number(process.argv[3]), process.argv[4], process.argv[5], Number(process.argv[6])];
if (!port || !pid || !entries || (entries !== "notice" && !["press", "rows"].includes(heldAt)))
  throw new Error("usage: programImportLogout.ts <inspector port> <program pid> <ENTRIES press|rows SIGNALS|notice [screenshot folder]>");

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
/** What the page's hold saw; the program's end closes the inspector, and then nothing is seen any more. */
const seen = (what: "held" | "asked") => run<boolean>(`return window.__logout[args[0]]`, what).catch((failure) => {
  if (failure instanceof InspectorClosed) return !alive();
  throw failure;
});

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
  // The hold: the page's commands to the host wait at a gate from the step asked for on. The window's
  // question at a logout is answered here, as the page answers it with nothing typed; a single
  // logout opens the gate.
  await run(
    `const [heldAt, openOnLogout] = args;
    const channel = window.webkit.messageHandlers.bramloft;
    const post = channel.postMessage.bind(channel);
    const hold = { held: false, asked: false, sent: [] };
    const gate = new Promise((open) => (hold.open = open));
    window.__logout = hold;
    const wait = () => ((hold.held = true), gate);
    channel.postMessage = async (body) => {
      const { cmd, args } = JSON.parse(body);
      hold.sent.push(cmd);
      // What the page sends behind the held command waits too, and goes in its order.
      if (hold.held) await gate;
      if (heldAt === "rows" && !hold.held && cmd === "import_rows" && args.payload.transactions.length > 0) await wait();
      const answer = await post(body);
      if (heldAt === "press" && !hold.held && cmd === "pre_import_backup") await wait();
      return answer;
    };
    window.__BRAMLOFT_INTERNALS__.whenClosing((how) => {
      if (how === "enter") hold.asked = true;
      if (how === "enter" && openOnLogout) hold.open();
      return true;
    });`,
    heldAt,
    signals === 1,
  );
  await press(".preview-foot button", "Import");
  await until(`the import held at ${heldAt}`, () => seen("held"));
  // The host hears of the import through the backup made on the press, before anything else.
  const sent = await run<string[]>(`return window.__logout.sent`);
  assert.equal(sent[0], "pre_import_backup", `the page's commands since Import was pressed: ${sent.join(", ")}`);
  process.kill(pid, "SIGTERM");
  for (let sent = 1; sent < signals; sent++) {
    await until("the logout asked the page", () => seen("asked"));
    if (alive()) process.kill(pid, "SIGTERM");
  }
  await until("the program ended", () => !alive());
  console.log(`SIGTERM sent ${signals} time(s) while the import was held at ${heldAt}; the program ended`);
}
page.close();
