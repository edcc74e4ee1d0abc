// The transactions of a Quicken for Mac store, with their entries (Quicken's splits), as bank entries
// and investment entries of the parsed import.
//
// A transfer between two accounts of one currency arrives as two transactions that name each
// other, and the preview pairs them. Between two currencies each side has its own amount: the side
// with more entries (or, as many, the lower number) keeps the other side's amount as its transfer
// amount, and a one-entry other side is left out, since the commit makes it from the first. When
// both sides are split, neither can be left out: their two lines carry one link key, and the commit
// links them to each other instead of giving either a counterpart.

import type { Row, SqlValue } from "../core/dbDriver";
import { plainAmount } from "../core/money";
import { nameKey } from "../core/nameKey";
import type { TxnStatus } from "../core/transactions";
import { countText } from "../kit/countText";
import { quickenMacIdPrefix } from "./bankIds";
import { EntryAmounts, entryName } from "./importAmount";
import { ImportWarnings } from "./importWarnings";
import type { LotPickRef, ParsedAccount, ParsedImport, ParsedInv, ParsedSplit, ParsedTxn } from "./parsedImport";
import { quickenInvAction, quickenReconcileStatus } from "./quickenMacKinds";
import type { QuickenLists } from "./quickenMacLists";
import type { QuickenStore } from "./quickenMacStore";
import { noDate, type QuickenEntry, type QuickenTxn, readLotPicks, readQuickenTxns, transactionDay } from "./quickenMacTxns";
import { isMissing, storeMoney, storeNumber, storeText } from "./quickenMacValues";
import { paidInTotal } from "./paidInTotal";
import { usableSplitRatio } from "./splitRatio";
import { keptShares, noShares } from "./tradeShares";

const excludedTag = "Excluded from reports";
export const noTransactionsWarning = "This file holds no transactions; its accounts are imported empty.";
const digitsOnly = /^\d+$/;

/** An entry with the transaction it belongs to. */
interface Placed {
  entry: QuickenEntry;
  txn: QuickenTxn;
}

/** What the other side of a transfer between currencies gives this entry: its amount, in its own currency, and its status. */
interface OtherSide {
  entry: QuickenEntry;
  currency: string;
  status: TxnStatus;
}

/** The store's amount in minor units; one that is missing or cannot be read counts as 0 and is told, as is one rounded to the currency's digits. */
const storeAmount = (amounts: EntryAmounts, v: SqlValue | undefined, currency: string | undefined) =>
  amounts.taken(storeMoney(v, currency), storeText(v) ?? "", currency ?? "USD");

/** An amount the store may leave out, as a commission or a trade's own amount is: a missing one is 0. */
const optionalAmount = (amounts: EntryAmounts, v: SqlValue | undefined, currency: string | undefined) =>
  isMissing(v) ? 0 : storeAmount(amounts, v, currency);

/** The shares of a trade as the store gives them, by their size; none given, or none that can be used, leave the entry unticked with a warning. */
function tradeUnits(v: SqlValue | undefined, amounts: EntryAmounts): number {
  const read = storeNumber(v);
  if (!isMissing(v) && read !== 0) return Math.abs(keptShares(read, storeText(v), amounts) ?? 0);
  return noShares(amounts);
}

class EntryReading {
  private readonly byQuickenId = new Map<string, Placed>();
  private readonly byName = new Map<string, ParsedAccount>();
  private readonly otherSides = new Map<QuickenEntry, OtherSide>();
  private readonly leftOut = new Set<QuickenTxn>();
  private skipped = 0;
  private unknownTransfers = 0;
  private undated = 0;

  constructor(
    private readonly lists: QuickenLists,
    private readonly txns: QuickenTxn[],
    private readonly picks: Map<number, LotPickRef[]>,
    private readonly warnings: string[],
    private readonly amountWarnings: ImportWarnings,
  ) {
    for (const txn of txns) {
      for (const entry of txn.entries) {
        if (entry.quickenId !== undefined && !this.byQuickenId.has(entry.quickenId)) this.byQuickenId.set(entry.quickenId, { entry, txn });
      }
    }
    for (const account of lists.accounts.values()) {
      const key = nameKey(account.name ?? "");
      if (!this.byName.has(key)) this.byName.set(key, account);
    }
  }

  /** The entry a transfer made of digits names by its Quicken id. */
  private namedEntry(transfer: string | undefined): Placed | undefined {
    return transfer !== undefined && digitsOnly.test(transfer) ? this.byQuickenId.get(transfer) : undefined;
  }

  private currency(txn: QuickenTxn): string | undefined {
    return this.lists.accounts.get(txn.account)?.currency;
  }

  pairCurrencyTransfers(): void {
    for (const txn of this.txns) {
      for (const entry of txn.entries) {
        const other = this.namedEntry(entry.transfer);
        if (!other || other.entry === entry) continue;
        const [own, theirs] = [this.currency(txn), this.currency(other.txn)];
        if (!own || !theirs || own === theirs) continue;
        const [mine, their] = [txn.entries.length, other.txn.entries.length];
        if (mine > their || (mine === their && txn.id < other.txn.id)) {
          const status = quickenReconcileStatus(storeNumber(other.txn.row.ZRECONCILESTATUS));
          this.otherSides.set(entry, { entry: other.entry, currency: theirs, status });
        } else if (mine === 1) {
          this.leftOut.add(txn);
        }
      }
    }
  }

  /** The key both lines of a transfer between two split transactions carry: each names the other. */
  private linkKey(entry: QuickenEntry, txn: QuickenTxn): string | undefined {
    const other = this.namedEntry(entry.transfer);
    if (!other || other.txn === txn || txn.entries.length < 2 || other.txn.entries.length < 2) return undefined;
    if (this.namedEntry(other.entry.transfer)?.entry !== entry) return undefined;
    return `${quickenMacIdPrefix}${Math.min(entry.id, other.entry.id)}-${Math.max(entry.id, other.entry.id)}`;
  }

  /** The account a transfer entry goes to, by the entry's own transfer text, else by the transaction's accounts. */
  private transferOf(entry: QuickenEntry, txn: QuickenTxn): string | undefined {
    const other = this.namedEntry(entry.transfer);
    if (other) return this.lists.accounts.get(other.txn.account)?.name;
    if (entry.transfer !== undefined && !digitsOnly.test(entry.transfer)) {
      const named = this.byName.get(nameKey(entry.transfer));
      if (named) return named.name;
    }
    const plain = txn.entries.length === 1 && (!entry.category || entry.category.system);
    if (entry.transfer === undefined && !plain) return undefined;
    for (const column of ["ZTARGETACCOUNT", "ZSENDACCOUNT"]) {
      const id = storeNumber(txn.row[column]);
      const account = id !== null && id !== txn.account ? this.lists.accounts.get(id) : undefined;
      if (account) return account.name;
    }
    return undefined;
  }

  private split(entry: QuickenEntry, txn: QuickenTxn, currency: string | undefined, amounts: EntryAmounts): ParsedSplit {
    const transfer = this.transferOf(entry, txn);
    if (entry.transfer !== undefined && transfer === undefined) this.unknownTransfers++;
    const category = entry.category && !entry.category.system ? entry.category.path : undefined;
    const other = this.otherSides.get(entry);
    const transferAmount = other && storeAmount(amounts, other.entry.amount, other.currency);
    const transferLink = transfer === undefined ? undefined : this.linkKey(entry, txn);
    return {
      amount: storeAmount(amounts, entry.amount, currency),
      ...(entry.note !== undefined && { memo: entry.note }),
      ...(transfer !== undefined ? { transfer } : category !== undefined && { category }),
      ...(transferAmount !== undefined && { transferAmount }),
      ...(transferLink !== undefined && { transferLink }),
    };
  }

  private bankEntry(txn: QuickenTxn, account: ParsedAccount, date: string): ParsedTxn {
    const { row } = txn;
    const payee = this.lists.payees.get(storeNumber(row.ZUSERPAYEE) ?? NaN);
    const amounts = new EntryAmounts(() => entryName(date, payee), this.amountWarnings);
    const splits = txn.entries.map((e) => this.split(e, txn, account.currency, amounts));
    // One entry is no split: its category, transfer and memo belong to the transaction.
    const single = splits.length === 1 ? splits[0] : undefined;
    const memo = storeText(row.ZNOTE) ?? single?.memo;
    const num = storeText(row.ZCHECKNUMBER);
    const tags = new Set(txn.entries.flatMap((e) => this.lists.entryTags.get(e.id) ?? []));
    if (storeNumber(row.ZEXCLUDEFROMREPORTS)) tags.add(excludedTag);
    const counterStatus = txn.entries.map((e) => this.otherSides.get(e)?.status).find((s) => s !== undefined);
    return amounts.mark({
      date,
      amount: splits.length > 0 ? splits.reduce((s, p) => s + p.amount, 0) : storeAmount(amounts, row.ZAMOUNT, account.currency),
      ...(payee !== undefined && { payee }),
      ...(memo !== undefined && { memo }),
      ...(num !== undefined && { num }),
      status: quickenReconcileStatus(storeNumber(row.ZRECONCILESTATUS)),
      fitid: `${quickenMacIdPrefix}${txn.id}`,
      ...(single?.category !== undefined && { category: single.category }),
      ...(single?.transfer !== undefined && { transfer: single.transfer }),
      ...(single?.transferAmount !== undefined && { transferAmount: single.transferAmount }),
      ...(splits.length > 1 && { splits }),
      ...(tags.size > 0 && { tags: [...tags] }),
      ...(counterStatus !== undefined && { counterStatus }),
    });
  }

  private invEntry(txn: QuickenTxn, account: ParsedAccount, date: string, security: { name: string; symbol?: string }): ParsedInv {
    const { row } = txn;
    const currency = account.currency ?? "USD";
    const amounts = new EntryAmounts(() => entryName(date, security.name), this.amountWarnings, currency);
    const sum =
      txn.entries.length > 0
        ? txn.entries.reduce((s, e) => s + storeAmount(amounts, e.amount, currency), 0)
        : optionalAmount(amounts, row.ZAMOUNT, currency);
    const [numerator, denominator] = [storeNumber(row.ZNUMERATOR) ?? 0, storeNumber(row.ZDENOMINATOR) ?? 0];
    const hasRatio = numerator !== 0 && denominator !== 0;
    const category = txn.entries[0]?.category;
    const action = quickenInvAction(category?.name, storeNumber(row.ZUNITS), sum, hasRatio);
    const memo = storeText(row.ZNOTE);
    const paysIn = action === "div" || action === "retcap";
    const qty =
      action === "split" ? usableSplitRatio(hasRatio ? numerator / denominator : 0, security.name, date, this.warnings)
      : paysIn ? undefined
      : tradeUnits(row.ZUNITS, amounts);
    const incomeCategory = (action === "div" || action === "reinv") && category && !category.system ? category.path : undefined;
    const lotPicks = action === "sell" || action === "shrsout" ? this.picks.get(txn.id) : undefined;
    return amounts.mark({
      date,
      action,
      security: security.name,
      ...(security.symbol !== undefined && { symbol: security.symbol }),
      ...(qty !== undefined && { qty }),
      amount: paysIn ? paidInTotal(sum, plainAmount(sum, currency), amounts) : Math.abs(sum),
      fee: Math.abs(optionalAmount(amounts, row.ZCOMMISSION, currency)),
      ...(memo !== undefined && { memo }),
      fitid: `${quickenMacIdPrefix}${txn.id}`,
      ...(incomeCategory !== undefined && { incomeCategory }),
      ...(lotPicks !== undefined && { lotPicks }),
    });
  }

  private dateOf(row: Row): string {
    const date = transactionDay(row);
    if (date !== null) return date;
    this.undated++;
    return noDate;
  }

  read(investmentEntity: number | undefined): void {
    for (const txn of this.txns) {
      const account = this.lists.accounts.get(txn.account);
      if (!account) {
        this.skipped++;
        continue;
      }
      if (this.leftOut.has(txn)) continue;
      const position = this.lists.positions.get(storeNumber(txn.row.ZPOSITION) ?? NaN);
      const investment = position !== undefined || (investmentEntity !== undefined && storeNumber(txn.row.Z_ENT) === investmentEntity);
      const security = position && this.lists.securities.get(position.security);
      if (investment && security) account.inv.push(this.invEntry(txn, account, this.dateOf(txn.row), security));
      else if (investment && !position && txn.entries.length === 0) this.skipped++;
      else account.txns.push(this.bankEntry(txn, account, this.dateOf(txn.row)));
    }
  }

  warn(): void {
    const n = this.unknownTransfers;
    this.amountWarnings.finish();
    if (this.skipped > 0) this.warnings.push(`${this.skipped} transaction(s) skipped (no account or no security).`);
    if (n > 0) this.warnings.push(`${countText(n, "transfer entry", "transfer entries")} with an unknown other account imported without a transfer: check them after import.`);
    if (this.undated > 0) this.warnings.push(`${this.undated} transaction(s) had no date and were imported on ${noDate}.`);
  }
}

/** Reads every live transaction into its account's entries, and adds the reading's warnings, closing `warnings` (the store's reading's) before its own counts; false when they cannot be read. */
export async function readEntries(store: QuickenStore, lists: QuickenLists, out: ParsedImport, warnings: ImportWarnings): Promise<boolean> {
  const txns = await readQuickenTxns(store, lists);
  if (txns === null) return false;
  if (txns.length === 0) out.warnings.push(noTransactionsWarning);
  const reading = new EntryReading(lists, txns, await readLotPicks(store), out.warnings, warnings);
  reading.pairCurrencyTransfers();
  reading.read(store.has("ZTRANSACTION", "Z_ENT") ? store.entity("InvestmentTransaction") : undefined);
  reading.warn();
  return true;
}
