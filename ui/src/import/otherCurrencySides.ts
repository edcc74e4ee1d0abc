// The sides of transfers between two accounts kept in different currencies. A file that knows no
// currencies (QIF) writes each side in its own account's money, so the two amounts differ: such
// sides are paired by date, direction and the accounts they name, and the side that is booked takes
// the other side's amount as what arrives there. When more than one line could be the other side,
// the oldest is taken, so that nothing is booked twice, and the preview warns once for that day.
// The host's staging pairs them by the same rule and in the same words.

import { pushTo } from "./listMap";
import type { ParsedTxn } from "./parsedImport";

/** A transfer line waiting for its other side. */
export interface WaitingLine<P> {
  /** The preview item of the entry that holds the line. */
  preview: P;
  /** Its position among the entry's lines (`entrySplits`). */
  line: number;
  /** Its amount in its own account's minor units: what arrives when the other side books the transfer. */
  own: number;
}

const sideKey = (from: string, to: string, date: string, amount: number) => `${from}|${to}|${date}|${Math.sign(amount)}`;

/** The warning of a day with more than one line that could be a transfer's other side. */
export const pairedInFileOrder = (account: string, other: string, date: string) =>
  `More than one transfer between ${account} and ${other} on ${date} in two currencies: paired in the order of the file, check their amounts after import`;

export class OtherCurrencySides<P> {
  private readonly waiting = new Map<string, WaitingLine<P>[]>();
  private readonly told = new Set<string>();

  constructor(private readonly warnings: string[]) {}

  /** Queues a line of `from` (amount in the file's figures) for its other side in `to`. */
  queue(from: string, to: string, date: string, amount: number, waiting: WaitingLine<P>): void {
    pushTo(this.waiting, sideKey(to, from, date, -amount), waiting);
  }

  /**
   * Takes the oldest line that `accept`s among those waiting for a line of `own` to `other` on the
   * date in the amount's direction; `rivalled` when another one could have been taken.
   */
  take(own: string, other: string, date: string, amount: number, accept: (w: WaitingLine<P>) => boolean): { taken: WaitingLine<P>; rivalled: boolean } | undefined {
    const list = this.waiting.get(sideKey(own, other, date, amount));
    const at = list?.findIndex(accept) ?? -1;
    if (!list || at < 0) return undefined;
    const [taken] = list.splice(at, 1);
    return { taken, rivalled: list.some(accept) };
  }

  /** Warns, once per day and pair of accounts, that a rivalled pairing decided what is booked. */
  tell(account: string, other: string, date: string): void {
    const key = [account.toLowerCase(), other.toLowerCase()].sort().join("|") + `|${date}`;
    if (this.told.has(key)) return;
    this.told.add(key);
    this.warnings.push(pairedInFileOrder(account, other, date));
  }
}

/** The entry with what arrives in the other account set on its line `line`. */
export function withTransferAmount(item: ParsedTxn, line: number, transferAmount: number): ParsedTxn {
  if (!item.splits) return { ...item, transferAmount };
  return { ...item, splits: item.splits.map((s, i) => (i === line ? { ...s, transferAmount } : s)) };
}
