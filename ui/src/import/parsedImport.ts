// The parsed import: what every reader of the page makes of its input before anything touches the
// data file, and what the duplicate preview classifies and the import commit writes. Plain data;
// a reader fills only what its format gives, and an absent optional field means "not given".
//
// Amounts of one account (entries, splits, fees, balance) are integer minor units of that account's
// `currency`, or of USD when it is absent; QIF and CSV readers always use hundredths.

import type { AccountType } from "../core/accounts";
import type { TxnStatus } from "../core/transactions";
import type { InvAction } from "../investments/invTxns";

export type ImportFormat = "qif" | "ofx" | "csv" | "quicken-mac" | "bank-sync";

export interface ParsedSplit {
  amount: number;
  memo?: string;
  category?: string;
  transfer?: string;
  /** In the other account's minor units, when the file gives it. */
  transferAmount?: number;
  /** The payee the other side of the transfer gives, when the file holds that side. */
  transferPayee?: string;
  /**
   * When the file links the line to a line of another of its entries: the same key on both lines.
   * Both imported, the two lines are linked to each other, and neither gets a counterpart of its own.
   */
  transferLink?: string;
}

export interface ParsedTxn {
  date: string;
  /** Signed: positive money in, negative money out; the total of the entry. */
  amount: number;
  payee?: string;
  memo?: string;
  num?: string;
  status?: TxnStatus;
  fitid?: string;
  category?: string;
  transfer?: string;
  transferAmount?: number;
  transferPayee?: string;
  transferLink?: string;
  /** When present the entry is split: its own category and transfer are not used. */
  splits?: ParsedSplit[];
  tags?: string[];
  counterStatus?: TxnStatus;
  /** The reader could not read one of its amounts (it counts as 0), or the file ends inside it: the preview leaves it unticked. */
  unreadableAmount?: true;
  /** Set by the preview, never by a reader. */
  importFp?: string;
}

export interface LotPickRef {
  lotFitid: string;
  qty: number;
}

export interface ParsedInv {
  date: string;
  action: InvAction;
  security: string;
  symbol?: string;
  /** Shares; for "split" the ratio of new to old shares. */
  qty?: number;
  price?: number;
  /** Not negative: the action gives the direction. */
  amount: number;
  fee?: number;
  memo?: string;
  fitid?: string;
  incomeCategory?: string;
  lotPicks?: LotPickRef[];
  /** As for a bank entry: an amount, fee or share count could not be used, and the preview leaves it unticked. */
  unreadableAmount?: true;
  /** Set by the preview, never by a reader. */
  importFp?: string;
}

export interface StatementHolding {
  security: string;
  symbol?: string;
  qty: number;
}

/**
 * A bank download's connection: its key (the middle of the accounts' `externalId`), the name of its
 * bank, and whether the key is the bank's organisation, as the older protocol names a connection.
 */
export interface BankConnection {
  key: string;
  bank: string;
  byOrganisation: boolean;
}

export interface ParsedAccount {
  name?: string;
  type?: AccountType;
  currency?: string;
  externalId?: string;
  /** A bank download's own id of the account: the end of its `externalId`, whatever connection key comes before it. */
  bankAccountId?: string;
  /** A bank download: the connection the account came through. */
  connection?: BankConnection;
  txns: ParsedTxn[];
  inv: ParsedInv[];
  balance?: { amount: number; date: string };
  holdings?: StatementHolding[];
}

export interface ParsedCategory {
  path: string;
  income: boolean;
}

export interface ParsedSecurity {
  name: string;
  symbol?: string;
  type?: string;
}

export interface ParsedPrice {
  security: string;
  date: string;
  price: number;
}

export interface ParsedImport {
  format: ImportFormat;
  accounts: ParsedAccount[];
  categories: ParsedCategory[];
  securities: ParsedSecurity[];
  prices: ParsedPrice[];
  warnings: string[];
  /** A bank download: when it was asked for (unix seconds), which its commit records as the last sync. */
  downloadedAt?: number;
  /** A bank download: why each account it sent but left out was left out. */
  leftOut?: string[];
}

export function newParsedImport(format: ImportFormat): ParsedImport {
  return { format, accounts: [], categories: [], securities: [], prices: [], warnings: [] };
}

/** A new account of the record with empty entry lists. */
export function newParsedAccount(fields: Omit<ParsedAccount, "txns" | "inv"> = {}): ParsedAccount {
  return { ...fields, txns: [], inv: [] };
}

/** An investment account's statement, or a section that holds investment entries. */
export const holdsInvestments = (account: ParsedAccount): boolean => account.type === "investment" || account.inv.length > 0;

/** The name of an account the file does not name: investment entries apart from the rest, as the readers name them. */
export const importedInvestmentsName = "Imported investments";

/** The account's name in the file, or what the preview calls it when the file gives none. */
export const fileAccountName = (account: ParsedAccount): string => account.name ?? (holdsInvestments(account) ? importedInvestmentsName : "Imported");

/** The entry's splits: its own, or its category and transfer as the one split of an unsplit entry. */
export const entrySplits = (txn: ParsedTxn): ParsedSplit[] =>
  txn.splits ?? [{ amount: txn.amount, category: txn.category, transfer: txn.transfer, transferAmount: txn.transferAmount, transferPayee: txn.transferPayee, transferLink: txn.transferLink }];
