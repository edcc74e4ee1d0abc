// Entries of a bank account that the books already hold in another account than the preview's
// target: the account its entries went to before (one chosen by hand, say, while this download
// proposes a new one). Such an entry is never new. In an account that receives the bank account
// (its external id) its bank id alone finds it; elsewhere only an entry with the same bank id, date
// and amount is it: banks number each account apart, so another bank account's ids come again
// there, and one of them equal by chance tells nothing of the others.
//
// The books' entries of all the file's bank ids are read once for the whole preview, so that a
// download of many accounts costs in proportion to its entries: a look-up per account of the books
// and bank id in the (account, bank id) index while those are fewer than the books' transactions,
// else one pass over the transactions that carry a bank id.

import type { AccountRow } from "../core/accounts";
import { listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { rescaleMinor } from "../core/money";
import { rowsIn } from "./existingEntries";
import { pushTo } from "./listMap";
import type { ParsedAccount, ParsedImport, ParsedTxn } from "./parsedImport";

interface BookedId {
  account_id: number;
  fitid: string;
  date: string;
  amount: number;
}

export interface BookedBankIds {
  /** The books' bank transactions that carry one of the file's bank ids, by bank id. */
  byFitid: Map<string, BookedId[]>;
  /** The accounts that receive each bank account, by its external id. */
  receivers: Map<string, number[]>;
}

const bookedColumns = "t.account_id, t.fitid, t.date, t.amount";

/** The books' transactions that carry one of the file's bank ids; `accountCount` is the books' number of accounts. */
export async function readBookedBankIds(db: Db, parsed: ParsedImport, accountCount: number): Promise<BookedBankIds> {
  const receivers = new Map<string, number[]>();
  for (const row of await listExternalIds(db)) pushTo(receivers, row.external_id, row.account_id);
  const fitids = [...new Set(parsed.accounts.flatMap((a) => a.txns.flatMap((t) => (t.fitid ? [t.fitid] : []))))];
  const byFitid = new Map<string, BookedId[]>();
  if (fitids.length === 0) return { byFitid, receivers };
  const books = (await db.get<{ n: number }>("SELECT COALESCE(MAX(id), 0) AS n FROM transactions"))?.n ?? 0;
  const rows =
    accountCount * fitids.length <= books
      ? await rowsIn<BookedId>(db, `SELECT ${bookedColumns} FROM accounts a CROSS JOIN transactions t ON t.account_id = a.id WHERE t.inv_id IS NULL AND t.fitid`, [], fitids)
      : await db.query<BookedId>(
          `SELECT ${bookedColumns} FROM transactions t WHERE t.fitid IS NOT NULL AND t.inv_id IS NULL AND t.fitid IN (SELECT value FROM json_each(?))`,
          [JSON.stringify(fitids)],
        );
  for (const row of rows) pushTo(byFitid, row.fitid, row);
  return { byFitid, receivers };
}

/** The file account's bank ids booked where its entries went, other than in the target, each with that account's name. */
export function bookedElsewhere(
  booked: BookedBankIds,
  accounts: ReadonlyMap<number, AccountRow>,
  source: ParsedAccount,
  targetId: number | undefined,
): Map<string, string> {
  const entries = new Map<string, ParsedTxn>();
  for (const txn of source.txns) if (txn.fitid && !entries.has(txn.fitid)) entries.set(txn.fitid, txn);
  const wentTo = (source.externalId && booked.receivers.get(source.externalId)) || [];
  const isEntry = (row: BookedId, entry: ParsedTxn, account: AccountRow) =>
    wentTo.includes(row.account_id) || (entry.date === row.date && rescaleMinor(entry.amount, source.currency ?? "USD", account.currency) === row.amount);
  const found = new Map<string, string>();
  for (const [fitid, entry] of entries) {
    for (const row of booked.byFitid.get(fitid) ?? []) {
      const account = row.account_id === targetId ? undefined : accounts.get(row.account_id);
      if (account && isEntry(row, entry, account)) found.set(fitid, account.name);
    }
  }
  return found;
}
