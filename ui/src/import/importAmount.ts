// An amount that a file gives for an entry: read as parseMoney reads it, and told in a warning
// naming the entry when it cannot be read (the entry then counts it as 0 and is left unticked),
// when its commas group no thousands, or when it has more decimals than the currency keeps (it
// stands as read and rounded). The host's QIF road and the bank download warn in the same words,
// and the entry's other figures (its shares, say) are refused or told through the same entry.

import { currencyDigits, type MoneyReading, plainAmount, readMoney } from "../core/money";
import { countText } from "../kit/countText";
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

/** "the balance of 2024-01-31": a statement's balance as a warning names it. */
export const balanceName = (date: string) => `the balance of ${date}`;

/** An amount read, but not as written: with commas that group no thousands, or rounded to the currency's digits. */
export const isDoubtful = (reading: MoneyReading): reading is MoneyReading & { minor: number } =>
  reading.minor !== null && (reading.looseCommas || reading.rounded);

/** The warning for a doubtful reading of the text, naming the entry. */
export function doubtfulAmountWarning(text: string, reading: MoneyReading & { minor: number }, entry: string, currency: string): string {
  const amount = `Amount "${quotedText(text.trim())}" on ${entry}`;
  const minor = plainAmount(reading.minor, currency);
  if (reading.looseCommas) return `${amount} read as ${minor}`;
  return `${amount} rounded to ${minor} (${countText(currencyDigits(currency), "decimal", "decimals")} kept)`;
}

/** The amounts of one entry, each read and warned of alike; `unreadable` once one of its figures could not be used. */
export class EntryAmounts {
  private failed = false;

  constructor(
    /** The entry as a warning names it. */
    readonly entry: () => string,
    private readonly warnings: ImportWarnings,
    readonly currency = "USD",
  ) {}

  /** Minor units of the text; an absent or blank text is 0 without a warning, an unreadable one 0 with one. `decimalCommas`: its column writes them. */
  read(text: string | undefined, decimalCommas = false): number {
    if (text === undefined || text.trim() === "") return 0;
    return this.taken(readMoney(text, this.currency, decimalCommas), text);
  }

  /** Minor units of a text that may be left out: null when absent, blank or unreadable, without a warning. */
  optional(text: string | undefined): number | null {
    return text === undefined || text.trim() === "" ? null : this.told(readMoney(text, this.currency), text, this.currency);
  }

  /** Minor units of a reading of the written text, in the currency given: warned of when doubtful, 0 and told when it gives none. */
  taken(reading: MoneyReading, text: string, currency = this.currency): number {
    return this.checked(this.told(reading, text, currency), text);
  }

  /** Warns of a doubtful reading. */
  private told(reading: MoneyReading, text: string, currency: string): number | null {
    if (isDoubtful(reading)) this.tell(() => doubtfulAmountWarning(text, reading, this.entry(), currency));
    return reading.minor;
  }

  /** The amount; null, worked out from the text but unusable, counts as 0 and leaves the entry unticked, with the warning. */
  checked(minor: number | null, text: string): number {
    if (minor !== null) return minor;
    this.refuse(() => `Unreadable amount "${quotedText(text.trim())}" on ${this.entry()}: left unticked (imported as 0 if ticked)`);
    return 0;
  }

  /** Tells of one of the entry's figures, read otherwise than written. */
  tell(text: () => string): void {
    this.warnings.add("amount", text);
  }

  /** Leaves the entry unticked, with the warning that says which of its figures cannot be used. */
  refuse(text: () => string): void {
    this.failed = true;
    this.tell(text);
  }

  /** Whether one of the entry's figures could not be used. */
  get unreadable(): boolean {
    return this.failed;
  }

  /** The entry, marked to start unticked when one of its figures could not be used. */
  mark<T extends ParsedTxn | ParsedInv>(entry: T): T {
    if (this.failed) entry.unreadableAmount = true;
    return entry;
  }
}
