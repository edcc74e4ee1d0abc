// Entries of a bank account that the books already hold in another account than the preview's
// target: the account its entries went to before (one chosen by hand, say, while this download
// proposes a new one). Such an entry is never new. In an account that receives the bank account
// (its external id) its bank id alone finds it; elsewhere only an entry with the same bank id, date
// and amount is it: banks number each account apart, so another bank account's ids come again
// there, and one of them equal by chance tells nothing of the others.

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

/** The file account's bank ids booked where its entries went, other than in the target, each with that account's name; `accounts`: the books' by id. */
export async function bookedElsewhere(
  db: Db,
  accounts: ReadonlyMap<number, AccountRow>,
  source: ParsedAccount,
  targetId: number | undefined,
): Promise<Map<string, string>> {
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
  const receivers = source.externalId ? (await listExternalIds(db)).filter((row) => row.external_id === source.externalId) : [];
  const wentTo = new Set(receivers.map((row) => row.account_id));
  const isEntry = (row: BookedId, account: AccountRow) => {
    const entry = entries.get(row.fitid)!;
    return wentTo.has(account.id) || (entry.date === row.date && rescaleMinor(entry.amount, source.currency ?? "USD", account.currency) === row.amount);
  };
  const booked = new Map<string, string>();
  for (const row of rows) {
    const account = row.account_id === targetId ? undefined : accounts.get(row.account_id);
    if (account && isEntry(row, account)) booked.set(row.fitid, account.name);
  }
  return booked;
}
