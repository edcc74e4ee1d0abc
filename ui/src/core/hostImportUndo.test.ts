// A QIF file staged and committed by the host's own import, then undone by the page's undo: the
// host writes the undo group, the page replays it through the host's SQL commands.

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "./commandDriver";
import { startHostPipe } from "./hostPipe";
import { checkIntegrity } from "./integrity";
import { openDb } from "./openDb";
import { fileContent } from "../platform/testSupport";
import { undoLast } from "./undo";
import { installUndo, redoLabel, undoLabel } from "./undoLog";

const tool = process.env.BRAMLOFT_HOST_PIPE;

// New accounts, a transfer both ways, a split with a memo, payees, categories and tags.
const qif = [
  "!Account", "NChecking", "TBank", "^",
  "!Type:Bank",
  "D1/5/2024", "T-12.50", "PCorner Shop", "LFood/Trip", "^",
  "D1/9/2024", "T-200.00", "PMove", "L[Holiday Fund]", "^",
  "D2/1/2024", "T2500.00", "PEmployer", "SSalary", "EMonthly", "$2400.00", "SIncome:Bonus", "$100.00", "^",
  "",
].join("\n");

describe.skipIf(!tool)("a host import undone by the page", () => {
  it("leaves the file as the import found it, with nothing to redo", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-host-import-"));
    const pipe = startHostPipe(tool!, join(folder, "data.sqlite3"));
    try {
      const db = await openDb(commandDriver(pipe.call));
      await installUndo(db);
      await db.tx(async (t) => {
        await t.exec("INSERT INTO accounts (name, type) VALUES ('Checking', 'checking')");
        await t.exec("INSERT INTO transactions (account_id, date, amount, inl) VALUES (1, '2023-12-20', 10000, 1)");
      }, "Opening");
      const before = await fileContent(db);
      writeFileSync(join(folder, "books.qif"), qif);
      await pipe.handOut(join(folder, "books.qif"));

      await pipe.call("import_stage_file", { path: join(folder, "books.qif") });
      const committed = await pipe.call<{ transactions: number; counterparts: number }>("import_commit", {
        today: "2024-03-15",
      });
      expect([committed.transactions, committed.counterparts]).toEqual([3, 1]);
      expect(await undoLabel(db)).toBe("Import");
      expect(await db.query("SELECT COUNT(*) AS n FROM balance_snapshots")).not.toEqual([{ n: 0 }]);

      expect(await undoLast(db)).toBe("Import");
      expect(await fileContent(db)).toEqual(before);
      expect(await checkIntegrity(db)).toEqual([]);
      expect(await redoLabel(db)).toBeNull();
      expect(await undoLabel(db)).toBe("Opening");
    } finally {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
