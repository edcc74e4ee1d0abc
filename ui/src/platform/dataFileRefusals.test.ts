// The host's refusals of a data file it cannot open, through the host_pipe tool as the page meets
// them in the File menu: each says in words what happened and what to do, the refused file is
// left as it was, and the host answers the next call on the file it had open.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, truncateSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";

const tool = process.env.BRAMLOFT_HOST_PIPE;

// Root may change any folder: the host then runs as nobody, so that a folder's mode means something.
const user = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : undefined;

/** Every file of a folder with a digest of its bytes. */
function contents(folder: string): Record<string, string> {
  return Object.fromEntries(
    readdirSync(folder).map((name) => [name, createHash("sha256").update(readFileSync(join(folder, name))).digest("hex")]),
  );
}

function sqlite(file: string, sql: string): void {
  execFileSync("sqlite3", [file, sql]);
}

describe.skipIf(!tool)("data files the host refuses to open", () => {
  it("answers each refusal in words, changes nothing and answers the next call", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-refusals-"));
    chmodSync(folder, 0o777);
    const place = (name: string) => {
      const made = join(folder, name);
      mkdirSync(made, { mode: 0o777 });
      chmodSync(made, 0o777);
      return made;
    };
    const [photos, full, damaged, locked] = ["photos", "full", "damaged", "locked"].map(place);
    const books = join(folder, "books.sqlite3");
    const pipe = startHostPipe(tool!, books, { fullDisk: full, user });
    try {
      const db = await openDb(commandDriver(pipe.call));
      await db.run("INSERT INTO accounts (name, type) VALUES ('Checking', 'checking')");
      const copyOfBooks = (target: string) => {
        sqlite(books, `.backup '${target}'`);
        chmodSync(target, 0o666);
        return target;
      };

      const other = join(photos, "other.db");
      sqlite(other, "CREATE TABLE x(a); INSERT INTO x VALUES (1);");
      chmodSync(other, 0o666);
      const truncated = copyOfBooks(join(damaged, "truncated.sqlite3"));
      truncateSync(truncated, Math.floor(readFileSync(truncated).length / 2));
      const unwritable = copyOfBooks(join(locked, "books.sqlite3"));
      chmodSync(locked, 0o555);

      // Another program's file is refused before its lock file is made; a data file that fails
      // later keeps its lock file beside it, as every data file does.
      const cases = [
        {
          mode: "open",
          path: other,
          beside: [],
          error: "other.db is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a new one.",
        },
        {
          mode: "open",
          path: truncated,
          beside: ["truncated.lock"],
          error:
            "This data file is damaged (database disk image is malformed). Restore from the newest file in the .backups folder next to the data file.",
        },
        {
          mode: "new",
          path: join(full, "new.sorvik"),
          beside: [],
          error: "There is no room for a new data file on that disk; nothing was made. Free some space there, or choose another place.",
        },
        {
          mode: "open",
          path: unwritable,
          beside: [],
          error: `This data file cannot be opened where it is: you do not have permission to create files in its folder, ${locked}. Bramloft keeps a lock file and SQLite's journal beside the data file. Copy it to a folder where you can change files and open the copy.`,
        },
      ];
      for (const { mode, path, beside, error } of cases) {
        const around = join(path, "..");
        const before = contents(around);
        await pipe.handOut(path);
        await expect(pipe.call("db_switch", { mode, path })).rejects.toBe(error);
        const after = Object.entries(contents(around)).filter(([name]) => !beside.includes(name));
        expect(Object.fromEntries(after)).toEqual(before);
        expect(await pipe.call("db_path")).toBe(books);
        expect(await pipe.call("db_query", { sql: "SELECT name FROM accounts", params: [] })).toEqual([{ name: "Checking" }]);
      }
    } finally {
      await pipe.close();
      chmodSync(locked, 0o777);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
