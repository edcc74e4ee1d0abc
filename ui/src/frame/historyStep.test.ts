import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { installUndo } from "../core/undoLog";
import { historyStep } from "./historyStep";

const tool = process.env.BRAMLOFT_HOST_PIPE;

describe("undo and redo steps of the frame", () => {
  it("names what was undone and redone, and says when there is nothing", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    expect(await historyStep(db, "undo")).toEqual({ toast: "Nothing to undo", done: true });
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    expect(await historyStep(db, "undo")).toEqual({ toast: "Undid: New payee", done: true });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Redid: New payee", done: true });
    expect(await historyStep(db, "redo")).toEqual({ toast: "Nothing to redo", done: true });
  });

  it("turns a failing step into its message instead of swallowing it", async () => {
    const db = await openDb(await driverFactories[0].open());
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
    await db.exec("DROP TABLE temp.undolog");
    expect(await historyStep(db, "undo")).toEqual({ toast: expect.stringContaining("no such table"), done: false });
  });
});

// Other programs holding the data file: one in a transaction that keeps every writer out (the
// host's busy timeout runs out), one holding the WAL's read marks (SQLite's own retries end in
// "locking protocol"). Each prints a line once it holds the file.
const holders: [string, string[]][] = [
  ["a program in a transaction that keeps writers out", ["sqlite3", "-cmd", "BEGIN EXCLUSIVE; SELECT COUNT(*) FROM payees;"]],
  [
    "a program holding the WAL's read marks",
    ["python3", "-c", "import fcntl, os, sys\nfd = os.open(sys.argv[1] + '-shm', os.O_RDWR)\nfcntl.lockf(fd, fcntl.LOCK_EX, 5, 123, 0)\nprint('held', flush=True)\nsys.stdin.read()"],
  ],
];

describe.skipIf(!tool)("an undo on the host while another program holds the data file", () => {
  it.each(holders)("is refused in words within the host's wait, and done once %s lets go", async (_, [command, ...args]) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-held-undo-"));
    const file = join(folder, "books.sqlite3");
    const pipe = startHostPipe(tool!, file);
    try {
      const db = await openDb(commandDriver(pipe.call));
      await installUndo(db);
      await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Shop')"), "New payee");
      const other = spawn(command, command === "sqlite3" ? [file, ...args] : [...args, file], { stdio: ["pipe", "pipe", "inherit"] });
      await new Promise((resolve) => other.stdout.once("data", resolve));
      expect(await historyStep(db, "undo")).toEqual({
        toast: "Another program is reading the data file; the undo was not done. Close it and undo again.",
        done: false,
      });
      other.stdin.end();
      await new Promise((resolve) => other.once("close", resolve));
      expect(await historyStep(db, "undo")).toEqual({ toast: "Undid: New payee", done: true });
    } finally {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }
  }, 120_000);
});
