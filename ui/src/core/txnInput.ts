// A transaction as the page writes it: its status and its splits.

export type TxnStatus = "" | "c" | "R";

/** The status a click on the cleared mark gives an unreconciled entry. */
export const toggledCleared = (status: TxnStatus): TxnStatus => (status === "" ? "c" : "");

export interface SplitInput {
  categoryId?: number | null;
  transferAccountId?: number | null;
  amount: number;
  memo?: string | null;
  /** What arrives in the other account, in its minor units and with its sign. */
  transferAmount?: number;
  /** Status of the counterpart transaction; bulk form only. */
  transferStatus?: TxnStatus;
  /** Bulk form only: the split's id, given when another split links to it before it is written. */
  id?: number;
  /** Bulk form only: the other side's split, written on its own: it is linked, and no counterpart is made. */
  linkSplitId?: number;
  /** Bulk form only: the counterpart's payee when the other side names one of its own; else it takes the transaction's. */
  transferPayeeId?: number | null;
}

export interface TxnInput {
  id?: number;
  accountId: number;
  date: string;
  num?: string | null;
  payee?: string | null;
  memo?: string | null;
  status?: TxnStatus;
  fitid?: string | null;
  invId?: number | null;
  importFp?: string | null;
  importBatch?: string | null;
  splits: SplitInput[];
  tags?: string[];
}
