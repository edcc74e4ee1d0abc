// An amount that a file gives for an entry: read as parseMoney reads it, and told in a warning
// naming the entry when it cannot be read (the entry then counts it as 0 and is left unticked) or
// when its commas group no thousands (it stands as read). The host's QIF road warns in the same words.

import { plainAmount, readMoney } from "../core/money";
import type { ImportWarnings } from "./importWarnings";
import type { ParsedInv, ParsedTxn } from "./parsedImport";

/** Longest part of a file's text that a warning quotes, in characters. */
const quoted = 40;

export function quotedText(text: string): string {
  const characters = Array.from(text.slice(0, 2 * quoted));
  return characters.length > quoted ? `${characters.slice(0, quoted).join("")}\u2026` : characters.join("");
}

/** "2024-01-05 (Acme)": the entry as a warning names it. */
export function entryName(date: string, payee: string | undefined): string {
  return payee ? `${date} (${quotedText(payee)})` : date;
}

/** The warning for an amount read with commas that group no thousands. */
export function looseCommasWarning(text: string, entry: string, minor: number, currency: string): string {
  return `Amount "${quotedText(text.trim())}" on ${entry} read as ${plainAmount(minor, currency)}`;
}

/** The amounts of one entry, each read and warned of alike; `unreadable` once one of them could not be read. */
export class EntryAmounts {
  private failed = false;

  constructor(
    private readonly entry: () => string,
    private readonly warnings: ImportWarnings,
    private readonly currency = "USD",
  ) {}

  /** Minor units of the text; an absent or blank text is 0 without a warning, an unreadable one 0 with one. */
  read(text: string | undefined): number {
    if (text === undefined || text.trim() === "") return 0;
    const { minor, looseCommas } = readMoney(text, this.currency);
    if (minor !== null && looseCommas) this.warnings.add("amount", () => looseCommasWarning(text, this.entry(), minor, this.currency));
    return this.checked(minor, text);
  }

  /** The amount; null, worked out from the text but unusable, counts as 0 and leaves the entry unticked, with the warning. */
  checked(minor: number | null, text: string): number {
    if (minor !== null) return minor;
    this.failed = true;
    this.warnings.add("amount", () => `Unreadable amount "${quotedText(text.trim())}" on ${this.entry()}: left unticked (imported as 0 if ticked)`);
    return 0;
  }

  /** Whether one of the entry's amounts could not be read. */
  get unreadable(): boolean {
    return this.failed;
  }

  /** The entry, marked to start unticked when one of its amounts could not be read. */
  mark<T extends ParsedTxn | ParsedInv>(entry: T): T {
    if (this.failed) entry.unreadableAmount = true;
    return entry;
  }
}
