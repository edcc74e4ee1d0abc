// Accounts: the account list with cached balances, creation with an opening balance, and edits.
// Names are stored trimmed and in NFC, since transfers find their target account by the trimmed name.

import { keepExternalId } from "./accountExternalIds";
import type { Db } from "./db";
import { storedName } from "./nameKey";
import { saveTransaction } from "./transactions";
import { writeUniqueName } from "./uniqueNames";

export const accountTypes = ["checking", "savings", "credit", "cash", "loan", "investment", "asset", "liability"] as const;

export type AccountType = (typeof accountTypes)[number];

/** The types whose balance is an amount owed. */
export const owedTypes: readonly AccountType[] = ["credit", "loan", "liability"];

export interface AccountRow {
  id: number;
  name: string;
  type: AccountType;
  currency: string;
  closed: number;
  external_id: string | null;
  cost_basis: string;
  balance: number;
}

export interface NewAccount {
  name: string;
  type: AccountType;
  currency?: string;
  externalId?: string | null;
  openingBalance?: number;
  openingDate?: string;
}

export interface AccountPatch {
  name?: string;
  type?: AccountType;
  closed?: boolean;
  externalId?: string | null;
  currency?: string;
}

/** Open accounts first, each group by name ignoring case. */
export function listAccounts(db: Db): Promise<AccountRow[]> {
  return db.query<AccountRow>(
    "SELECT id, name, type, currency, closed, external_id, cost_basis, balance_cached AS balance FROM accounts ORDER BY closed, name",
  );
}

/** Creates the account (receiving the bank account of its external id) and, for a non-zero opening balance, its reconciled opening transaction. */
export function createAccount(db: Db, account: NewAccount): Promise<number> {
  return db.tx(async (t) => {
    const id = await writeUniqueName("accounts", account.name, () =>
      t.insert("INSERT INTO accounts (name, type, currency, external_id) VALUES (?,?,?,?)", [
        storedName(account.name),
        account.type,
        account.currency ?? "USD",
        account.externalId ?? null,
      ]),
    );
    if (account.externalId) await keepExternalId(t, id, account.externalId);
    if (account.openingBalance) {
      await saveTransaction(t, {
        accountId: id,
        date: account.openingDate as string,
        payee: "Opening Balance",
        status: "R",
        splits: [{ transferAccountId: id, amount: account.openingBalance }],
      });
    }
    return id;
  });
}

/** Rewrites the account row, keeping every field the patch does not give; amounts are never rescaled. */
export async function updateAccount(db: Db, id: number, patch: AccountPatch): Promise<void> {
  const stored = await db.get<Omit<AccountRow, "balance">>("SELECT * FROM accounts WHERE id = ?", [id]);
  if (!stored) throw new Error(`No account ${id}`);
  // Amounts are stored in the minor units of the account's currency, so a currency with other
  // digits would change every figure (USD 1,234.56 would read JPY 123,456): refused while any exist.
  if (patch.currency !== undefined && patch.currency !== stored.currency) {
    const used = await db.get("SELECT 1 AS used FROM transactions WHERE account_id = ? LIMIT 1", [id]);
    if (used) throw new Error(`${stored.name} has transactions in ${stored.currency}: its currency cannot be changed`);
  }
  const name = patch.name !== undefined ? storedName(patch.name) : stored.name;
  await writeUniqueName("accounts", name, () =>
    db.run("UPDATE accounts SET name = ?, type = ?, closed = ?, external_id = ?, currency = ? WHERE id = ?", [
      name,
      patch.type ?? stored.type,
      patch.closed !== undefined ? (patch.closed ? 1 : 0) : stored.closed,
      "externalId" in patch ? (patch.externalId ?? null) : stored.external_id,
      patch.currency ?? stored.currency,
      id,
    ]),
  );
}
