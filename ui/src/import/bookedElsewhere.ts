// Entries of a bank account that the books already hold in another account than the preview's
// target: the account its entries went to before (one chosen by hand, say, while this download
// proposes a new one). Such an entry is never new. An account is where they went when it receives
// the bank account (its external id), or holds one of its entries with the same bank id, date and
// amount: an id alone may come again in an unrelated account, as banks number each account apart.

import type { AccountRow } from "../core/accounts";
import { listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { rescaleMinor } from "../core/money";
import { rowsIn } from "./existingEntries";
import type { ParsedAccount, ParsedTxn } from "./parsedImport";

interface BookedId {
  account_id: number;
  fitid: string;
  date: string;
  amount: number;
}

/** The file account's bank ids booked where its entries went, other than in the target, each with that account's name. */
export async function bookedElsewhere(db: Db, accounts: readonly AccountRow[], source: ParsedAccount, targetId: number | undefined): Promise<Map<string, string>> {
  const entries = new Map<string, ParsedTxn>();
  for (const txn of source.txns) if (txn.fitid && !entries.has(txn.fitid)) entries.set(txn.fitid, txn);
  if (entries.size === 0) return new Map();
  // Account by account, so that each id is one look-up in the (account, bank id) index.
  const rows = await rowsIn<BookedId>(
    db,
    "SELECT t.account_id, t.fitid, t.date, t.amount FROM accounts a CROSS JOIN transactions t ON t.account_id = a.id WHERE a.id <> ? AND t.inv_id IS NULL AND t.fitid",
    targetId ?? 0,
    [...entries.keys()],
  );
  const others = new Map(accounts.filter((a) => a.id !== targetId).map((a) => [a.id, a]));
  const receivers = source.externalId ? (await listExternalIds(db)).filter((row) => row.external_id === source.externalId) : [];
  const wentTo = new Set(receivers.map((row) => row.account_id).filter((id) => others.has(id)));
  for (const row of rows) {
    const entry = entries.get(row.fitid)!;
    const account = others.get(row.account_id);
    if (account && entry.date === row.date && rescaleMinor(entry.amount, source.currency ?? "USD", account.currency) === row.amount) wentTo.add(account.id);
  }
  return new Map(rows.filter((row) => wentTo.has(row.account_id)).map((row) => [row.fitid, others.get(row.account_id)!.name]));
}
