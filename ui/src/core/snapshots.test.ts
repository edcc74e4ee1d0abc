import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createAccount } from "./accounts";
import { commandDriver } from "./commandDriver";
import { addDays } from "./dates";
import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { startHostPipe } from "./hostPipe";
import { openDb } from "./openDb";
import { driverFactories } from "../platform/testSupport";
import { deleteTransaction, saveTransaction } from "./transactions";
import { redoLast, undoLast } from "./undo";
import { installUndo, undoLabel } from "./undoLog";
import { ensureBalanceSnapshots, snapshotBalancesAt } from "./snapshots";

const rows = (db: Db) => db.query<{ account_id: number; asof: string; balance: number }>("SELECT account_id, asof, balance FROM balance_snapshots ORDER BY account_id, asof");

/** account id → the sum of its transactions dated on or before the date (accounts without any absent). */
async function directSums(db: Db, date: string): Promise<Map<number, number>> {
  const sums = await db.query<{ id: number; s: number }>(
    "SELECT account_id AS id, SUM(amount) AS s FROM transactions WHERE date <= ? GROUP BY account_id",
    [date],
  );
  return new Map(sums.map((r) => [r.id, r.s]));
}

/** The snapshot read at a date after a build to it, accounts of balance 0 left out as the direct sums leave them. */
async function snapshotRead(db: Db, date: string): Promise<Map<number, number>> {
  await ensureBalanceSnapshots(db, date);
  const [read] = await snapshotBalancesAt(db, [date]);
  const direct = await directSums(db, date);
  return new Map([...read].filter(([id, v]) => v !== 0 || direct.has(id)));
}

const spend = (db: Db, accountId: number, date: string, amount: number) => saveTransaction(db, { accountId, date, splits: [{ amount }] });

async function books(open: () => Promise<DbDriver>) {
  const db = await openDb(await open());
  const a = await createAccount(db, { name: "Checking", type: "checking" });
  return { db, a };
}

describe.each(driverFactories)("balance snapshots on the $name road", ({ open }) => {
  it("writes nothing without transactions, month ends up to the date, and keeps earlier rows", async () => {
    const { db, a } = await books(open);
    await ensureBalanceSnapshots(db, "2024-03-15");
    expect(await rows(db)).toEqual([]);
    await spend(db, a, "2024-01-20", 1000);
    await spend(db, a, "2024-03-10", -300);
    await spend(db, a, "2024-04-02", 50);
    await ensureBalanceSnapshots(db, "2024-03-15");
    const b = await createAccount(db, { name: "Savings", type: "savings" });
    await spend(db, b, "2024-04-05", 70);
    await ensureBalanceSnapshots(db, "2024-04-10");
    expect((await rows(db)).map((r) => [r.account_id, r.asof, r.balance])).toEqual([
      [a, "2024-01-31", 1000],
      [a, "2024-02-29", 1000],
      [a, "2024-03-15", 700],
      [a, "2024-03-31", 700],
      [a, "2024-04-10", 750],
      [b, "2024-01-31", 0],
      [b, "2024-02-29", 0],
      [b, "2024-03-31", 0],
      [b, "2024-04-10", 70],
    ]);
  });

  it("reads a point between month ends right although later rows exist", async () => {
    const { db, a } = await books(open);
    await spend(db, a, "2024-01-10", 1000);
    await ensureBalanceSnapshots(db, "2024-06-15");
    await spend(db, a, "2024-03-05", -400);
    expect(await snapshotRead(db, "2024-03-10")).toEqual(new Map([[a, 600]]));
    expect(await snapshotRead(db, "2024-03-04")).toEqual(new Map([[a, 1000]]));
  });

  it("empties the table for a transaction before its first month, and is never an undo step", async () => {
    const { db, a } = await books(open);
    await installUndo(db);
    await spend(db, a, "2024-02-10", 1000);
    await ensureBalanceSnapshots(db, "2024-03-31");
    expect(await undoLabel(db)).toBe("Change");
    await undoLast(db);
    await spend(db, a, "2024-05-10", 5);
    await ensureBalanceSnapshots(db, "2024-05-31");
    await spend(db, a, "2023-12-24", 20);
    expect(await rows(db)).toEqual([]);
    expect(await snapshotRead(db, "2024-05-31")).toEqual(new Map([[a, 25]]));
  });

  it("a build queued behind an undo reads what the undo left", async () => {
    const { db, a } = await books(open);
    await installUndo(db);
    await spend(db, a, "2024-01-10", 1000);
    await spend(db, a, "2024-02-10", 500);
    await Promise.all([undoLast(db), ensureBalanceSnapshots(db, "2024-03-31")]);
    expect((await rows(db)).map((r) => r.balance)).toEqual([1000, 1000, 1000]);
  });

  it("every read equals the direct sums after any run of writes, undos, redos and builds", async () => {
    const { db, a } = await books(open);
    const b = await createAccount(db, { name: "Card", type: "credit" });
    await installUndo(db);
    const step = fc.record({
      kind: fc.constantFrom("add", "add", "add", "delete", "move", "undo", "redo", "build"),
      account: fc.boolean(),
      day: fc.integer({ min: 0, max: 500 }),
      amount: fc.integer({ min: -50_000, max: 50_000 }),
      pick: fc.nat(),
    });
    const day = (n: number) => addDays("2023-06-01", n);
    for (const s of fc.sample(fc.array(step, { minLength: 60, maxLength: 60 }), { numRuns: 1, seed: 105 })[0]) {
      const account = s.account ? a : b;
      const ids = (await db.query<{ id: number }>("SELECT id FROM transactions ORDER BY id")).map((r) => r.id);
      const some = ids[s.pick % Math.max(ids.length, 1)];
      if (s.kind === "add") await db.tx((t) => spend(t, account, day(s.day), s.amount));
      else if (s.kind === "delete" && some) await db.tx((t) => deleteTransaction(t, some));
      else if (s.kind === "move" && some) await db.tx((t) => t.run("UPDATE transactions SET date = ?, amount = ? WHERE id = ?", [day(s.day), s.amount, some]));
      else if (s.kind === "undo") await undoLast(db);
      else if (s.kind === "redo") await redoLast(db);
      else if (s.kind === "build") await ensureBalanceSnapshots(db, day(s.day));
      const asked = day((s.pick * 7) % 560);
      expect(await snapshotRead(db, asked)).toEqual(await directSums(db, asked));
    }
  });
});

const tool = process.env.BRAMLOFT_HOST_PIPE;

describe.skipIf(!tool)("balance snapshots after a host import", () => {
  it("read the direct sums at any date, between month ends included", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-snapshots-"));
    const pipe = startHostPipe(tool!, join(folder, "data.sqlite3"));
    try {
      const db = await openDb(commandDriver(pipe.call));
      await installUndo(db);
      const a = await createAccount(db, { name: "Checking", type: "checking" });
      await spend(db, a, "2024-01-10", 100000);
      await spend(db, a, "2024-03-20", -2500);
      // The page's build leaves a row in the middle of March; the import then builds up to "today".
      await ensureBalanceSnapshots(db, "2024-03-15");
      const qif = ["!Account", "NChecking", "TBank", "^", "!Type:Bank"];
      for (let i = 0; i < 40; i++) qif.push(`D${1 + (i % 6)}/${1 + ((i * 7) % 28)}/2024`, `T${i % 3 === 0 ? "" : "-"}${10 + i}.25`, `PShop ${i % 5}`, "^");
      writeFileSync(join(folder, "books.qif"), `${qif.join("\n")}\n`);
      await pipe.handOut(join(folder, "books.qif"));
      await pipe.call("import_stage_file", { path: join(folder, "books.qif") });
      await pipe.call("import_commit", { today: "2024-05-12" });
      await spend(db, a, "2024-05-03", -700);
      for (let d = 0; d < 200; d += 3) {
        const date = addDays("2023-12-25", d);
        expect(await snapshotRead(db, date)).toEqual(await directSums(db, date));
      }
    } finally {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// The host here reads calls of up to 1 MiB; the months of these accounts make over 3 MiB of rows,
// which the program's host, with its limit of 64 MiB, meets at about 100,000 accounts.
describe.skipIf(!tool)("balance snapshots of many accounts on the host road", () => {
  it("are built in calls the host takes, every month of every account", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-snapshots-"));
    const pipe = startHostPipe(tool!, join(folder, "data.sqlite3"), { callLimitBytes: 1 << 20 });
    try {
      const db = await openDb(commandDriver(pipe.call));
      const accounts = 500;
      await db.tx(async (t) => {
        for (let i = 1; i <= accounts; i++) {
          const id = await createAccount(t, { name: `Account ${i}`, type: "checking" });
          await spend(t, id, "2000-01-15", i);
        }
      });
      await ensureBalanceSnapshots(db, "2024-12-31");
      const built = await db.query<{ rows: number; accounts: number; latest: number }>(
        "SELECT COUNT(*) AS rows, COUNT(DISTINCT account_id) AS accounts, SUM(balance) FILTER (WHERE asof = '2024-12-31') AS latest FROM balance_snapshots",
      );
      expect(built).toEqual([{ rows: accounts * 25 * 12, accounts, latest: (accounts * (accounts + 1)) / 2 }]);
    } finally {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
