// The commit of a reviewed import: what the user kept is written in one transaction as one batch of
// rows with one undo statement. Names the entries need (categories, securities, prices, accounts)
// are made first while undo logging is on, so that the undo of the import removes them through the
// ordinary statements of its group; then logging is switched off and the entries, with their
// payees, tags, splits, counterparts and cash sides, go through an ImportRowWriter. The import's
// undo statement removes those again, and the payees and tags made for them.
//
// A bank download's changes the user took are given to the booked transactions while logging is
// still on: the import's undo group puts the old figures back through their ordinary statements.
// A download's new entries keep the bank's figures beside their own, for the next download.
//
// Every account the entries go to, made or chosen, receives the bank account of its file account
// from then on (its external id), so that the next file or download of it goes there.
//
// A bank id is written only when it is free in the target account (already in the books or written
// by this import), and an investment entry's fingerprint likewise: a ticked duplicate or a
// statement that appears twice never fails the whole import on a unique index.
//
// Two kept lines that the file links to each other (a transfer split on both sides) are written
// linked to each other, each in its own account's money, and neither gets a counterpart; a line
// whose other end is left out gets one as usual.
//
// A file or download of many accounts gives the page turns to draw between its accounts.

import { keepExternalId } from "../core/accountExternalIds";
import { createAccount, listAccounts } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import { utcToday } from "../core/dates";
import { FrameBreaks } from "../core/frameBreaks";
import type { Db } from "../core/db";
import type { SqlParam } from "../core/dbDriver";
import { loadFx } from "../core/fx";
import { rescaleMinor } from "../core/money";
import { NameIdCache } from "../core/nameIdCache";
import { NameIndex } from "../core/nameIndex";
import { nameKey, storedName } from "../core/nameKey";
import { pushTransaction } from "../core/pushTransaction";
import type { SplitInput } from "../core/transactions";
import { dividendCategory, pushInvestmentTxn } from "../investments/investmentTxns";
import { setPrice } from "../investments/priceLookup";
import { ensureSecurity, type SecurityRow } from "../investments/securities";
import { ensureBalanceSnapshots } from "../core/snapshots";
import { type BookedFigures, recordBankFigures, takeBankFigures, takenChanges } from "./bankChanges";
import { rowsIn } from "./existingEntries";
import { fileAccountKey, type ImportPreview, type PreviewAccount, type PreviewItem } from "./importPreview";
import { importBegins, ImportRowBuffer, ImportRowWriter, importUndoSql } from "./importRows";
import { pushTo } from "./listMap";
import type { NameCounts } from "./namesToAdd";
import { entrySplits, type ParsedInv } from "./parsedImport";
import { previewTargetRefusal } from "./targetFit";

export interface ImportCounts {
  accountsCreated: number;
  transactions: number;
  investments: number;
  /** Booked transactions given the figures the bank changed them to. */
  updated: number;
  skipped: number;
  accountIds: number[];
  /** What the file's lists added: categories and securities made, prices stored. */
  names: NameCounts;
}

/** Entries from which the snapshots are emptied and rebuilt once instead of patched. */
const rebuildSnapshotsAbove = 200;
/** Queued rows after which the writer hands them to the database. */
const flushAbove = 8000;

const isOpeningBalance = (payee: string | undefined) => payee?.toLowerCase() === "opening balance";

/** One of the two kept lines of a link of the file: its entry and its place among the entry's lines. */
interface LinkEnd {
  preview: PreviewItem;
  line: number;
}

/** The kept entries the commit writes as new rows: all but the changes taken for booked transactions. */
const written = <T>(items: readonly PreviewItem<T>[]) => items.filter((i) => i.include && i.status !== "changed");

/**
 * Refuses a target that cannot take its account of the file (another currency, investment entries
 * and bank entries apart), a new account without a name or named like an account the books already
 * hold, and one new account for two bank accounts of the file.
 */
export async function checkTargets(db: Db, accounts: readonly PreviewAccount[]): Promise<void> {
  const listed = await listAccounts(db);
  const stored = new Map(listed.map((a) => [a.id, a]));
  const storedNames = new Set(listed.map((a) => nameKey(a.name)));
  const newFor = new Map<string, string | undefined>();
  const breaks = new FrameBreaks();
  for (const account of accounts) {
    await breaks.give();
    const refusal = previewTargetRefusal(account, account.targetId === undefined ? undefined : stored.get(account.targetId));
    if (refusal) throw new Error(refusal);
    if (account.targetId !== undefined) continue;
    const name = account.name.trim();
    if (!name) throw new Error("Name is required");
    if (storedNames.has(nameKey(name))) {
      throw new Error(`An account named ${name} already exists: choose it as the target or give the new account another name`);
    }
    const key = nameKey(name);
    if (newFor.has(key) && newFor.get(key) !== account.source.externalId) {
      throw new Error(`Two accounts of the file would go into one new account named ${name}: give one of them another name`);
    }
    newFor.set(key, account.source.externalId);
  }
}

class Committing {
  readonly counts: ImportCounts = {
    accountsCreated: 0,
    transactions: 0,
    investments: 0,
    updated: 0,
    skipped: 0,
    accountIds: [],
    names: { categories: 0, securities: 0, prices: 0 },
  };
  /** Securities and categories by the names and paths as the file spells them. */
  private readonly securities = new Map<string, number>();
  private readonly securityRows = new Map<number, SecurityRow>();
  private readonly categories = new Map<string, number>();
  /** The accounts of the books and those made for transfers, found as names are found. */
  private readonly accountsByName = new NameIndex((a: { id: number; name: string }) => a.name);
  /** The accounts the file's accounts go to, by the keys of their names in the file. */
  private readonly fileAccounts = new Map<string, number>();
  /** The account each transfer name of the file goes to, by the name as written. */
  private readonly transferTargets = new Map<string, number>();
  private readonly currencies = new Map<number, string>();
  /** Accounts this commit made: they hold only what it writes. */
  private readonly created = new Set<number>();
  /** The accounts it made for the file's accounts, by name as the books compare names (the books held none of them: checkTargets). */
  private readonly madeFor = new Map<string, number>();
  /** A browser writes on the page's own thread: a large import gives the page its frames. */
  private readonly breaks = new FrameBreaks();

  constructor(
    private readonly db: Db,
    private readonly preview: ImportPreview,
  ) {}

  /** Categories, securities, prices and accounts the file and the kept entries need. */
  async makeNames(): Promise<void> {
    const { parsed, accounts } = this.preview;
    const before = await this.namesHeld();
    for (const c of parsed.categories) await ensureCategoryPath(this.db, c.path, c.income);
    for (const s of parsed.securities) this.securities.set(storedName(s.name), await ensureSecurity(this.db, s));
    for (const p of parsed.prices) await setPrice(this.db, await this.security(p.security), p.date, p.price);
    const after = await this.namesHeld();
    this.counts.names = { categories: after.categories - before.categories, securities: after.securities - before.securities, prices: parsed.prices.length };
    for (const account of accounts) {
      this.counts.accountIds.push(await this.target(account));
      await this.breaks.give();
    }
    for (const a of (await listAccounts(this.db)).sort((x, y) => x.id - y.id)) {
      this.accountsByName.add(a);
      this.currencies.set(a.id, a.currency);
    }
    // A transfer to an account of the file goes where that account goes, whatever its name there.
    for (const [i, account] of accounts.entries()) {
      const fileName = fileAccountKey(account.source);
      if (fileName !== undefined && !this.fileAccounts.has(fileName)) this.fileAccounts.set(fileName, this.counts.accountIds[i]);
    }
    for (const [i, account] of accounts.entries()) {
      for (const { item } of written(account.txns)) {
        for (const split of entrySplits(item)) {
          await this.category(split.category);
          if (split.transfer) await this.transferTarget(split.transfer, this.counts.accountIds[i], item.payee);
        }
      }
      for (const { item } of written(account.inv)) {
        await this.security(item.security, item.symbol);
        if (item.action === "div" || item.action === "reinv") await this.category(item.incomeCategory ?? dividendCategory, true);
      }
    }
  }

  private async namesHeld(): Promise<{ categories: number; securities: number }> {
    return (await this.db.get<{ categories: number; securities: number }>(
      "SELECT (SELECT COUNT(*) FROM categories) AS categories, (SELECT COUNT(*) FROM securities) AS securities",
    ))!;
  }

  /** Writes the kept entries on the writer; undo logging is off meanwhile. */
  async writeEntries(writer: ImportRowWriter, batchId: string): Promise<void> {
    const fx = await loadFx(this.db);
    const payees = new NameIdCache(writer, "payees");
    // The entries' own payees first, in the order of the file, as the host's commit names them: a
    // payee that an other side gives in other letters takes an entry's spelling.
    for (const account of this.preview.accounts) for (const { item } of written(account.txns)) await payees.get(item.payee);
    const tags = new NameIdCache(writer, "tags");
    const flushWhenFull = () => {
      if (writer.size() > flushAbove) writer.buffer.send();
    };
    // A download's entries keep the bank's figures, which its next download compares with.
    const takesChanges = this.preview.parsed.format === "bank-sync";
    const bankFigures: BookedFigures[] = [];
    const links = await this.linkedLines();
    // The split ids of an entry with a linked line, taken in the order of its lines when it or the
    // entry it links with is written first, so that both keep the file's order of lines.
    const lineIds = new Map<PreviewItem, number[]>();
    const idsOf = async (preview: PreviewItem) => {
      let ids = lineIds.get(preview);
      if (!ids) {
        ids = [];
        for (let n = entrySplits(preview.item).length; n > 0; n--) ids.push(await writer.id("splits"));
        lineIds.set(preview, ids);
      }
      return ids;
    };
    const bankIds = new Map<number, Set<string>>();
    const invFps = new Map<number, Set<string>>();
    for (const [i, account] of this.preview.accounts.entries()) {
      await this.breaks.give();
      const accountId = this.counts.accountIds[i];
      const sourceCurrency = account.source.currency ?? "USD";
      const currency = this.currencies.get(accountId) ?? "USD";
      const rescale = (amount: number) => rescaleMinor(amount, sourceCurrency, currency);
      const freeBankId = await this.freeValues(bankIds, accountId, "SELECT fitid AS v FROM transactions WHERE account_id = ? AND fitid", written(account.txns).map((p) => p.item.fitid));
      for (const preview of account.txns) {
        if (!preview.include) {
          this.counts.skipped++;
          continue;
        }
        if (preview.status === "changed") continue;
        const { item } = preview;
        const splits: SplitInput[] = [];
        const linked = entrySplits(item).map((split) => (split.transferLink === undefined ? undefined : links.get(split.transferLink)));
        const ids = linked.some(Boolean) ? await idsOf(preview) : undefined;
        for (const [line, split] of entrySplits(item).entries()) {
          const amount = rescale(split.amount);
          const other = split.transfer ? await this.transferTarget(split.transfer, accountId, item.payee) : undefined;
          const otherCurrency = other === undefined ? currency : (this.currencies.get(other) ?? "USD");
          const transferAmount =
            split.transferAmount ?? (other !== undefined && other !== accountId && otherCurrency !== currency ? fx.convert(-amount, currency, otherCurrency, item.date) : undefined);
          const partner = linked[line]?.find((end) => end.preview !== preview);
          splits.push({
            categoryId: await this.category(split.category),
            memo: split.memo ?? null,
            amount,
            ...(other !== undefined && { transferAccountId: other }),
            ...(transferAmount !== undefined && { transferAmount }),
            transferStatus: preview.counterStatus ?? item.counterStatus,
            ...(split.transferPayee !== undefined && { transferPayeeId: await payees.get(split.transferPayee) }),
            ...(ids && { id: ids[line] }),
            ...(partner && { linkSplitId: (await idsOf(partner.preview))[partner.line] }),
          });
        }
        const txn = {
          accountId,
          date: item.date,
          memo: item.memo ?? null,
          num: item.num ?? null,
          status: item.status ?? "",
          fitid: freeBankId(item.fitid),
          importFp: preview.status === "duplicate" ? null : (item.importFp ?? null),
          importBatch: batchId,
          splits,
        };
        const id = await pushTransaction(writer, txn, await payees.get(item.payee), await tags.all(item.tags));
        if (takesChanges && txn.fitid) bankFigures.push({ id, date: item.date, amount: rescale(item.amount) });
        this.counts.transactions++;
        flushWhenFull();
        await this.breaks.give();
      }
      if (account.inv.length === 0) continue;
      const lots = new Map(
        (await this.db.query<{ id: number; fitid: string }>("SELECT id, fitid FROM inv_txns WHERE account_id = ? AND fitid IS NOT NULL", [accountId])).map(
          (r) => [r.fitid, r.id] as const,
        ),
      );
      const freeFp = await this.freeValues(invFps, accountId, "SELECT import_fp AS v FROM inv_txns WHERE account_id = ? AND import_fp", written(account.inv).map((p) => p.item.importFp));
      for (const preview of account.inv) {
        if (!preview.include) {
          this.counts.skipped++;
          continue;
        }
        const id = await this.writeInvestment(writer, preview, accountId, currency, rescale, lots, freeFp, batchId, payees);
        if (preview.item.fitid) lots.set(preview.item.fitid, id);
        this.counts.investments++;
        flushWhenFull();
      }
    }
    await writer.flush();
    await recordBankFigures(this.db, bankFigures);
  }

  /**
   * The links of the file whose two lines are both kept, in two entries of two accounts, each line
   * naming the other's account: the two ends of each.
   */
  private async linkedLines(): Promise<Map<string, [LinkEnd, LinkEnd]>> {
    const ends = new Map<string, (LinkEnd & { account: number; other: number })[]>();
    for (const [i, account] of this.preview.accounts.entries()) {
      const own = this.counts.accountIds[i];
      for (const preview of written(account.txns)) {
        for (const [line, split] of entrySplits(preview.item).entries()) {
          if (split.transferLink === undefined || !split.transfer) continue;
          pushTo(ends, split.transferLink, { preview, line, account: own, other: await this.transferTarget(split.transfer, own, preview.item.payee) });
        }
      }
    }
    const links = new Map<string, [LinkEnd, LinkEnd]>();
    for (const [key, found] of ends) {
      const [a, b, ...more] = found;
      if (!b || more.length > 0 || a.preview === b.preview || a.account === b.account) continue;
      if (a.other === b.account && b.other === a.account) links.set(key, [a, b]);
    }
    return links;
  }

  private async writeInvestment(
    writer: ImportRowWriter,
    preview: PreviewItem<ParsedInv>,
    accountId: number,
    currency: string,
    rescale: (amount: number) => number,
    lots: ReadonlyMap<string, number>,
    freeFp: (fp: string | undefined) => string | null,
    batchId: string,
    payees: NameIdCache,
  ): Promise<number> {
    const { item } = preview;
    const securityId = await this.security(item.security, item.symbol);
    const security = await this.securityRow(securityId);
    const income = item.action === "div" || item.action === "reinv" ? await this.category(item.incomeCategory ?? dividendCategory, true) : null;
    const picks = (item.lotPicks ?? []).flatMap((p) => {
      const lotId = lots.get(p.lotFitid);
      return lotId === undefined ? [] : [{ lotId, qty: p.qty }];
    });
    const inv = {
      accountId,
      date: item.date,
      action: item.action,
      securityId,
      qty: item.qty,
      price: item.price,
      amount: rescale(item.amount ?? 0),
      ...(item.fee !== undefined && { fee: rescale(item.fee) }),
      memo: item.memo ?? null,
      fitid: item.fitid ?? null,
      importFp: preview.status === "duplicate" ? null : freeFp(item.importFp),
      importBatch: batchId,
      lots: picks,
    };
    return pushInvestmentTxn(writer, inv, security, income, await payees.get(security.name), currency);
  }

  /**
   * A function that answers a value when the account does not hold it yet (and takes it), else null.
   * The values taken per account are kept across the parsed accounts that go there.
   */
  private async freeValues(taken: Map<number, Set<string>>, accountId: number, sql: string, wanted: readonly (string | undefined)[]) {
    const values = [...new Set(wanted.filter((v): v is string => !!v))];
    const held = taken.get(accountId) ?? new Set<string>();
    taken.set(accountId, held);
    if (!this.created.has(accountId)) for (const { v } of await rowsIn<{ v: string }>(this.db, sql, [accountId], values.filter((v) => !held.has(v)))) held.add(v);
    return (value: string | undefined): string | null => {
      if (!value || held.has(value)) return null;
      held.add(value);
      return value;
    };
  }

  private securityRow(id: number): Promise<SecurityRow> {
    return remembered(this.securityRows, id, async () => (await this.db.get<SecurityRow>("SELECT * FROM securities WHERE id = ?", [id]))!);
  }

  /** The account the entries go to; it receives their bank account from now on. */
  private async target(account: PreviewAccount): Promise<number> {
    const { source } = account;
    const name = account.name.trim();
    // Else an account this import made for an earlier statement of the same account.
    const chosen = account.targetId ?? this.madeFor.get(nameKey(name));
    if (chosen !== undefined) {
      if (source.externalId) await keepExternalId(this.db, chosen, source.externalId);
      return chosen;
    }
    this.counts.accountsCreated++;
    const id = await createAccount(this.db, { name, type: account.type, externalId: source.externalId ?? null, currency: account.currency });
    this.created.add(id);
    this.madeFor.set(nameKey(name), id);
    return id;
  }

  private async transferTarget(name: string, own: number, payee: string | undefined): Promise<number> {
    if (isOpeningBalance(payee)) return own;
    return remembered(this.transferTargets, name, async () => {
      const found = this.fileAccounts.get(nameKey(name)) ?? this.accountsByName.find(name)?.id;
      if (found !== undefined) return found;
      const id = await createAccount(this.db, { name, type: "checking" });
      this.accountsByName.add({ id, name });
      this.currencies.set(id, "USD");
      this.counts.accountsCreated++;
      return id;
    });
  }

  private async category(path: string | undefined, income?: boolean): Promise<number | null> {
    return path ? remembered(this.categories, path, () => ensureCategoryPath(this.db, path, income)) : null;
  }

  private security(name: string, symbol?: string): Promise<number> {
    return remembered(this.securities, storedName(name), () => ensureSecurity(this.db, { name, symbol }));
  }
}

/** The map's value for the key, made and kept on first use. */
async function remembered<K, V>(map: Map<K, V>, key: K, make: () => Promise<V>): Promise<V> {
  let value = map.get(key);
  if (value === undefined) {
    value = await make();
    map.set(key, value);
  }
  return value;
}

async function ignoringFailure(db: Db, sql: string, params: readonly SqlParam[] = []): Promise<void> {
  try {
    await db.run(sql, params);
  } catch {
    // No undo log on this connection: the import is no undo step.
  }
}

/** Writes the kept entries of a reviewed import as one batch in one transaction; answers what it wrote. */
export function commitImportPreview(db: Db, preview: ImportPreview): Promise<ImportCounts> {
  return db.tx(async (t) => {
    await importBegins(t);
    await checkTargets(t, preview.accounts);
    const maxBefore = (await t.get<{ m: number }>("SELECT COALESCE(MAX(id), 0) AS m FROM transactions"))?.m ?? 0;
    const entries = preview.accounts.reduce((n, a) => n + a.txns.length + a.inv.length, 0);
    if (entries > rebuildSnapshotsAbove) await t.run("DELETE FROM balance_snapshots");
    const committing = new Committing(t, preview);
    await committing.makeNames();
    committing.counts.updated = await takeBankFigures(t, takenChanges(preview.accounts));
    const batchId = crypto.randomUUID();
    const namesBefore = await t.get<{ tags: number; payees: number }>(
      "SELECT (SELECT COALESCE(MAX(id), 0) FROM tags) AS tags, (SELECT COALESCE(MAX(id), 0) FROM payees) AS payees",
    );
    await ignoringFailure(t, "UPDATE undo_state SET active = 0");
    await committing.writeEntries(new ImportRowWriter(new ImportRowBuffer(t, batchId)), batchId);
    await ensureBalanceSnapshots(t, utcToday());
    const undo = `${importUndoSql(batchId, maxBefore)};DELETE FROM tags WHERE id > ${namesBefore?.tags ?? 0};DELETE FROM payees WHERE id > ${namesBefore?.payees ?? 0}`;
    await ignoringFailure(t, "INSERT INTO undolog(sql) VALUES (?)", [undo]);
    await ignoringFailure(t, "UPDATE undo_state SET active = 1");
    return committing.counts;
  });
}
