// A save made after the open data file was renamed, through the host_pipe tool as the page makes it:
// the host refuses it in the words the frame listens for (bridge.ts), writes nothing of it, and the
// file under its new name holds what was saved before, once the host has let go of it.

import { execFileSync } from "node:child_process";
import { mkdtempSync, renameSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";
import { dataFileGone } from "./bridge";

const tool = process.env.BRAMLOFT_HOST_PIPE;

describe.skipIf(!tool)("a data file moved while it is open", () => {
  it("refuses the next save in the words the frame listens for", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-moved-"));
    const books = join(folder, "books.sorvik");
    const pipe = startHostPipe(tool!, books);
    try {
      const db = await openDb(commandDriver(pipe.call));
      await db.tx((tx) => tx.run("INSERT INTO accounts (name, type) VALUES ('Checking', 'checking')"), "Add account");
      renameSync(books, join(folder, "Renamed.sorvik"));
      await expect(db.tx((tx) => tx.run("INSERT INTO accounts (name, type) VALUES ('Savings', 'savings')"), "Add account")).rejects.toBe(dataFileGone);
      expect(await db.query("SELECT name FROM accounts")).toEqual([{ name: "Checking" }]);
    } finally {
      await pipe.close();
    }
    expect(execFileSync("sqlite3", [join(folder, "Renamed.sorvik"), "SELECT name FROM accounts"], { encoding: "utf8" })).toBe("Checking\n");
    rmSync(folder, { recursive: true, force: true });
  });
});
