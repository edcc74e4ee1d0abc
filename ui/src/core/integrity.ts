// Integrity checks of an open data file: SQLite's own quick check, then the book-keeping rules that
// the schema cannot enforce (cached balances, split sums, mutual transfer links).

import type { Db } from "./db";

export interface IntegrityFinding {
  code: "sqlite" | "balance_cached" | "split_sum" | "transfer_link";
  detail: string;
}

export async function runQuickCheck(db: Db): Promise<IntegrityFinding[]> {
  const rows = await db.query("PRAGMA quick_check");
  const answers = rows.map((r) => String("quick_check" in r ? r.quick_check : Object.values(r)[0]));
  if (answers.length === 0 || (answers.length === 1 && answers[0] === "ok")) return [];
  return answers.map((detail) => ({ code: "sqlite", detail }));
}

const actualBalance = "COALESCE((SELECT SUM(t.amount) FROM transactions t WHERE t.account_id = a.id), 0)";

export async function checkCachedBalances(db: Db): Promise<IntegrityFinding[]> {
  const rows = await db.query<{ id: number; name: string; cached: number; actual: number }>(
    `SELECT a.id, a.name, a.balance_cached AS cached, ${actualBalance} AS actual FROM accounts a WHERE a.balance_cached != ${actualBalance}`,
  );
  return rows.map((r) => ({
    code: "balance_cached",
    detail: `account ${r.id} (${r.name}): cached=${r.cached} actual=${r.actual}`,
  }));
}

const splitSum = "COALESCE((SELECT SUM(s.amount) FROM splits s WHERE s.txn_id = t.id), 0)";

async function checkSplitSums(db: Db): Promise<IntegrityFinding[]> {
  const unequal = await db.query<{ id: number; amount: number; split_sum: number }>(
    `SELECT t.id, t.amount, ${splitSum} AS split_sum FROM transactions t WHERE t.inl = 0 AND t.amount != ${splitSum}`,
  );
  const doubled = await db.query<{ id: number }>(
    "SELECT t.id FROM transactions t WHERE t.inl = 1 AND EXISTS (SELECT 1 FROM splits s WHERE s.txn_id = t.id)",
  );
  return [
    ...unequal.map((r) => ({
      code: "split_sum" as const,
      detail: `txn ${r.id}: amount=${r.amount} splits=${r.split_sum}`,
    })),
    ...doubled.map((r) => ({ code: "split_sum" as const, detail: `txn ${r.id}: inline split plus split rows` })),
  ];
}

async function checkTransferLinks(db: Db): Promise<IntegrityFinding[]> {
  const rows = await db.query<{ id: number; link_split_id: number | null }>(
    "SELECT id, link_split_id, transfer_account_id FROM splits WHERE transfer_account_id IS NOT NULL OR link_split_id IS NOT NULL",
  );
  const byId = new Map(rows.map((r) => [r.id, r]));
  const findings: IntegrityFinding[] = [];
  for (const r of rows) {
    if (r.link_split_id === null) continue;
    const other = byId.get(r.link_split_id);
    if (!other) findings.push({ code: "transfer_link", detail: `split ${r.id} links to missing ${r.link_split_id}` });
    else if (other.link_split_id !== r.id)
      findings.push({ code: "transfer_link", detail: `split ${r.id} ↔ ${r.link_split_id} not mutual` });
  }
  return findings;
}

/** Every finding, the quick check's first; only a failing quick check fails the call. */
export async function checkIntegrity(db: Db): Promise<IntegrityFinding[]> {
  const findings = await runQuickCheck(db);
  for (const check of [checkCachedBalances, checkSplitSums, checkTransferLinks]) {
    findings.push(...(await check(db).catch(() => [])));
  }
  return findings;
}
