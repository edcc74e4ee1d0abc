// An amount that a file gives for an entry: read as parseMoney reads it, and told in a warning
// naming the entry when it cannot be read (the entry then counts it as 0 and is left unticked),
// when its commas group no thousands, or when it has more decimals than the currency keeps (it
// stands as read and rounded). The host's QIF road and the bank download warn in the same words.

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
    return this.checked(this.reading(text), text);
  }

  /** Minor units of a text that may be left out: null when absent, blank or unreadable, without a warning. */
  optional(text: string | undefined): number | null {
    return text === undefined || text.trim() === "" ? null : this.reading(text);
  }

  /** Warns of a doubtful reading. */
  private reading(text: string): number | null {
    const reading = readMoney(text, this.currency);
    if (isDoubtful(reading)) this.warnings.add("amount", () => doubtfulAmountWarning(text, reading, this.entry(), this.currency));
    return reading.minor;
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
