// Which bank account's downloads and files each account receives: the identifiers the sources give
// their accounts (an OFX account number, "sfin:" and a bank-sync account, "qm:" and a Quicken for
// Mac account). An account may receive several (a bank download and the same bank's files, one bank
// account under two connection keys); each identifier goes to one account only.

import type { Db } from "./db";

export interface ExternalIdRow {
  external_id: string;
  account_id: number;
}

export function listExternalIds(db: Db): Promise<ExternalIdRow[]> {
  return db.query<ExternalIdRow>("SELECT external_id, account_id FROM account_external_ids");
}

/** The account receives the bank account from now on, taken from any account that received it before. */
export async function keepExternalId(db: Db, accountId: number, externalId: string): Promise<void> {
  await db.run(
    "INSERT INTO account_external_ids (external_id, account_id) VALUES (?, ?) ON CONFLICT (external_id) DO UPDATE SET account_id = excluded.account_id WHERE account_id <> excluded.account_id",
    [externalId, accountId],
  );
}
