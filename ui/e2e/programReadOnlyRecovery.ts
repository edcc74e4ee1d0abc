// The recovery screen in the real program (WebKitGTK under Xvfb), driven through the engine's remote
// inspector, started on a data file that cannot be changed: the screen gives the reason, offers to
// try the file again, to open another file and to start a new one, and speaks neither of a damaged
// original nor of putting a copy in its place. Trying again says the same; "Open another file…"
// then opens the file given, as a user chooses it in the dialog (the caller sees the program start
// on it). With a folder, screenshots of the screen are written there at both window sizes.
// Usage: tsx --experimental-websocket e2e/programReadOnlyRecovery.ts <inspector port> <other file> [screenshot folder]

import assert from "node:assert/strict";
import { answerFileDialog } from "./programWindow";
import { pressOnRecoveryScreen, readRecoveryScreen, shootRecoveryScreen } from "./programRecoveryScreen";
import { inspectPageWhenReady, shown } from "./webInspector";

const port = Number(process.argv[2]);
const other = process.argv[3];
const shots = process.argv[4];
if (!port || !other) throw new Error("usage: programReadOnlyRecovery.ts <inspector port> <other file> [screenshot folder]");

const page = await inspectPageWhenReady(port);
const screen = await readRecoveryScreen(page);
const reason = screen.paragraphs[0];
assert.match(reason, /^This data file cannot be changed: /);
assert.deepEqual(screen.buttons, ["Try again", "Open another file…", "New file…"]);
assert.deepEqual(screen.paragraphs.slice(2), ["No backups found in the adjacent .backups folder.", "Restore always writes a new file."]);
assert.ok(!screen.paragraphs.some((p) => /damaged/i.test(p)), "nothing speaks of damage");
if (shots) await shootRecoveryScreen(page, shots, "readonly");

await pressOnRecoveryScreen(page, "Try again");
await shown(page, ".recovery .toast-inline", reason);

// The reload that follows the switch may come before the page has answered the press.
const opened = pressOnRecoveryScreen(page, "Open another file…").catch(() => undefined);
await answerFileDialog("Open data file", other);
await opened;
page.close();
console.log("recovery of a file that cannot be changed: the screen's offers, a refused try, another file opened");
