// The transfer lines of one day between two accounts, and how they pair. Two lines can be the sides
// of one transfer when each is in the account the other names, in opposite directions, and, in one
// currency, of opposite amounts; between two currencies each side has its own amount.
//
// Where more than one line could be the other side, the one with the same payee comes first, then
// the nearest amount (between currencies, converted at the rate in force on the day), and only
// then the order of the file. A day of more lines than ranking every two of them allows pairs in
// the order of the file: each line with the earliest line before it, still free, that could be its
// other side.

import type { FxConverter } from "../core/fx";
import { nameKey } from "../core/nameKey";
import type { TxnStatus } from "../core/transactions";
import { pushTo } from "./listMap";
import type { ParsedTxn } from "./parsedImport";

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

/** Beyond this many lines on one day between two accounts, ranking every two of them would take time that grows with the square. */
export const rankedDayLines = 256;

/** A line's part in one round of pairing: its group and the group of the lines it may pair with; none sits the round out. */
export type Round<P extends PairedItem> = (l: TransferLine<P>) => readonly [group: string, pairsWith: string] | undefined;

export type LinePair<P extends PairedItem> = [TransferLine<P>, TransferLine<P>];

interface Candidate<P extends PairedItem> {
  a: TransferLine<P>;
  b: TransferLine<P>;
  payee: boolean;
  distance: number;
}

/** A line's payee as pairing compares it: its name's key, surrounding spaces aside; empty when it has none. */
export const payeeKey = (l: TransferLine) => nameKey(l.preview.item.payee?.trim() ?? "");

/** Two lines that would book the same figures whichever of them is taken. */
const sayTheSame = (x: TransferLine, y: TransferLine) => x.amount === y.amount && payeeKey(x) === payeeKey(y);

/** Whether some line could go with two lines that say different things. */
function choiceIn<P extends PairedItem>(found: readonly Candidate<P>[]): boolean {
  const firstPartner = new Map<TransferLine<P>, TransferLine<P>>();
  for (const { a, b } of found) {
    for (const [line, partner] of [[a, b], [b, a]] as const) {
      const first = firstPartner.get(line);
      if (!first) firstPartner.set(line, partner);
      else if (!sayTheSame(first, partner)) return true;
    }
  }
  return false;
}

export class TransferDay<P extends PairedItem> {
  readonly ranked: boolean;
  /** A choice between lines that say different things remained in a round that tells. */
  choiceLeft = false;

  private readonly paired = new Set<TransferLine<P>>();
  private readonly told: LinePair<P>[] = [];
  private readonly position: Map<TransferLine<P>, number>;
  private readonly byAmount = new Map<number, TransferLine<P>[]>();
  /** Both accounts are kept in one currency: the two sides of a transfer have opposite amounts. */
  private readonly oneCurrency: boolean;

  /** `lines` in the order of the file. */
  constructor(
    readonly lines: TransferLine<P>[],
    readonly date: string,
    private readonly fx: FxConverter,
  ) {
    this.ranked = lines.length <= rankedDayLines;
    this.position = new Map(lines.map((l, i) => [l, i]));
    for (const l of lines) pushTo(this.byAmount, l.amount, l);
    this.oneCurrency = lines.every((l) => l.currency === lines[0].currency);
  }

  /** Pairs the free lines that take part in the round; answers the new pairs, each in file order. `tells`: the round's pairs are told and its choices looked for. */
  pair(round: Round<P>, tells: boolean): LinePair<P>[] {
    const made = this.ranked ? this.byWhatTheySay(round, tells) : this.inFileOrder(round);
    if (tells) this.told.push(...made);
    return made;
  }

  isPaired(l: TransferLine<P>): boolean {
    return this.paired.has(l);
  }

  /** The pairs of the rounds that tell, in the order of the file. */
  toldPairs(): LinePair<P>[] {
    return [...this.told].sort(([x], [y]) => this.order(x) - this.order(y));
  }

  private order(l: TransferLine<P>): number {
    return this.position.get(l)!;
  }

  private take(a: TransferLine<P>, b: TransferLine<P>): LinePair<P> {
    this.paired.add(a);
    this.paired.add(b);
    return this.order(a) < this.order(b) ? [a, b] : [b, a];
  }

  private byWhatTheySay(round: Round<P>, tells: boolean): LinePair<P>[] {
    const first = this.lines[0].own;
    const found = this.lines.filter((a) => a.own === first).flatMap((a) => this.candidates(a, round));
    found.sort(
      (x, y) =>
        Number(y.payee) - Number(x.payee) ||
        x.distance - y.distance ||
        Math.min(this.order(x.a), this.order(x.b)) - Math.min(this.order(y.a), this.order(y.b)) ||
        Math.max(this.order(x.a), this.order(x.b)) - Math.max(this.order(y.a), this.order(y.b)),
    );
    if (tells && !this.choiceLeft) this.choiceLeft = choiceIn(found);
    return found.flatMap(({ a, b }) => (this.paired.has(a) || this.paired.has(b) ? [] : [this.take(a, b)]));
  }

  /** The free lines that can be the other side of `a` in the round; in one currency only those of the opposite amount are looked at. */
  private candidates(a: TransferLine<P>, round: Round<P>): Candidate<P>[] {
    const part = round(a);
    if (!part || this.paired.has(a)) return [];
    const { oneCurrency } = this;
    return (oneCurrency ? (this.byAmount.get(-a.amount) ?? []) : this.lines).flatMap((b) => {
      if (this.paired.has(b) || b.own !== a.other || b.other !== a.own || round(b)?.[0] !== part[1]) return [];
      if (!oneCurrency && Math.sign(a.amount) !== -Math.sign(b.amount)) return [];
      const distance = oneCurrency ? 0 : Math.abs(this.fx.convert(-a.amount, a.currency, b.currency, this.date) - b.amount);
      return [{ a, b, payee: payeeKey(a) !== "" && payeeKey(a) === payeeKey(b), distance }];
    });
  }

  private inFileOrder(round: Round<P>): LinePair<P>[] {
    const waiting = new Map<string, { lines: TransferLine<P>[]; next: number }>();
    // By side (0: the account of the day's first line), so that no account name can make two keys alike.
    const key = (group: string, side: number, amount: number) => `${group}|${side}|${Math.sign(amount)}|${this.oneCurrency ? amount : ""}`;
    const made: LinePair<P>[] = [];
    for (const l of this.lines) {
      const part = round(l);
      if (!part || this.paired.has(l)) continue;
      const side = l.own === this.lines[0].own ? 0 : 1;
      const queue = waiting.get(key(part[1], 1 - side, -l.amount));
      const earlier = queue?.lines[queue.next];
      if (queue && earlier) {
        queue.next++;
        made.push(this.take(earlier, l));
        continue;
      }
      const own = key(part[0], side, l.amount);
      const list = waiting.get(own);
      if (list) list.lines.push(l);
      else waiting.set(own, { lines: [l], next: 0 });
    }
    return made;
  }
}
