// The price file panel's choices: the security each symbol of the file goes to (the user's choice,
// the security chosen for a file without symbols, else the one with that symbol), the mapping handed
// to the import, and the texts the panel shows about it.

import type { DateOrder } from "../../core/dates";
import { countText } from "../../kit/countText";
import type { PriceImportResult, PriceMapping, PricePreview } from "../priceStore";
import type { SecurityRow } from "../securities";

/** A security id as text, "skip", or empty for none. */
export type PriceChoice = string;

export const skipChoice = "skip";

export function rowChoice(row: PricePreview, choices: ReadonlyMap<string, PriceChoice>, fileSecurity: PriceChoice): PriceChoice {
  const chosen = choices.get(row.symbol);
  if (chosen !== undefined) return chosen;
  if (row.symbol === "") return fileSecurity;
  return row.securityId === null ? "" : String(row.securityId);
}

const isSecurity = (choice: PriceChoice) => choice !== "" && choice !== skipChoice;

/** The quotes that go to a security. */
export function importCount(rows: readonly PricePreview[], choices: ReadonlyMap<string, PriceChoice>, fileSecurity: PriceChoice): number {
  return rows.filter((r) => isSecurity(rowChoice(r, choices, fileSecurity))).reduce((n, r) => n + r.count, 0);
}

/** "skip" maps a symbol to null, a security to its id; a symbol without a choice is matched by symbol. */
export function importMapping(rows: readonly PricePreview[], choices: ReadonlyMap<string, PriceChoice>, fileSecurity: PriceChoice): PriceMapping {
  const mapping: Record<string, number | null> = {};
  for (const row of rows) {
    const choice = rowChoice(row, choices, fileSecurity);
    if (choice === skipChoice) mapping[row.symbol] = null;
    else if (choice !== "") mapping[row.symbol] = Number(choice);
  }
  return mapping;
}

export function importButtonText(count: number): string {
  return count === 0 ? "Import prices" : `Import ${countText(count, "price", "prices")}`;
}

export function importToast(result: PriceImportResult, skipped: number): string {
  let text = `Saved ${countText(result.saved, "price", "prices")}`;
  if (result.unknown.length > 0) text += ` · no security with symbol ${result.unknown.join(", ")}`;
  if (skipped > 0) text += ` · ${countText(skipped, "row", "rows")} skipped`;
  return text;
}

/** The first three warnings, and how many more there are. */
export function warningsLine(warnings: readonly string[]): string {
  const more = warnings.length - 3;
  return warnings.slice(0, 3).join(" · ") + (more > 0 ? ` · and ${more} more` : "");
}

export function orderWords(order: DateOrder): string {
  return order === "DMY" ? "day/month/year" : order === "YMD" ? "year-month-day" : "month/day/year";
}

/** "VTI — Total Market", or the name of a security without a symbol. */
export function securityLabel(sec: SecurityRow): string {
  return sec.symbol ? `${sec.symbol} — ${sec.name}` : sec.name;
}
