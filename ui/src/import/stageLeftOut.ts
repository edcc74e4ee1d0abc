// What a staged import leaves out, in words: the investment accounts of the file (the host's road
// reads no investment records, so each such account stays out whole, with the rows that move money
// to or from it) and the file's other investment, security and price records.

import { countText } from "../kit/countText";
import type { StageSummary } from "./staging";

/** One line per account left out, then one for the other records; none when nothing is left out. */
export function leftOutLines(summary: StageSummary): string[] {
  const accounts = summary.left_out.map((a) => {
    const records = countText(a.investment, "investment record", "investment records");
    const moving = countText(a.rows, "entry that moves", "entries that move");
    return a.rows > 0 ? `${a.name}: ${records}, and ${moving} money to or from it` : `${a.name}: ${records}`;
  });
  const other = summary.unsupported - summary.left_out.reduce((n, a) => n + a.investment, 0);
  return other > 0 ? [...accounts, countText(other, "other investment, security or price record", "other investment, security and price records")] : accounts;
}
