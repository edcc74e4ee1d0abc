// Benchmark of budgets, spending by category and the capital-gains report, run by hand (not a test):
//   npx tsx scripts/bench-budgets-reports.ts [path of host_pipe]
// Load: 100,000 transactions over ten years (to 2026-06-15) in three accounts, one of them in EUR,
// a tenth of them split in two and half the others stored inline, over 40 categories; 20 budgets, 5 of them rolling over for six
// years; and 10,000 investment entries (buys and sales of 50 securities in two accounts). Prints the
// median of warm runs in milliseconds and the number of host commands of one call. Browser mode
// (sql.js) always; the real host's SQL commands too when host_pipe is named (argument or
// BRAMLOFT_HOST_PIPE).

import { performance } from "node:perf_hooks";
import { createAccount } from "../src/core/accounts";
import { ensureCategoryPath } from "../src/core/categories";
import { addDays, addMonths, monthEnd } from "../src/core/dates";
import type { Db } from "../src/core/db";
import type { DbDriver } from "../src/core/dbDriver";
import { setFxRate } from "../src/core/fx";
import { NameIdCache } from "../src/core/nameIdCache";
import { openDb } from "../src/core/openDb";
import { pushTransaction } from "../src/core/pushTransaction";
import { StatementBatch } from "../src/core/statementBatch";
import type { TxnInput } from "../src/core/transactions";
import { installUndo } from "../src/core/undoLog";
import type { InvAction } from "../src/investments/invTxns";
import { pushInvestmentTxn } from "../src/investments/investmentTxns";
import { ensureSecurity, type SecurityRow } from "../src/investments/securities";
import { budgetReport } from "../src/planning/budgetReport";
import { setBudget, setRollover } from "../src/planning/budgets";
import { budgetYear } from "../src/planning/budgetYear";
import { capitalGainsReport } from "../src/planning/capitalGains";
import { spendingByCategory } from "../src/planning/reportFigures";
import { onBothRoads } from "./benchRoads";
import { seededRandom } from "./seededRandom";

const today = "2026-06-15";
const transactions = 100_000;
const investmentEntries = 10_000;

/** A driver that counts the commands it is sent. */
function counting(driver: DbDriver): { driver: DbDriver; count: () => number } {
  let n = 0;
  const counted = { ...driver } as DbDriver;
  for (const key of ["query", "run", "exec", "batch"] as const) {
    const inner = driver[key] as ((...args: unknown[]) => Promise<unknown>) | undefined;
    if (inner) (counted as unknown as Record<string, unknown>)[key] = (...args: unknown[]) => (n++, inner.apply(driver, args));
  }
  return { driver: counted, count: () => n };
}

const inlineSql = "INSERT INTO transactions (id, account_id, date, payee_id, amount, inl, category_id) VALUES (?,?,?,?,?,1,?)";

async function fillBooks(db: Db): Promise<number[]> {
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const card = await createAccount(db, { name: "Card", type: "credit" });
  const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
  for (let m = 0; m < 120; m += 3) await setFxRate(db, "EUR", addMonths("2016-06-01", m), 1 + (m % 7) / 20);
  const categories: number[] = [];
  for (let top = 0; top < 10; top++) {
    categories.push(await ensureCategoryPath(db, `Group ${top}`, top >= 8));
    for (let child = 0; child < 3; child++) categories.push(await ensureCategoryPath(db, `Group ${top}:Item ${child}`));
  }
  const rnd = seededRandom(106);
  const first = addDays(today, -3650);
  const accounts = [checking, checking, card, card, euro];
  await db.tx(async (t) => {
    const batch = new StatementBatch(t);
    const payees = new NameIdCache(batch);
    for (let i = 0; i < transactions; i++) {
      const category = () => categories[Math.floor(rnd() * categories.length)];
      const amount = -Math.floor(100 + rnd() * 20_000);
      const txn: TxnInput = {
        accountId: accounts[Math.floor(rnd() * accounts.length)],
        date: addDays(first, Math.floor(rnd() * 3651)),
        payee: `Payee ${Math.floor(rnd() * 2000)}`,
        splits: i % 10 === 0 ? [{ amount, categoryId: category() }, { amount: -500, categoryId: category() }] : [{ amount, categoryId: category() }],
      };
      const payee = await payees.get(txn.payee as string);
      // Half the single-split rows inline, as the host's QIF import writes them.
      if (i % 2 === 1) batch.push(inlineSql, [await batch.id("transactions"), txn.accountId, txn.date, payee, amount, txn.splits[0].categoryId as number]);
      else await pushTransaction(batch, txn, payee);
      if (batch.size() >= 5000) await batch.flush();
    }
    await batch.flush();
  }, null);
  for (let i = 0; i < 20; i++) await setBudget(db, categories[i * 2], 50_000 + i * 1000, i % 4 === 3 ? "yearly" : "monthly");
  for (const i of [0, 1, 2, 4, 5]) await setRollover(db, categories[i * 2], true, addMonths(today, -72));
  return categories;
}

/** Buys and sales of 50 securities over ten years in two accounts, sales at a loss now and then. */
async function fillInvestments(db: Db): Promise<void> {
  const accounts = [await createAccount(db, { name: "Brokerage", type: "investment" }), await createAccount(db, { name: "IRA", type: "investment" })];
  const securities: SecurityRow[] = [];
  for (let i = 0; i < 50; i++) {
    const id = await ensureSecurity(db, { symbol: `S${i}`, name: `Security ${i}` });
    securities.push({ id, symbol: `S${i}`, name: `Security ${i}`, type: null });
  }
  const rnd = seededRandom(109);
  const held = new Map<string, number>();
  await db.tx(async (t) => {
    const bulk = new StatementBatch(t);
    for (let i = 0; i < investmentEntries; i++) {
      const accountId = accounts[i % 2];
      const security = securities[Math.floor(rnd() * 50)];
      const key = `${accountId}:${security.id}`;
      const shares = held.get(key) ?? 0;
      const sell = shares > 10 && rnd() < 0.4;
      const qty = sell ? Math.floor(shares / 2) : 1 + Math.floor(rnd() * 50);
      const action: InvAction = sell ? "sell" : "buy";
      held.set(key, sell ? shares - qty : shares + qty);
      const date = addDays(today, -3650 + Math.floor((i * 3650) / investmentEntries));
      await pushInvestmentTxn(bulk, { accountId, date, action, securityId: security.id, qty, amount: qty * Math.floor(500 + rnd() * 10_000) }, security, null, null);
    }
    await bulk.flush();
  });
}

async function measure(road: string, raw: DbDriver): Promise<void> {
  const { driver, count } = counting(raw);
  const db = await openDb(driver);
  await installUndo(db);
  await fillBooks(db);
  await fillInvestments(db);
  const line = async (what: string, runs: number, fn: () => Promise<unknown>) => {
    await fn();
    const before = count();
    await fn();
    const commands = count() - before;
    const times: number[] = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      await fn();
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const ms = (v: number) => v.toFixed(1);
    console.log(`${road}: ${what}: median ${ms(times[runs >> 1])} ms (min ${ms(times[0])}, max ${ms(times[runs - 1])}; ${runs} runs; ${commands} commands)`);
  };
  const [monthFrom, monthTo] = [`${today.slice(0, 7)}-01`, monthEnd(today)];
  await line("budget month (20 budgets, 5 carrying 60 months)", 11, () => budgetReport(db, monthFrom, monthTo));
  await line("budget year", 7, () => budgetYear(db, today.slice(0, 4)));
  await line("twelve budget reports with their carries, for comparison", 3, async () => {
    for (let m = 0; m < 12; m++) {
      const from = addMonths(`${today.slice(0, 4)}-01-01`, m);
      await budgetReport(db, from, monthEnd(from));
    }
  });
  await line('spending by category "this year"', 11, () => spendingByCategory(db, `${today.slice(0, 4)}-01-01`, today));
  await line('spending by category "last 24 months"', 11, () => spendingByCategory(db, addDays(addMonths(today, -24), 1), today));
  await line("capital gains, one year by lot (10,000 investment entries)", 11, () => capitalGainsReport(db, "2025-01-01", "2025-12-31"));
  await line("capital gains, ten years by sale (10,000 investment entries)", 11, () =>
    capitalGainsReport(db, addDays(today, -3650), today, { group: "sale" }),
  );
}

await onBothRoads(measure, process.argv[2] ?? process.env.BRAMLOFT_HOST_PIPE);
