// The prepared data file of the program's smoke run: the planning file around today
// (planningBooks.ts), the report file of 2025 and early 2026 (reportBooks.ts), and budgets on it
// with rollover, so that every planning page has something to show. For timing, a number of
// further transactions over the ten years to today: single and split, in the file's spending
// accounts, over thirty more categories.
// tsx e2e/programBooks.ts <host_pipe tool> <data file> [further transactions]

import { seededRandom } from "../scripts/seededRandom";
import { ensureCategoryPath, listCategories } from "../src/core/categories";
import { commandDriver } from "../src/core/commandDriver";
import { addDays, localToday } from "../src/core/dates";
import type { Db } from "../src/core/db";
import { startHostPipe } from "../src/core/hostPipe";
import { NameIdCache } from "../src/core/nameIdCache";
import { openDb } from "../src/core/openDb";
import { pushTransaction } from "../src/core/pushTransaction";
import { StatementBatch } from "../src/core/statementBatch";
import { setBudget, setRollover } from "../src/planning/budgets";
import { seedPlanningBooks } from "./planningBooks";
import { seedReportBooks } from "./reportBooks";

async function addTransactions(db: Db, count: number, today: string): Promise<void> {
  const accounts = (await db.query<{ id: number }>("SELECT id FROM accounts WHERE type IN ('checking', 'credit')")).map((a) => a.id);
  const categories: number[] = [];
  for (let group = 0; group < 10; group++) {
    for (let item = 0; item < 3; item++) categories.push(await ensureCategoryPath(db, `Group ${group}:Item ${item}`));
  }
  const next = seededRandom(20);
  const random = (n: number) => Math.floor(next() * n);
  await db.tx(async (t) => {
    const batch = new StatementBatch(t);
    const payees = new NameIdCache(batch);
    for (let i = 0; i < count; i++) {
      const amount = -(100 + random(20_000));
      const splits = [{ amount, categoryId: categories[random(categories.length)] }];
      if (i % 10 === 0) splits.push({ amount: -500, categoryId: categories[random(categories.length)] });
      const payee = `Payee ${random(2000)}`;
      await pushTransaction(batch, { accountId: accounts[random(accounts.length)], date: addDays(today, -random(3651)), payee, splits }, await payees.get(payee));
      if (batch.size() >= 5000) await batch.flush();
    }
    await batch.flush();
  }, null);
}

const [tool, file, further = "0"] = process.argv.slice(2);
if (!tool || !file) throw new Error("usage: programBooks.ts <host_pipe tool> <data file> [further transactions]");
const host = startHostPipe(tool, file);
const db = await openDb(commandDriver(host.call));
const today = localToday();
await seedPlanningBooks(db, today);
await seedReportBooks(db);
const category = new Map((await listCategories(db)).map((c) => [c.path, c.id]));
for (const [path, amount] of [["Food", 45_000], ["Rent", 150_000], ["Travel", 4_000], ["Salary", 400_000]] as const) {
  await setBudget(db, category.get(path)!, amount);
}
await setRollover(db, category.get("Food")!, true, "2026-02-01");
await addTransactions(db, Number(further), today);
await host.close();
