// The prepared data file of the program's smoke run: the planning file around today
// (planningBooks.ts), the report file of 2025 and early 2026 (reportBooks.ts), and budgets on it
// with rollover, so that every planning page has something to show.
// tsx e2e/programBooks.ts <host_pipe tool> <data file>

import { listCategories } from "../src/core/categories";
import { commandDriver } from "../src/core/commandDriver";
import { localToday } from "../src/core/dates";
import { startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { setBudget, setRollover } from "../src/planning/budgets";
import { seedPlanningBooks } from "./planningBooks";
import { seedReportBooks } from "./reportBooks";

const [tool, file] = process.argv.slice(2);
if (!tool || !file) throw new Error("usage: programBooks.ts <host_pipe tool> <data file>");
const host = startHostPipe(tool, file);
const db = await openDb(commandDriver(host.call));
await seedPlanningBooks(db, localToday());
await seedReportBooks(db);
const category = new Map((await listCategories(db)).map((c) => [c.path, c.id]));
for (const [path, amount] of [["Food", 45_000], ["Rent", 150_000], ["Travel", 4_000], ["Salary", 400_000]] as const) {
  await setBudget(db, category.get(path)!, amount);
}
await setRollover(db, category.get("Food")!, true, "2026-02-01");
await host.close();
