// Benchmark of the investment model, run by hand (not a test):
//   npx tsx scripts/bench-investments.ts [path of host_pipe]
// Prints one line per measurement: the median of warm runs in milliseconds, and its load. Without
// host_pipe (argument or BRAMLOFT_HOST_PIPE) the host-road measurements are skipped.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import initSqlJs from "sql.js";
import { browserDriver } from "../src/platform/browserDriver";
import { createAccount } from "../src/core/accounts";
import { commandDriver } from "../src/core/commandDriver";
import { addDays, monthEnd, addMonths } from "../src/core/dates";
import type { Db } from "../src/core/db";
import type { DbDriver } from "../src/core/dbDriver";
import { startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { StatementBatch } from "../src/core/statementBatch";
import { saveTransaction } from "../src/core/transactions";
import { installUndo } from "../src/core/undoLog";
import { accountHoldingValues } from "../src/investments/accountHoldingValues";
import { holdingValuesAt, loadHoldings } from "../src/investments/holdings";
import type { InvAction } from "../src/investments/invTxns";
import { pushInvestmentTxn } from "../src/investments/investmentTxns";
import { computeLots, type CostBasisMethod, LotReplay, loadLotInputs, type LotTxn, replayOrder } from "../src/investments/lots";
import { plainLots } from "../src/investments/plainLots";
import { priceLookup, setPrice } from "../src/investments/priceLookup";
import { importPrices } from "../src/investments/priceStore";
import { ensureSecurity, type SecurityRow } from "../src/investments/securities";
import { seededRandom } from "./seededRandom";

async function median(runs: number, fn: () => unknown): Promise<number> {
  await fn();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await fn();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

const report = (what: string, ms: number, load: string) => console.log(`${what}: ${ms.toFixed(1)} ms (${load})`);

/** Buys, sells, dividends, reinvestments and a few splits over many securities, sorted by nothing. */
function mixedEntries(count: number, securities: number): LotTxn[] {
  const next = seededRandom(15);
  const actions: InvAction[] = ["buy", "buy", "buy", "sell", "sell", "div", "reinv"];
  return Array.from({ length: count }, (_, i) => {
    const action = i % 997 === 0 ? "split" : actions[Math.floor(next() * actions.length)];
    return {
      id: i + 1,
      date: addDays("2015-01-01", Math.floor(next() * 3650)),
      action,
      security_id: 1 + Math.floor(next() * securities),
      qty: action === "split" ? 2 : 1 + Math.floor(next() * 50),
      amount: Math.floor(next() * 500_000),
    };
  });
}

/** 8,000 lots of one security, then 8,000 sales each taking part of the oldest lots. */
function lotsThenSales(lots: number): LotTxn[] {
  const entries: LotTxn[] = [];
  for (let i = 0; i < lots; i++) entries.push({ id: i + 1, date: addDays("2010-01-01", i), action: "buy", security_id: 1, qty: 10, amount: 10_000 + i });
  for (let i = 0; i < lots; i++) {
    entries.push({ id: lots + i + 1, date: addDays("2040-01-01", i), action: "sell", security_id: 1, qty: 7.5, amount: 9_000 });
  }
  return entries;
}

function lotEngine(): Promise<void> {
  return (async () => {
    const mixed = mixedEntries(10_000, 50);
    const oneSecurity = lotsThenSales(8_000);
    for (const method of ["fifo", "average"] as CostBasisMethod[]) {
      report(`computeLots ${method}`, await median(21, () => computeLots(mixed, new Map(), "9999-12-31", method)), "10,000 entries over 50 securities");
      report(`computeLots ${method}`, await median(11, () => computeLots(oneSecurity, new Map(), "9999-12-31", method)), "8,000 lots and 8,000 sales of one security");
      report(`plain replay ${method}`, await median(3, () => plainLots(oneSecurity, new Map(), "9999-12-31", method)), "8,000 lots and 8,000 sales of one security");
    }
  })();
}

/** One investment account with 10,000 entries over 50 securities and a price a month for each. */
async function investmentFile(db: Db): Promise<number> {
  const account = await createAccount(db, { name: "Brokerage", type: "investment" });
  await saveTransaction(db, { accountId: account, date: "2014-12-31", splits: [{ amount: 1_000_000_00 }] });
  const securities: SecurityRow[] = [];
  for (let i = 0; i < 50; i++) {
    const id = await ensureSecurity(db, { symbol: `S${i}`, name: `Security ${i}` });
    securities.push({ id, symbol: `S${i}`, name: `Security ${i}`, type: null });
  }
  await db.tx(async (t) => {
    const bulk = new StatementBatch(t);
    for (const e of mixedEntries(10_000, 50)) {
      const security = securities[e.security_id - 1];
      await pushInvestmentTxn(bulk, { accountId: account, date: e.date, action: e.action as InvAction, securityId: security.id, qty: e.qty, amount: e.amount }, security, null, null);
    }
    await bulk.flush();
  });
  const quotes = [];
  for (let m = 0; m < 120; m++) {
    for (let s = 0; s < 50; s++) quotes.push({ symbol: `S${s}`, date: addMonths("2015-01-15", m), price: 10 + ((m * 7 + s) % 90) });
  }
  await importPrices(db, quotes);
  return account;
}

const monthEnds = Array.from({ length: 120 }, (_, m) => monthEnd(addMonths("2015-01-01", m)));

async function valuations(name: string, driver: DbDriver): Promise<void> {
  const db = await openDb(driver);
  await installUndo(db);
  const account = await investmentFile(db);
  report(`holdingValuesAt [${name}]`, await median(7, () => holdingValuesAt(db, monthEnds)), "120 month ends, 10,000 entries, 6,000 prices");
  report(`loadHoldings [${name}]`, await median(7, () => loadHoldings(db)), "10,000 entries, 6,000 prices");
  const { txns, picks, method } = await loadLotInputs(db, account);
  const lookup = await priceLookup(db);
  const value = (open: Iterable<[number, number]>, date: string) => {
    let v = 0;
    for (const [security, qty] of open) v += Math.round(qty * lookup(security, date) * 100);
    return v;
  };
  report(
    `one replay read at 120 month ends [${name}]`,
    await median(11, () => {
      const replay = new LotReplay(picks, method);
      const entries = replayOrder(txns);
      let next = 0;
      return monthEnds.map((date) => {
        while (next < entries.length && entries[next].date <= date) replay.apply(entries[next++]);
        const open: [number, number][] = [];
        replay.forEachOpenQty((security, qty) => open.push([security, qty]));
        return value(open, date);
      });
    }),
    "entries and prices already read",
  );
  report(
    `a replay per month end [${name}]`,
    await median(3, () =>
      monthEnds.map((date) => value([...computeLots(txns, picks, date, method).open].map(([s, lots]) => [s, lots.reduce((q, l) => q + l.qty, 0)]), date)),
    ),
    "entries and prices already read",
  );
  report(`sidebar holding values, unchanged data [${name}]`, await median(21, () => accountHoldingValues(db)), "cached by the investment data version");
  let day = 0;
  report(
    `register save + sidebar holding values [${name}]`,
    await median(21, async () => {
      await db.tx((t) => saveTransaction(t, { accountId: account, date: addDays("2020-01-01", day++), splits: [{ amount: -100 }] }));
      await accountHoldingValues(db);
    }),
    "a cash transaction saved, then the frame's holdings read",
  );
}

async function hostRoad(tool: string): Promise<void> {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-bench-"));
  const pipe = startHostPipe(tool, join(folder, "data.sqlite3"));
  try {
    await valuations("host", commandDriver(pipe.call));
  } finally {
    await pipe.close();
  }
  const prices = startHostPipe(tool, join(folder, "prices.sqlite3"));
  try {
    const db = await openDb(commandDriver(prices.call));
    await installUndo(db);
    for (let s = 0; s < 50; s++) await ensureSecurity(db, { symbol: `P${s}` });
    const quotes = (n: number, from: string) =>
      Array.from({ length: n }, (_, i) => ({ symbol: `P${i % 50}`, date: addDays(from, Math.floor(i / 50)), price: 1 + (i % 997) / 10 }));
    let start = performance.now();
    await importPrices(db, quotes(50_000, "1990-01-01"));
    report("importPrices [host]", performance.now() - start, "50,000 quotes of 50 securities, one batch, one undo step");
    const few = quotes(5_000, "1980-01-01");
    start = performance.now();
    await importPrices(db, few);
    report("importPrices [host]", performance.now() - start, "5,000 quotes, one batch");
    start = performance.now();
    await db.tx(async (t) => {
      for (const q of few) await setPrice(t, Number(q.symbol.slice(1)) + 1, addDays(q.date, -4000), q.price);
    }, "Import prices");
    report("one statement per quote [host]", performance.now() - start, "the same 5,000 quotes, one command each");
  } finally {
    await prices.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

await lotEngine();
const sqlJs = await initSqlJs();
await valuations("sql.js", browserDriver(new sqlJs.Database()));
const tool = process.argv[2] ?? process.env.BRAMLOFT_HOST_PIPE;
if (tool) await hostRoad(tool);
