// The rows behind a Quicken for Mac store's entries: its live transactions in date order, each with
// its live entries (Quicken's splits) in their own order, and the lots each transaction sells from.
// A store whose transactions cannot be placed in accounts, whose entries belong to no transaction,
// or whose amounts stand neither in entries nor in the transactions themselves, is not read at all:
// its books would arrive empty or as zeros.

import type { Row, SqlValue } from "../core/dbDriver";
import { roundShares, shareEpsilon } from "../investments/lots";
import { entryName } from "./importAmount";
import { pushTo } from "./listMap";
import type { LotPickRef } from "./parsedImport";
import type { QuickenCategory, QuickenLists } from "./quickenMacLists";
import type { QuickenStore } from "./quickenMacStore";
import { coreDataDate, isMissing, storeNumber, storeText } from "./quickenMacValues";

export interface QuickenEntry {
  id: number;
  quickenId?: string;
  category?: QuickenCategory;
  amount: SqlValue;
  note?: string;
  transfer?: string;
}

export interface QuickenTxn {
  id: number;
  account: number;
  row: Row;
  entries: QuickenEntry[];
}

/** Where a transaction without any date is put. */
export const noDate = "2001-01-01";

/** A transaction's day: the day it was entered, else posted; null when it has neither. */
export const transactionDay = (row: Row): string | null => coreDataDate(row.ZENTEREDDATE) ?? coreDataDate(row.ZPOSTEDDATE);

/** A transaction as a warning names it: its day, and the security it trades or else its payee. */
function transactionName(row: Row, lists: QuickenLists): string {
  const position = lists.positions.get(storeNumber(row.ZPOSITION) ?? NaN);
  const security = position && lists.securities.get(position.security);
  return entryName(transactionDay(row) ?? noDate, security?.name ?? lists.payees.get(storeNumber(row.ZUSERPAYEE) ?? NaN));
}

/** The transactions with their entries; null when the store's transactions or their amounts cannot be read. */
export async function readQuickenTxns(store: QuickenStore, lists: QuickenLists): Promise<QuickenTxn[] | null> {
  // Without both entity numbers (or the column), every transaction counts as one of the two kinds.
  const cashFlow = store.entity("CashFlowTransaction");
  const investment = store.entity("InvestmentTransaction");
  const ofBothKinds = store.has("ZTRANSACTION", "Z_ENT") && cashFlow !== undefined && investment !== undefined;
  const rows = await store.select({
    table: "ZTRANSACTION",
    alias: "t",
    columns: ["Z_PK", "ZACCOUNT"],
    optional: [
      "Z_ENT", "ZENTEREDDATE", "ZPOSTEDDATE", "ZCHECKNUMBER", "ZUSERPAYEE", "ZNOTE", "ZRECONCILESTATUS", "ZPOSITION",
      "ZUNITS", "ZAMOUNT", "ZCOMMISSION", "ZNUMERATOR", "ZDENOMINATOR", "ZTARGETACCOUNT", "ZSENDACCOUNT", "ZEXCLUDEFROMREPORTS",
    ],
    amounts: ["ZAMOUNT", "ZCOMMISSION", "ZUNITS"],
    texts: { ZCHECKNUMBER: (r) => `Number on ${transactionName(r, lists)}`, ZNOTE: (r) => `Note on ${transactionName(r, lists)}` },
    live: true,
    where: ["t.ZACCOUNT IS NOT NULL", ...(ofBothKinds ? [`t.Z_ENT IN (${cashFlow}, ${investment})`] : [])],
    orderBy: [["ZENTEREDDATE", "ZPOSTEDDATE"], "Z_PK"],
  });
  const parents = new Map((rows ?? []).map((row) => [storeNumber(row.Z_PK), row]));
  const onParent = (what: string, entry: Row) => {
    const parent = parents.get(storeNumber(entry.ZPARENT));
    return parent ? `${what} on ${transactionName(parent, lists)}` : what;
  };
  const entries = new Map<number, QuickenEntry[]>();
  const entryRows = await store.select({
    table: "ZCASHFLOWTRANSACTIONENTRY",
    alias: "e",
    columns: ["Z_PK", "ZPARENT", "ZAMOUNT"],
    optional: ["ZQUICKENID", "ZCATEGORYTAG", "ZNOTE", "ZTRANSFER"],
    amounts: ["ZAMOUNT"],
    texts: { ZQUICKENID: () => "Entry id", ZNOTE: (r) => onParent("Split memo", r), ZTRANSFER: (r) => onParent("Transfer", r) },
    live: true,
    orderBy: ["ZPARENT", "ZSEQUENCENUMBER", "Z_PK"],
  });
  for (const r of entryRows ?? []) {
    const [id, parent] = [storeNumber(r.Z_PK), storeNumber(r.ZPARENT)];
    if (id === null || parent === null) continue;
    pushTo(entries, parent, {
      id,
      quickenId: storeText(r.ZQUICKENID),
      category: lists.categories.get(storeNumber(r.ZCATEGORYTAG) ?? NaN),
      amount: r.ZAMOUNT,
      note: storeText(r.ZNOTE),
      transfer: storeText(r.ZTRANSFER),
    });
  }
  if (rows === null || (rows.length === 0 && (entryRows ?? []).length > 0)) return null;
  // Without entries a transaction's amount is its own; an investment's own position and units say what it is.
  const placed = rows.some((row) => entries.has(storeNumber(row.Z_PK) ?? NaN));
  if (!placed && rows.some((row) => isMissing(row.ZAMOUNT) && row.ZPOSITION === null)) return null;
  return rows.flatMap((row) => {
    const [id, account] = [storeNumber(row.Z_PK), storeNumber(row.ZACCOUNT)];
    return id === null || account === null ? [] : [{ id, account, row, entries: entries.get(id) ?? [] }];
  });
}

/** The lots each transaction sells from: a lot's first change opens it, every later fall in its units is a pick. */
export async function readLotPicks(store: QuickenStore): Promise<Map<number, LotPickRef[]>> {
  const picks = new Map<number, LotPickRef[]>();
  const opened = new Map<number, number>();
  const rows = await store.select({
    table: "ZLOTMOD",
    alias: "m",
    columns: ["ZLOT", "ZTRANSACTION", "ZBEFOREUNITS", "ZAFTERUNITS"],
    live: true,
    orderBy: ["ZLOT", "ZTRANSACTIONDATE", "Z_PK"],
  });
  for (const r of rows ?? []) {
    const [lot, txn] = [storeNumber(r.ZLOT), storeNumber(r.ZTRANSACTION)];
    if (lot === null || txn === null) continue;
    const opening = opened.get(lot);
    if (opening === undefined) {
      opened.set(lot, txn);
      continue;
    }
    const fallen = (storeNumber(r.ZBEFOREUNITS) ?? 0) - (storeNumber(r.ZAFTERUNITS) ?? 0);
    if (fallen > shareEpsilon && txn !== opening) pushTo(picks, txn, { lotFitid: `qm:${opening}`, qty: roundShares(fallen) });
  }
  return picks;
}

