// The recovery screen in the real program (WebKitGTK under Xvfb), driven through the engine's remote
// inspector, started on a data file whose lock another process holds as another window of the
// program would: the screen gives the reason, offers to try the file again, to open another one and
// to start a new one, and neither speaks of a damaged original nor asks to put a copy in the file's
// place. Trying again while the file is held shows the refusal; the holder is then ended and the
// file tried once more (the caller sees the program start on it). With a folder, screenshots of the
// screen are written there at both window sizes.
// Usage: tsx --experimental-websocket e2e/programRecovery.ts <inspector port> <holder's process id> [screenshot folder]

import assert from "node:assert/strict";
import { patience, pause } from "./pageSteps";
import { pressOnRecoveryScreen, readRecoveryScreen, shootRecoveryScreen } from "./programRecoveryScreen";
import { inspectPageWhenReady, shown } from "./webInspector";

const port = Number(process.argv[2]);
const holder = Number(process.argv[3]);
const shots = process.argv[4];
if (!port || !holder) throw new Error("usage: programRecovery.ts <inspector port> <holder's process id> [screenshot folder]");

const busy = "This file is already open in another Bramloft window. Close the other window, or open a different file.";

function running(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

const page = await inspectPageWhenReady(port);
const screen = await readRecoveryScreen(page);
assert.deepEqual(screen.buttons, ["Try again", "Open another file…", "New file…"]);
// The reason, the file's line, no backups and nothing to do about a damaged file.
assert.deepEqual(
  [screen.paragraphs[0], ...screen.paragraphs.slice(2)],
  [busy, "No backups found in the adjacent .backups folder.", "Restore always writes a new file."],
);
if (shots) await shootRecoveryScreen(page, shots, "busy");

await pressOnRecoveryScreen(page, "Try again");
await shown(page, ".recovery .toast-inline", busy);

process.kill(holder, "SIGTERM");
for (const until = Date.now() + patience; running(holder); await pause(100)) assert.ok(Date.now() < until, "the holder ended");
// The reload that follows may come before the page has answered the press.
await pressOnRecoveryScreen(page, "Try again").catch(() => undefined);
page.close();
console.log("recovery of a busy file: the screen's offers and a refused try; tried again once the file is free");
