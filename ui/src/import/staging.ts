// The host's staged QIF import as the page calls it: stage a file, read pages of the staged rows,
// include or skip rows, then commit or discard. The staged rows live in the host's stage slot,
// one staged import at a time, until the commit or the discard frees them.

import { callNative } from "../platform/bridge";
import type { DateOrder } from "../core/dates";
import { utcToday } from "../core/dates";
import type { PreviewStatus } from "./importPreview";

export interface StageAccount {
  idx: number;
  name: string;
  existing_id: number | null;
  ty: string;
  rows: number;
}

/** An account of the file left out whole: the host's road reads no investment records. */
export interface LeftOutAccount {
  name: string;
  /** Its investment records. */
  investment: number;
  /** Rows of the file left out with it: its own and other accounts' transfers to it. */
  rows: number;
}

export interface StageSummary {
  total: number;
  new: number;
  duplicate: number;
  possible: number;
  counterpart: number;
  accounts: StageAccount[];
  warnings: string[];
  unsupported: number;
  rules_applied: number;
  parse_ms: number | null;
  stage_ms: number | null;
  dedupe_ms: number | null;
  parts: [string, number | null][];
  /** Another order that reads every date of the file when the chosen one fails on some. */
  better_date_order: DateOrder | null;
  /** The dates that the chosen order cannot read, when another reads them all. */
  unread_dates: number;
  left_out: LeftOutAccount[];
}

/** One staged row; `seq` counts from 1 over the whole staged list. Amounts are hundredths. */
export interface PreviewRow {
  seq: number;
  account: string;
  date: string;
  payee: string | null;
  memo: string | null;
  amount: number;
  category: string | null;
  transfer: string | null;
  split_count: number;
  status: PreviewStatus;
  include: boolean;
  note: string | null;
}

export interface CommitResult {
  transactions: number;
  counterparts: number;
  skipped: number;
  accounts_created: number;
  batch: string;
  ms: [string, number | null][];
  total_ms: number | null;
  journal: string;
  rebuilt_indexes: boolean;
}

export const staging = {
  stage: (path: string, dateOrder: DateOrder) => callNative<StageSummary>("import_stage_file", { path, dateOrder }),
  page: (offset: number, limit: number, status: PreviewStatus | null) =>
    callNative<PreviewRow[]>("import_preview_page", { offset, limit, status }),
  /** Answers the number of included rows; with no rows and no status it changes nothing. */
  setInclude: (seqs: readonly number[], status: PreviewStatus | null, include: boolean) =>
    callNative<number>("import_set_include", { seqs, status, include }),
  commit: () => callNative<CommitResult>("import_commit", { today: utcToday() }),
  discard: () => callNative<null>("import_discard"),
};
