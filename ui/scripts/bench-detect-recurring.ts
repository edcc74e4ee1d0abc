// Times the suggestion of schedules from history on 100,000 transactions, all inside the 400 days
// that detection reads: 60 steady series (monthly, biweekly, weekly), one monthly transfer, and
// card spending at 3,000 payees, over three accounts. Browser mode (sql.js) always; the real host's
// SQL commands too when a host_pipe tool is named.
//
//   npx tsx scripts/bench-detect-recurring.ts [path/to/host_pipe]

import { createAccount } from "../src/core/accounts";
import { addDays } from "../src/core/dates";
import type { Db } from "../src/core/db";
import type { DbDriver } from "../src/core/dbDriver";
import { NameIdCache } from "../src/core/nameIdCache";
import { openDb } from "../src/core/openDb";
import { pushTransaction } from "../src/core/pushTransaction";
import { StatementBatch } from "../src/core/statementBatch";
import type { TxnInput } from "../src/core/transactions";
import { detectRecurring } from "../src/planning/detectRecurring";
import { onBothRoads } from "./benchRoads";

const today = "2026-06-15";
const total = 100_000;
const runs = 7;

function random(seed: number): () => number {
  let s = seed;
  return () => {
    s = (s * 1_103_515_245 + 12_345) % 2 ** 31;
    return s / 2 ** 31;
  };
}

function history(checking: number, card: number, savings: number): TxnInput[] {
  const rnd = random(17);
  const first = addDays(today, -399);
  const txns: TxnInput[] = [];
  const steps = [30, 14, 7];
  for (let s = 0; s < 60; s++) {
    const step = steps[s % 3];
    for (let d = addDays(first, s % step); d <= today; d = addDays(d, step)) {
      txns.push({ accountId: checking, date: d, payee: `Series ${s}`, splits: [{ amount: -(1000 + 100 * s) }] });
    }
  }
  for (let d = addDays(first, 4); d <= today; d = addDays(d, 30)) {
    txns.push({ accountId: checking, date: d, payee: "Savings plan", splits: [{ transferAccountId: savings, amount: -20_000 }] });
  }
  while (txns.length < total) {
    txns.push({
      accountId: card,
      date: addDays(first, Math.floor(rnd() * 400)),
      payee: `Store ${Math.floor(rnd() * 3000)}`,
      splits: [{ amount: -Math.floor(100 + rnd() * 20_000) }],
    });
  }
  return txns.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

async function fill(db: Db): Promise<void> {
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const card = await createAccount(db, { name: "Card", type: "credit" });
  const savings = await createAccount(db, { name: "Savings", type: "savings" });
  await db.tx(async (t) => {
    const batch = new StatementBatch(t);
    const payees = new NameIdCache(batch);
    for (const txn of history(checking, card, savings)) {
      await pushTransaction(batch, txn, await payees.get(txn.payee));
      if (batch.size() >= 5000) await batch.flush();
    }
    await batch.flush();
  }, null);
}

async function measure(road: string, driver: DbDriver): Promise<void> {
  const db = await openDb(driver);
  await fill(db);
  const { n } = (await db.get<{ n: number }>("SELECT COUNT(*) AS n FROM transactions")) as { n: number };
  const times: number[] = [];
  let found = 0;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    found = (await detectRecurring(db, today)).length;
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const ms = (v: number) => v.toFixed(1);
  console.log(`${road}: ${n} transactions, ${found} suggestions; detectRecurring median ${ms(times[runs >> 1])} ms (min ${ms(times[0])}, max ${ms(times[runs - 1])}) over ${runs} runs`);
}

await onBothRoads(measure, process.argv[2]);
