// The two sides of the file's transfers, paired once every entry of every account has been
// classified against the books, so that neither the order of the file nor of its sections decides.
// Two lines can be the sides of one transfer when they are of one day, each in the account the
// other names, in opposite directions, and, in one currency, of opposite amounts; between two
// currencies each side has its own amount (a QIF writes each in its own account's money).
//
// Only lines the books do not hold pair with each other: a duplicate of a booked entry is never
// the other side of a new line. Duplicates pair among themselves, and then with a plain line left
// over, which is the other side of a booked transfer and so is booked already too.
//
// Where more than one line could be the other side, the one with the same payee comes first, then
// the nearest amount (between currencies, converted at the rate in force on the day), and only
// then the order of the file; the preview warns, saying what it paired with what. Of two plain
// sides the later one is left out and the first books the transfer with the other's amount; a
// split's line takes a plain side the same way; two split lines are linked to each other, each
// booked in its own money. Each side keeps its own payee: the side left out gives its payee to the
// counterpart that the other books for it.
//
// Two lines that name each other in opposite directions with different amounts between two
// accounts of one currency are most likely one transfer between currencies whose new account was
// made in the wrong one: they are booked as they are, with a warning that says so.
// The host's staging pairs them by the same rule and in the same words.

import type { FxConverter } from "../core/fx";
import { plainAmount } from "../core/money";
import type { TxnStatus } from "../core/transactions";
import { pushTo } from "./listMap";
import type { ParsedSplit, ParsedTxn } from "./parsedImport";

/** What pairing reads and sets of a preview item. */
export interface PairedItem {
  item: ParsedTxn;
  status: string;
  include: boolean;
  note?: string;
  counterStatus?: TxnStatus;
}

/** One transfer line of the file, with the accounts it is between. */
export interface TransferLine<P extends PairedItem = PairedItem> {
  preview: P;
  /** Its position among the entry's lines (`entrySplits`). */
  line: number;
  /** The key of its own account and of the account it names (display names, lower-cased). */
  own: string;
  other: string;
  /** Its own account's display name, and the other account's as the line names it. */
  ownName: string;
  otherName: string;
  /** In its own account's minor units and currency. */
  amount: number;
  currency: string;
}

/** The entry's status when it duplicates a booked entry. */
const isBooked = (p: PairedItem) => p.status === "duplicate" || p.status === "changed";

const samePayee = (a: PairedItem, b: PairedItem) => {
  const [x, y] = [a.item.payee?.trim().toLowerCase(), b.item.payee?.trim().toLowerCase()];
  return !!x && x === y;
};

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

/** The entry with its line `line` changed by `change`. */
function withLine(item: ParsedTxn, line: number, change: Pick<ParsedSplit, "transferAmount" | "transferPayee" | "transferLink">): ParsedTxn {
  if (!item.splits) return { ...item, ...change };
  return { ...item, splits: item.splits.map((s, i) => (i === line ? { ...s, ...change } : s)) };
}

interface Pair<P extends PairedItem> {
  a: TransferLine<P>;
  b: TransferLine<P>;
  payee: boolean;
  distance: number;
}

/** The lines of one day between one pair of accounts, in the order of the file. */
class Day<P extends PairedItem> {
  private readonly paired = new Set<TransferLine<P>>();
  readonly pairs: [TransferLine<P>, TransferLine<P>][] = [];
  rivalled = false;

  private readonly position: Map<TransferLine<P>, number>;
  private readonly byAmount = new Map<number, TransferLine<P>[]>();
  /** Both accounts are kept in one currency: the two sides of a transfer have opposite amounts. */
  private readonly oneCurrency: boolean;

  constructor(
    readonly lines: TransferLine<P>[],
    readonly date: string,
    private readonly fx: FxConverter,
  ) {
    this.position = new Map(lines.map((l, i) => [l, i]));
    for (const l of lines) pushTo(this.byAmount, l.amount, l);
    this.oneCurrency = lines.every((l) => l.currency === lines[0].currency);
  }

  /** The lines that can be the other side of `a`; in one currency only those of the opposite amount are looked at. */
  private candidates(a: TransferLine<P>, accept: (a: TransferLine<P>, b: TransferLine<P>) => boolean): Pair<P>[] {
    const { oneCurrency } = this;
    return (oneCurrency ? (this.byAmount.get(-a.amount) ?? []) : this.lines).flatMap((b) => {
      if (this.paired.has(b) || b.own !== a.other || b.other !== a.own || !accept(a, b)) return [];
      if (!oneCurrency && Math.sign(a.amount) !== -Math.sign(b.amount)) return [];
      const distance = oneCurrency ? 0 : Math.abs(this.fx.convert(-a.amount, a.currency, b.currency, this.date) - b.amount);
      return [{ a, b, payee: samePayee(a.preview, b.preview), distance }];
    });
  }

  /** Pairs the free lines that `accept`s, by payee, then amount, then the order of the file; answers the new pairs, each in file order. */
  pair(accept: (a: TransferLine<P>, b: TransferLine<P>) => boolean, tellsRivals: boolean): [TransferLine<P>, TransferLine<P>][] {
    const first = this.lines[0].own;
    const free = this.lines.filter((l) => !this.paired.has(l));
    const found = free.filter((a) => a.own === first).flatMap((a) => this.candidates(a, accept));
    const order = (l: TransferLine<P>) => this.position.get(l)!;
    found.sort(
      (x, y) =>
        Number(y.payee) - Number(x.payee) ||
        x.distance - y.distance ||
        Math.min(order(x.a), order(x.b)) - Math.min(order(y.a), order(y.b)) ||
        Math.max(order(x.a), order(x.b)) - Math.max(order(y.a), order(y.b)),
    );
    if (tellsRivals) {
      const partners = new Map<TransferLine<P>, number>();
      for (const { a, b } of found) for (const l of [a, b]) partners.set(l, (partners.get(l) ?? 0) + 1);
      if ([...partners.values()].some((n) => n > 1)) this.rivalled = true;
    }
    const made: [TransferLine<P>, TransferLine<P>][] = [];
    for (const { a, b } of found) {
      if (this.paired.has(a) || this.paired.has(b)) continue;
      this.paired.add(a);
      this.paired.add(b);
      made.push(order(a) < order(b) ? [a, b] : [b, a]);
    }
    this.pairs.push(...made);
    return made;
  }

  isPaired(l: TransferLine<P>): boolean {
    return this.paired.has(l);
  }
}

export class TransferPairing<P extends PairedItem> {
  private readonly days = new Map<string, TransferLine<P>[]>();
  private links = 0;

  constructor(
    private readonly fx: FxConverter,
    private readonly warnings: string[],
  ) {}

  /** Adds a line, in the order of the file. */
  add(line: TransferLine<P>): void {
    const accounts = [line.own, line.other].sort().join("|");
    pushTo(this.days, `${line.preview.item.date}|${accounts}`, line);
  }

  /** Pairs every line added, marks the sides left out, and warns of the days where a choice was made. */
  pairAll(): void {
    for (const lines of this.days.values()) {
      const day = new Day(lines, lines[0].preview.item.date, this.fx);
      const fresh = (l: TransferLine<P>) => !isBooked(l.preview);
      for (const [a, b] of day.pair((a, b) => fresh(a) && fresh(b), true)) this.bookOnce(a, b);
      day.pair((a, b) => !fresh(a) && !fresh(b), false);
      // A plain line left over that a duplicate names is the other side of that booked transfer.
      for (const [a, b] of day.pair((a, b) => fresh(a) !== fresh(b) && !(fresh(a) ? a : b).preview.item.splits, true)) this.bookedAlready(a, b);
      this.warn(day, fresh);
    }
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
    const [kept, left] = b.item.splits ? [second, first] : [first, second];
    this.leaveOut(kept, left, kept.preview.item.splits ? `Other side of a split transfer in ${kept.ownName}` : `Other side of transfer from ${left.otherName}`);
  }

  /** A duplicate and the plain line that is its other side: neither is booked again. */
  private bookedAlready(first: TransferLine<P>, second: TransferLine<P>): void {
    const [booked, plain] = isBooked(first.preview) ? [first, second] : [second, first];
    this.leaveOut(booked, plain, `Other side of a booked entry in ${booked.ownName}`);
  }

  private leaveOut(kept: TransferLine<P>, left: TransferLine<P>, note: string): void {
    const { payee } = left.preview.item;
    kept.preview.item = withLine(kept.preview.item, kept.line, {
      ...(kept.currency !== left.currency && { transferAmount: left.amount }),
      ...(payee !== undefined && { transferPayee: payee }),
    });
    kept.preview.counterStatus = left.preview.item.status ?? "";
    Object.assign(left.preview, { status: "counterpart", include: false, note });
  }

  private warn(day: Day<P>, fresh: (l: TransferLine<P>) => boolean): void {
    const [x, y] = [day.lines[0], day.lines.find((l) => l.own !== day.lines[0].own)];
    if (!y) return;
    const alone = day.lines.filter((l) => fresh(l) && !day.isPaired(l));
    if (day.rivalled) {
      const pairs = day.pairs.map(([a, b]) => `${lineText(a)} with ${lineText(b)}`);
      this.warnings.push(pairedByWhatTheySay(x.ownName, y.ownName, day.date, pairs, alone.map(lineText)));
    }
    if (x.currency !== y.currency) return;
    const other = alone.filter((l) => l.own !== x.own);
    for (const a of alone.filter((l) => l.own === x.own)) {
      const at = other.findIndex((b) => Math.sign(b.amount) === -Math.sign(a.amount));
      if (at < 0) continue;
      const [b] = other.splice(at, 1);
      this.warnings.push(oneTransferBetweenCurrencies(a, b, day.date));
    }
  }
}
