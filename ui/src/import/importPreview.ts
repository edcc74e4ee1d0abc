// The duplicate preview: each parsed account goes to a target account (or a new one), every entry
// is fingerprinted, tidied by the import rules, and classified against the books and the rest of the
// file as "new", "duplicate", "possible" or "counterpart", with an include flag and a note. The
// host's staging of large QIF files classifies by the same rules.
//
// Entries that go to one target share its fingerprint numbering and its bank ids: a file holding
// two statements of one account never gives two entries one fingerprint, and a bank id already
// claimed by an earlier entry with the same date and amount makes the later one a duplicate. Banks
// do repeat an id on another entry: that entry is new, goes without the id, and the preview warns.
// Amounts are compared in the target account's digits, whatever the file's currency; the
// fingerprints keep the file's figures. A transfer that names an account of the file goes where
// that account goes, so a retargeted account still pairs its transfers. An entry with an amount
// its reader could not read starts unticked, whatever its status.
//
// A bank download's entry whose bank id is booked with other figures is "changed", not a
// duplicate: ticked, the commit gives the booked transaction the bank's figures. Files keep the
// duplicate: their ids are not sure enough to rewrite the books by.
//
// An entry with a bank id is a possible duplicate by a near date only of a booked transaction
// without an id of its kind: one with another id is another of the bank's entries. By date, amount
// and payee it is a duplicate also of one with another id, as some banks give the same entries new
// ids from one statement to the next, unless the file's account lists that booked id too: then the
// booked one is that entry and this one its same-day twin, whatever order they come in. Nor is it
// new when its id is booked where the bank account's entries went, whatever the target.

import { type AccountRow, type AccountType, listAccounts } from "../core/accounts";
import { daysBetween } from "../core/dates";
import type { Db } from "../core/db";
import { FrameBreaks } from "../core/frameBreaks";
import { type FxConverter, loadFx } from "../core/fx";
import { rescaleMinor } from "../core/money";
import { NameIndex } from "../core/nameIndex";
import { nameKey } from "../core/nameKey";
import type { TxnStatus } from "../core/transactions";
import {
  emptyExisting,
  type ExistingInv,
  type ExistingTxn,
  type ExistingTxns,
  fingerprintMatch,
  largeImport,
  readBankIdMatches,
  readFingerprintMatches,
  readSameDayTxns,
  readTargets,
  type TargetReads,
} from "./existingEntries";
import { type FingerprintScope, importFingerprints, invImportKey, newFingerprintScope, payeeKey, txnImportKey } from "./importFingerprint";
import { applyRule, type LoadedRule, loadRules } from "./importRules";
import { newAccountName } from "./accountMatch";
// The preview's callers find the proposed targets beside it.
export { matchImportAccounts } from "./accountMatch";
import { type BankChange, bankChange, bankChangeNote } from "./bankChanges";
import { anotherBankEntry } from "./bankIds";
import { type BookedBankIds, bookedElsewhere, readBookedBankIds } from "./bookedElsewhere";
import { warnBookedMirrors } from "./bookedMirrors";
import { type BookedTransfers, type EntryTransferLine, findNearOtherSides, type NearLines, readBookedTransfers, withoutBookedLines } from "./bookedTransferLines";
import { inBookYears, outOfYearsNote, outOfYearsWarning } from "./bookYears";
import { withPricesThatFit } from "./heldPriceFit";
import { entryName } from "./importAmount";
import { ImportWarnings } from "./importWarnings";
import { sameLettersBeyondKey } from "./payeeLetters";
import { pushTo } from "./listMap";
import { type NameCounts, namesToAdd } from "./namesToAdd";
import type { TransferLine } from "./transferDay";
import { TransferPairing } from "./transferPairing";
import { entrySplits, type ParsedAccount, type ParsedImport, type ParsedInv, type ParsedTxn } from "./parsedImport";

/** The statuses the page's preview and the host's stage share. */
export type PreviewStatus = "new" | "duplicate" | "possible" | "counterpart";

/** An entry's status in the page's preview: "changed" for a bank download's entry booked with other figures. */
export type EntryStatus = PreviewStatus | "changed";

export interface PreviewItem<T = ParsedTxn> {
  /** The entry after the import rules, with its fingerprint. */
  item: T;
  status: EntryStatus;
  include: boolean;
  note?: string;
  counterStatus?: TxnStatus;
  /** Of a "changed" entry: the booked transaction and the bank's figures for it. */
  change?: BankChange;
}

export interface PreviewAccount {
  source: ParsedAccount;
  /** Absent: a new account is created at commit. */
  targetId?: number;
  name: string;
  type: AccountType;
  /** The currency of the target, or the one a new account is made in. */
  currency: string;
  txns: PreviewItem[];
  inv: PreviewItem<ParsedInv>[];
}

export interface ImportPreview {
  parsed: ParsedImport;
  accounts: PreviewAccount[];
  /** What the preview itself found amiss, beside the reader's warnings. */
  warnings: string[];
  /** What the file's lists add to the books. */
  names: NameCounts;
}

export const ruleNote = "Categorised by a rule";
export const unreadableNote = "Unreadable amount: imported as 0 if ticked";

/** Largest distance in days of a possible duplicate. */
const nearDays = 3;
/** Share counts closer than this are the same. */
const sameQty = 0.000001;

/** What the entries bound for one account share across the parsed accounts that go there. */
interface Target {
  txnScope: FingerprintScope;
  invScope: FingerprintScope;
  /** Bank ids claimed by the file's entries, each with the "date|amount" of the entries that carry it. */
  fitids: Map<string, string[]>;
  invFitids: Set<string>;
  used: Set<number>;
  currency: string;
}

interface Leg {
  account: string;
  amount: number;
  /** Its position among the entry's lines. */
  line: number;
}

/** The transfer lines that pair by their amounts: a line the file links to another pairs through that link. */
const legs = (txn: ParsedTxn): Leg[] =>
  entrySplits(txn).flatMap((s, line) => (s.transfer && s.transferLink === undefined ? [{ account: s.transfer, amount: s.amount, line }] : []));

/** Whether an account of the file goes into a target of `count` bank transactions in large mode. */
const isLarge = (source: ParsedAccount, count: number) => source.txns.length >= largeImport || count >= largeImport;

/** The key of the name by which the file's transfers name a parsed account; none for an unnamed one. */
export const fileAccountKey = (source: ParsedAccount) => (source.name === undefined ? undefined : nameKey(source.name));

class Previewing {
  private readonly targets = new Map<string, Target>();
  private readonly byId: ReadonlyMap<number, AccountRow>;
  /** A file of many accounts or entries is previewed giving the page its frames. */
  private readonly breaks = new FrameBreaks();
  /** The books' accounts, found as names are found. */
  private readonly byName: NameIndex<AccountRow>;
  readonly warnings: string[] = [];
  /** The warnings of entries dated outside the years books hold: a file of millions keeps the first ones. */
  readonly dateWarnings = new ImportWarnings(this.warnings);
  /** The transfer lines of every account, paired once all are classified. */
  readonly pairing: TransferPairing<PreviewItem>;
  /** The entries with transfer lines whose other sides the books may hold near their dates, in the order of the file. */
  private readonly nearLines: NearLines[] = [];

  constructor(
    private readonly db: Db,
    accounts: readonly AccountRow[],
    private readonly rules: readonly LoadedRule[],
    /** The key of the display name of the target of each account of the file, by its file name's key. */
    private readonly fileTargets: ReadonlyMap<string, string>,
    /** A booked bank id with other figures is a change to take, not a duplicate. */
    private readonly takesChanges: boolean,
    /** The books' transactions that carry the file's bank ids. */
    private readonly booked: BookedBankIds,
    /** What the accounts of the books the entries go to hold. */
    private readonly reads: TargetReads,
    fx: FxConverter,
  ) {
    this.pairing = new TransferPairing(fx, this.warnings, new Set(accounts.map((a) => nameKey(a.name))));
    this.byId = new Map(accounts.map((a) => [a.id, a]));
    this.byName = new NameIndex((a) => a.name, [...accounts].sort((x, y) => x.id - y.id));
  }

  /** The key of the account a transfer names: the target of the file's account of that name, if any. */
  private transferAccount(leg: Leg): string {
    const named = nameKey(leg.account);
    return this.fileTargets.get(named) ?? named;
  }

  /** `currency`: the one a new account is made in, when the person chose it. */
  async account(source: ParsedAccount, targetId: number | undefined, currency: string | undefined): Promise<PreviewAccount> {
    await this.breaks.give();
    const stored = targetId === undefined ? undefined : this.byId.get(targetId);
    if (targetId !== undefined && !stored) throw new Error(`No account ${targetId}`);
    const name = stored?.name ?? newAccountName(source, (text) => this.byName.find(text));
    // The fingerprints keep the lower-cased name; transfers find the account by the name's key.
    const fpKey = name.toLowerCase();
    const key = nameKey(name);
    const target = this.target(stored, name, source.currency ?? currency);
    const fps = importFingerprints(fpKey, source.txns, txnImportKey, target.txnScope);
    const large = stored !== undefined && isLarge(source, this.reads.counts.get(stored.id) ?? 0);
    let existing = emptyExisting();
    if (stored && !large) existing = this.reads.all.get(stored.id)!;
    const working = source.txns.map((txn, i) => {
      const ruled = this.rules.length > 0 ? applyRule(this.rules, txn) : undefined;
      return { item: { ...(ruled ?? txn), importFp: fps[i] }, ruled: ruled !== undefined };
    });
    const rescale = (amount: number) => rescaleMinor(amount, source.currency ?? "USD", target.currency);
    const elsewhere = bookedElsewhere(this.booked, this.byId, source, stored?.id);
    // The bank ids this bank account lists, in this account of the file and those before it with the same target.
    const listed = new Set([...target.fitids.keys(), ...source.txns.flatMap((t) => (t.fitid ? [t.fitid] : []))]);
    if (stored && large) {
      await readFingerprintMatches(this.db, stored.id, working.map((w) => w.item), existing);
      // A bank id decides only for an entry that its fingerprint did not find.
      const unmatched = working.filter((w) => w.item.fitid && !fingerprintMatch(existing, w.item, rescale(w.item.amount)));
      await readBankIdMatches(this.db, stored.id, unmatched.map((w) => w.item.fitid!), existing);
      // An id the books lack may be a booked entry's new id: compared by date, amount and payee.
      const unbooked = unmatched.filter((w) => !existing.byFitid.has(w.item.fitid!));
      await readSameDayTxns(this.db, stored.id, unbooked.map(({ item }) => ({ date: item.date, amount: rescale(item.amount) })), existing);
    }
    const transferLines = (entry: ParsedTxn): EntryTransferLine[] =>
      legs(entry).flatMap((leg) => {
        const other = this.transferAccount(leg);
        return other === key ? [] : [{ line: leg.line, other, amount: rescale(leg.amount) }];
      });
    // Each entry's lines, read once: a bank id taken off leaves them as they are.
    const entryLines = working.map((w) => transferLines(w.item));
    // A split's lines are looked for in one currency too, a plain entry's only between two.
    const lookedFor = (entry: ParsedTxn, lines: readonly EntryTransferLine[]) =>
      lines.some(({ other }) => entry.splits || (this.byName.find(other)?.currency ?? target.currency) !== target.currency);
    const withLines = working.filter((w, i) => lookedFor(w.item, entryLines[i])).map((w) => w.item.date);
    const booked: BookedTransfers = stored ? await readBookedTransfers(this.db, stored.id, withLines) : new Map();
    const txns: PreviewItem[] = [];
    for (const [i, { item, ruled }] of working.entries()) {
      const preview: PreviewItem = { item: this.withFreeBankId(item, target, rescale(item.amount)), status: "new", include: true };
      const { item: rest, note } = withoutBookedLines(preview.item, entryLines[i], booked, target.used, target.currency);
      if (rest) {
        Object.assign(preview, { item: rest, ...(note !== undefined && { note }) });
        this.classify(preview, existing, target, large, rescale(rest.amount), elsewhere, listed);
        const lines = note === undefined ? entryLines[i] : transferLines(rest);
        if (stored && lines.length > 0) this.nearLines.push({ preview, lines, booked, used: target.used, currency: target.currency, ...(note !== undefined && { dropped: note }) });
      } else Object.assign(preview, { status: "duplicate", include: false, note });
      if (ruled && preview.note === undefined) preview.note = ruleNote;
      this.addLegs(preview, key, name, target.currency, rescale);
      const { fitid } = preview.item;
      if (fitid) pushTo(target.fitids, fitid, `${item.date}|${rescale(item.amount)}`);
      txns.push(preview);
      await this.breaks.give();
    }
    const inv = await this.investments(source, fpKey, stored, target);
    return { source, ...(targetId !== undefined && { targetId }), name, type: source.type ?? "checking", currency: target.currency, txns, inv };
  }

  private target(stored: AccountRow | undefined, name: string, currency: string | undefined): Target {
    const key = stored ? `id:${stored.id}` : `new:${nameKey(name)}`;
    let target = this.targets.get(key);
    if (!target) {
      target = {
        txnScope: newFingerprintScope(),
        invScope: newFingerprintScope(),
        fitids: new Map(),
        invFitids: new Set(),
        used: new Set(),
        currency: stored?.currency ?? currency ?? "USD",
      };
      this.targets.set(key, target);
    }
    return target;
  }

  /** Looks for the other sides booked near the dates of the lines of the entries still new, once every entry is classified. */
  findNearOtherSides(): void {
    findNearOtherSides(this.nearLines);
  }

  /** Whether the date lies outside the years books hold; such an entry is named in a warning. */
  /** Whether the date lies outside the years books hold; warns once for it. */
  outOfYears(date: string, entry: () => string): boolean {
    if (inBookYears(date)) return false;
    this.dateWarnings.add("other", () => outOfYearsWarning(entry()));
    return true;
  }

  /** The entry without its bank id when an earlier entry of the file with another date or amount holds it. */
  private withFreeBankId(item: ParsedTxn, target: Target, amount: number): ParsedTxn {
    const claimed = item.fitid ? target.fitids.get(item.fitid) : undefined;
    if (!claimed || claimed.includes(`${item.date}|${amount}`)) return item;
    this.warnings.push(`Bank transaction id ${item.fitid} repeats on ${item.date} ${item.payee ?? ""}`.trim() + ": imported as a new entry without it");
    const { fitid: _taken, ...rest } = item;
    return rest;
  }

  /** `elsewhere`: the file account's bank ids booked in another account, with its name; `listed`: the bank ids the bank account lists. */
  private classify(
    q: PreviewItem,
    existing: ExistingTxns,
    target: Target,
    large: boolean,
    amount: number,
    elsewhere: ReadonlyMap<string, string>,
    listed: ReadonlySet<string>,
  ): void {
    const { item } = q;
    const mark = (status: PreviewStatus, note: string, id: number) => {
      target.used.add(id);
      Object.assign(q, { status, include: false, note });
    };
    const byFp = fingerprintMatch(existing, item, amount);
    if (byFp) return mark("duplicate", "Same import fingerprint", byFp.id);
    if (item.fitid) {
      const byFitid = existing.byFitid.get(item.fitid);
      const change = byFitid && this.takesChanges ? bankChange(byFitid, { date: item.date, amount }) : undefined;
      if (change) {
        target.used.add(change.id);
        return void Object.assign(q, { status: "changed", include: !change.booked, note: bankChangeNote(change, target.currency), change });
      }
      if (byFitid) return mark("duplicate", "Same bank transaction id", byFitid.id);
      if (target.fitids.has(item.fitid)) return void Object.assign(q, { status: "duplicate", include: false, note: "Same bank transaction id" });
      const booked = elsewhere.get(item.fitid);
      if (booked !== undefined) return void Object.assign(q, { status: "duplicate", include: false, note: `Same bank transaction id, booked in ${booked}` });
    }
    if (large && !item.fitid) return;
    const candidates = (existing.byAmount.get(amount) ?? []).filter((t) => !target.used.has(t.id));
    const another = (t: ExistingTxn) => anotherBankEntry(t.fitid, item.fitid);
    const key = payeeKey(item.payee);
    const same = candidates.find(
      (t) =>
        t.date === item.date &&
        (t.payee === null || !item.payee || (payeeKey(t.payee) === key && sameLettersBeyondKey(t.payee, item.payee))) &&
        !(another(t) && listed.has(t.fitid!)),
    );
    if (same) return mark("duplicate", "Same date, amount and payee", same.id);
    if (large) return;
    const near = candidates.find((t) => !another(t) && Math.abs(daysBetween(t.date, item.date)) <= nearDays);
    if (near) mark("possible", `Looks like ${near.date} ${near.payee ?? ""}`.trim(), near.id);
  }

  /** Hands the entry's transfer lines to the pairing; a line to its own account has no other side. */
  private addLegs(q: PreviewItem, key: string, name: string, currency: string, rescale: (amount: number) => number): void {
    for (const leg of legs(q.item)) {
      const other = this.transferAccount(leg);
      if (other === key) continue;
      const line: TransferLine<PreviewItem> = { preview: q, line: leg.line, own: key, other, ownName: name, otherName: leg.account, amount: rescale(leg.amount), currency };
      this.pairing.add(line);
    }
  }

  private async investments(source: ParsedAccount, key: string, stored: AccountRow | undefined, target: Target): Promise<PreviewItem<ParsedInv>[]> {
    const fps = importFingerprints(key, source.inv, invImportKey, target.invScope);
    const existing = stored ? (this.reads.inv.get(stored.id) ?? []) : [];
    const fpsBefore = new Set(existing.flatMap((e) => (e.import_fp === null ? [] : [e.import_fp])));
    const fitidsBefore = new Set(existing.flatMap((e) => (e.fitid === null ? [] : [e.fitid])));
    const byDay = new Map<string, ExistingInv[]>();
    for (const e of existing) pushTo(byDay, `${e.date}|${e.action}`, e);
    return source.inv.map((entry, i) => {
      const item = { ...entry, importFp: fps[i] };
      const qty = entry.qty ?? 0;
      const sameEntry = (e: ExistingInv) =>
        Math.abs(e.qty - qty) < sameQty &&
        (payeeKey(e.name) === payeeKey(entry.security) || (entry.symbol !== undefined && payeeKey(e.symbol) === payeeKey(entry.symbol)));
      const duplicate =
        (item.importFp !== undefined && fpsBefore.has(item.importFp)) ||
        (entry.fitid !== undefined && (fitidsBefore.has(entry.fitid) || target.invFitids.has(entry.fitid))) ||
        (byDay.get(`${entry.date}|${entry.action}`) ?? []).some(sameEntry);
      if (entry.fitid) target.invFitids.add(entry.fitid);
      const outOfYears = this.outOfYears(entry.date, () => entryName(entry.date, entry.security));
      return { item, status: duplicate ? "duplicate" : "new", include: !duplicate && !entry.unreadableAmount && !outOfYears };
    });
  }
}

/** Told after each account of the file is previewed: how many are, of how many. */
export type PreviewProgress = (done: number, total: number) => void;

/**
 * The preview of the parsed file against the books; `targetIds` holds one optional account id per
 * parsed account, `newCurrencies` the currency chosen for each that goes to a new account. A file
 * of many accounts gives the page turns to draw between them, and `progress` is told how far it is.
 */
export async function previewImport(
  db: Db,
  parsed: ParsedImport,
  targetIds: readonly (number | null | undefined)[],
  newCurrencies: readonly (string | null | undefined)[] = [],
  progress?: PreviewProgress,
): Promise<ImportPreview> {
  const stored = await listAccounts(db);
  const storedById = new Map(stored.map((a) => [a.id, a]));
  const fileTargets = new Map<string, string>();
  // As the commit resolves a transfer's account: an account of the file where it goes, else the books' account of that name.
  for (const [i, source] of parsed.accounts.entries()) {
    const fileName = fileAccountKey(source);
    const targetId = targetIds[i];
    const target = (targetId == null ? undefined : storedById.get(targetId))?.name ?? source.name;
    if (fileName === undefined || target === undefined || fileTargets.has(fileName)) continue;
    fileTargets.set(fileName, nameKey(target));
  }
  const booked = await readBookedBankIds(db, parsed, stored.length);
  // Every target's entries are read whole unless each account of the file that goes there is large.
  const targets = [...new Set(targetIds.filter((id): id is number => id != null && storedById.has(id)))];
  const wholeFor = (id: number, count: number) => parsed.accounts.some((source, i) => targetIds[i] === id && !isLarge(source, count));
  const reads = await readTargets(db, targets, wholeFor);
  const previewing = new Previewing(db, stored, await loadRules(db), fileTargets, parsed.format === "bank-sync", booked, reads, await loadFx(db));
  const accounts: PreviewAccount[] = [];
  for (const [i, source] of parsed.accounts.entries()) {
    accounts.push(await previewing.account(source, targetIds[i] ?? undefined, newCurrencies[i] ?? undefined));
    progress?.(i + 1, parsed.accounts.length);
  }
  previewing.findNearOtherSides();
  await warnBookedMirrors(db, stored, previewing.pairing.pairAll(), previewing.warnings);
  for (const preview of accounts.flatMap((a) => a.txns)) {
    const { item } = preview;
    if (item.unreadableAmount) Object.assign(preview, { include: false, ...(preview.status === "new" && { note: unreadableNote }) });
    else if (previewing.outOfYears(item.date, () => entryName(item.date, item.payee))) Object.assign(preview, { include: false, ...(preview.status === "new" && { note: outOfYearsNote }) });
  }
  previewing.dateWarnings.finish();
  const holding = accounts.map((a) => ({
    id: a.targetId,
    currency: a.currency,
    entries: a.inv.filter((p) => p.include).map((p) => p.item),
  }));
  const fitting = await withPricesThatFit(db, parsed, holding);
  return { parsed: fitting, accounts, warnings: previewing.warnings, names: await namesToAdd(db, fitting) };
}
