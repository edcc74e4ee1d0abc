// The two sides of the file's transfers, paired once every entry of every account has been
// classified against the books, so that neither the order of the file nor of its sections decides
// (`TransferDay` says which lines can pair, and by what).
//
// Only lines the books do not hold pair with each other: a duplicate of a booked entry is never
// the other side of a new line. Duplicates pair among themselves, and then with a plain line left
// over, which is the other side of a booked transfer and so is booked already too.
//
// Where a line could have gone with other lines that say different things, the preview warns,
// saying what it paired with what; lines alike leave no choice. Of two plain sides the later one is
// left out and the first books the transfer with the other's amount, unless only the later one may
// be booked already (a possible duplicate), which then keeps it; a split's line takes a plain side
// the same way; two split lines are linked to each other, each booked in its own money. Each side
// keeps its own payee: the side left out gives a payee of its own to the counterpart that the other
// books for it.
//
// Two lines of one day that name each other in opposite directions with different amounts between
// two accounts of one currency are booked as they are, with a warning: where an account is new,
// most likely one transfer between currencies whose new account was made in the wrong one; between
// two accounts of the books, one transfer whose sides disagree. Lines pair only on their own day,
// but a new line left alone whose mirror (in the account it names, in the opposite direction, in
// one currency of the opposite amount) lies within a few days, a new line alone too, is told the
// same way; the preview then tells the lines still alone whose mirror the books hold.
// The host's staging pairs them by the same rule and in the same words.

import { addDays } from "../core/dates";
import type { FxConverter } from "../core/fx";
import { plainAmount } from "../core/money";
import { pushTo } from "./listMap";
import type { ParsedSplit, ParsedTxn } from "./parsedImport";
import { type PairedItem, payeeKey, rankedDayLines, type Round, TransferDay, type TransferLine } from "./transferDay";

/** The entry's status when it duplicates a booked entry. */
const isBooked = (p: PairedItem) => p.status === "duplicate" || p.status === "changed";

/** The rounds, in order: new lines among themselves; duplicates among themselves; a duplicate and a whole entry left over that answers it. */
const newLines: Round<PairedItem> = (l) => (isBooked(l.preview) ? undefined : ["new", "new"]);
const bookedLines: Round<PairedItem> = (l) => (isBooked(l.preview) ? ["booked", "booked"] : undefined);
const bookedAndLeftOver: Round<PairedItem> = (l) => (isBooked(l.preview) ? ["booked", "plain"] : l.preview.item.splits ? undefined : ["plain", "booked"]);

/** A line as the warnings name it: its account, its amount and its payee. */
const lineText = (l: TransferLine) => [l.ownName, plainAmount(l.amount, l.currency), l.preview.item.payee?.trim()].filter(Boolean).join(" ");

/** The warning of a day on which more than one line could be the other side of a transfer. */
export const pairedByWhatTheySay = (a: string, b: string, date: string, pairs: readonly string[], alone: readonly string[]) =>
  `More than one line could be the other side of a transfer between ${a} and ${b} on ${date}: paired ${pairs.join("; ") || "none"}` +
  (alone.length > 0 ? `; booked with an other side of its own ${alone.join("; ")}` : "") +
  ". Check them after import";

/** The warning of two lines that look like the sides of one transfer between currencies kept in one. */
export const oneTransferBetweenCurrencies = (a: TransferLine, b: TransferLine, date: string) =>
  `These look like the two sides of one transfer between currencies: ${lineText(a)} and ${lineText(b)} on ${date} name each other, ` +
  `but both accounts are kept in ${a.currency}, so each would be booked with an other side of its own. ` +
  "Choose each new account's currency in the preview, or add the account in its currency first";

/** The warning of two lines of one day between two accounts of the books, in one currency, whose amounts differ. */
export const oneTransferOfOtherAmounts = (a: TransferLine, b: TransferLine, date: string) =>
  `These look like the two sides of one transfer: ${lineText(a)} and ${lineText(b)} on ${date} name each other, ` +
  "but their amounts differ, so each would be booked with an other side of its own. Check them after import";

/** The warning of two lines alone a few days apart that mirror each other. */
export const oneTransferOnTwoDays = (a: TransferLine, b: TransferLine) =>
  `These look like the two sides of one transfer: ${lineText(a)} on ${a.preview.item.date} and ${lineText(b)} on ${b.preview.item.date} name each other, ` +
  "but their dates differ, so each would be booked with an other side of its own. Check them after import";

/** The warning of a line alone whose mirror, `booked` (its account, amount and payee), the books hold from `date`. */
export const otherSideBookedAlready = (a: TransferLine, booked: string, date: string) =>
  `This looks like the other side of an entry already booked: ${lineText(a)} on ${a.preview.item.date} names ${booked}, booked on ${date}, ` +
  "so it would be booked with an other side of its own. Check it after import";

/** Days apart within which a line alone and its mirror are told: as near as a possible duplicate. */
export const mirrorDays = 3;

/** The line's mirror in the account it names: the other direction and, in one currency, the opposite amount. */
const mirrors = (a: TransferLine, b: { amount: number; currency: string }) =>
  a.currency === b.currency ? b.amount === -a.amount : Math.sign(b.amount) === -Math.sign(a.amount);

/** The warning of a day of more transfer lines than are ranked. */
export const pairedInFileOrder = (a: string, b: string, date: string) =>
  `More than ${rankedDayLines} transfers between ${a} and ${b} on ${date}: paired in the order of the file, check them after import`;

/** The entry with its line `line` changed by `change`. */
function withLine(item: ParsedTxn, line: number, change: Pick<ParsedSplit, "transferAmount" | "transferPayee" | "transferLink">): ParsedTxn {
  if (!item.splits) return { ...item, ...change };
  return { ...item, splits: item.splits.map((s, i) => (i === line ? { ...s, ...change } : s)) };
}

export class TransferPairing<P extends PairedItem> {
  private readonly days = new Map<string, TransferLine<P>[]>();
  /** Each line's place in the order of the file. */
  private readonly position = new Map<TransferLine<P>, number>();
  /** The lines a warning of their own day names as alone. */
  private readonly told = new Set<TransferLine<P>>();
  private links = 0;

  /** `inBooks`: the keys of the accounts the books hold. */
  constructor(
    private readonly fx: FxConverter,
    private readonly warnings: string[],
    private readonly inBooks: ReadonlySet<string>,
  ) {}

  /** Adds a line, in the order of the file. */
  add(line: TransferLine<P>): void {
    const accounts = [line.own, line.other].sort().join("|");
    this.position.set(line, this.position.size);
    pushTo(this.days, `${line.preview.item.date}|${accounts}`, line);
  }

  /**
   * Pairs every line added, marks the sides left out, and warns of the days where a choice was
   * made and of the lines alone that mirror each other; answers the new lines still alone, in the
   * order of the file.
   */
  pairAll(): TransferLine<P>[] {
    const alone: TransferLine<P>[] = [];
    for (const lines of this.days.values()) {
      const day = new TransferDay(lines, lines[0].preview.item.date, this.fx);
      for (const [a, b] of day.pair(newLines, true)) this.bookOnce(a, b);
      day.pair(bookedLines, false);
      for (const [a, b] of day.pair(bookedAndLeftOver, true)) this.bookedAlready(a, b);
      this.warn(day);
      alone.push(...lines.filter((l) => l.preview.status === "new" && !day.isPaired(l) && !this.told.has(l)));
    }
    return this.warnMirrors(alone.sort((x, y) => this.order(x) - this.order(y)));
  }

  private order(l: TransferLine<P>): number {
    return this.position.get(l)!;
  }

  /** Tells the lines alone a few days from a mirror alone too, the nearest first; answers the others. */
  private warnMirrors(alone: TransferLine<P>[]): TransferLine<P>[] {
    const byDay = new Map<string, TransferLine<P>[]>();
    for (const l of alone) pushTo(byDay, `${l.own}|${l.other}|${l.preview.item.date}`, l);
    const found: { a: TransferLine<P>; b: TransferLine<P>; days: number }[] = [];
    for (const a of alone) {
      for (let days = -mirrorDays; days <= mirrorDays; days++) {
        const near = days === 0 ? [] : (byDay.get(`${a.other}|${a.own}|${addDays(a.preview.item.date, days)}`) ?? []);
        for (const b of near) if (this.order(a) < this.order(b) && mirrors(a, b)) found.push({ a, b, days: Math.abs(days) });
      }
    }
    found.sort((x, y) => x.days - y.days || this.order(x.a) - this.order(y.a) || this.order(x.b) - this.order(y.b));
    const taken = new Set<TransferLine<P>>();
    const told: typeof found = [];
    for (const pair of found) {
      if (taken.has(pair.a) || taken.has(pair.b)) continue;
      taken.add(pair.a).add(pair.b);
      told.push(pair);
    }
    for (const { a, b } of told.sort((x, y) => this.order(x.a) - this.order(y.a))) this.warnings.push(oneTransferOnTwoDays(a, b));
    return alone.filter((l) => !taken.has(l));
  }

  /** Two new lines that are one transfer: booked once. */
  private bookOnce(first: TransferLine<P>, second: TransferLine<P>): void {
    const [a, b] = [first.preview, second.preview];
    if (a.item.splits && b.item.splits) {
      const transferLink = `paired-${++this.links}`;
      a.item = withLine(a.item, first.line, { transferLink });
      b.item = withLine(b.item, second.line, { transferLink });
      return;
    }
    // As the file reads: a later split entry carries an earlier plain side; the later plain side
    // answers the earlier line, unless only it may be booked already: then ticking it books both.
    if (b.item.splits) return this.leaveOut(second, first, `Other side of a split transfer in ${second.ownName}`);
    const [kept, left] = !a.item.splits && b.status === "possible" && a.status !== "possible" ? [second, first] : [first, second];
    this.leaveOut(kept, left, `Other side of transfer from ${left.otherName}`);
  }

  /** A duplicate and the plain line that is its other side: neither is booked again. */
  private bookedAlready(first: TransferLine<P>, second: TransferLine<P>): void {
    const [booked, plain] = isBooked(first.preview) ? [first, second] : [second, first];
    this.leaveOut(booked, plain, `Other side of a booked entry in ${booked.ownName}`);
  }

  private leaveOut(kept: TransferLine<P>, left: TransferLine<P>, note: string): void {
    const payee = payeeKey(left);
    kept.preview.item = withLine(kept.preview.item, kept.line, {
      ...(kept.currency !== left.currency && { transferAmount: left.amount }),
      ...(payee !== "" && payee !== payeeKey(kept) && { transferPayee: left.preview.item.payee }),
    });
    kept.preview.counterStatus = left.preview.item.status ?? "";
    Object.assign(left.preview, { status: "counterpart", include: false, note });
  }

  private warn(day: TransferDay<P>): void {
    const [x, y] = [day.lines[0], day.lines.find((l) => l.own !== day.lines[0].own)];
    if (!y) return;
    if (!day.ranked) return void this.warnings.push(pairedInFileOrder(x.ownName, y.ownName, day.date));
    const alone = day.lines.filter((l) => !isBooked(l.preview) && !day.isPaired(l));
    if (day.choiceLeft) {
      const pairs = day.toldPairs().map(([a, b]) => `${lineText(a)} with ${lineText(b)}`);
      this.warnings.push(pairedByWhatTheySay(x.ownName, y.ownName, day.date, pairs, alone.map(lineText)));
    }
    if (x.currency !== y.currency) return;
    const other = alone.filter((l) => l.own !== x.own);
    const booksHoldBoth = this.inBooks.has(x.own) && this.inBooks.has(y.own);
    for (const a of alone.filter((l) => l.own === x.own)) {
      const at = other.findIndex((b) => Math.sign(b.amount) === -Math.sign(a.amount));
      if (at < 0) continue;
      const [b] = other.splice(at, 1);
      this.told.add(a).add(b);
      this.warnings.push(booksHoldBoth ? oneTransferOfOtherAmounts(a, b, day.date) : oneTransferBetweenCurrencies(a, b, day.date));
    }
  }
}
