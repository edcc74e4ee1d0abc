// The capital-gains report laid out as Form 8949 asks: Part I (short-term) lines and their total,
// Part II (long-term) lines and their total, and the net. Amounts in the report's base currency,
// with each line's native figures beside them; dates as MM/DD/YYYY.

import type { GainsReport, GainsRow, GainsTotals } from "./capitalGains";
import { sharesText } from "./capitalGains";
import { csvAmount, toCsv } from "../core/csv";

const usDate = (text: string) => (/^\d{4}-\d{2}-\d{2}$/.test(text) ? `${text.slice(5, 7)}/${text.slice(8, 10)}/${text.slice(0, 4)}` : text);

export function form8949Csv(report: GainsReport): string {
  const base = report.base;
  const money = (minor: number) => csvAmount(minor, base);
  const line = (r: GainsRow) => [
    r.term === "short" ? "I" : "II",
    r.term === "short" ? "Short-term" : "Long-term",
    r.description,
    usDate(r.acquired),
    usDate(r.sold),
    money(r.proceedsBase),
    money(r.costBase),
    r.code,
    r.adjustment !== 0 ? money(r.adjustmentBase) : "",
    money(r.reportableBase),
    r.account,
    r.symbol ?? "",
    sharesText(r.qty),
    r.currency,
    csvAmount(r.proceeds, r.currency),
    csvAmount(r.cost, r.currency),
    csvAmount(r.gain, r.currency),
    r.note ?? "",
  ];
  const total = (label: string, t: GainsTotals) => [
    "",
    label,
    "",
    "",
    "",
    money(t.proceeds),
    money(t.cost),
    "",
    t.adjustment !== 0 ? money(t.adjustment) : "",
    money(t.reportable),
    ...Array(8).fill(""),
  ];
  const header = [
    "Part",
    "Term",
    "(a) Description of property",
    "(b) Date acquired",
    "(c) Date sold or disposed of",
    `(d) Proceeds (${base})`,
    `(e) Cost or other basis (${base})`,
    "(f) Code",
    "(g) Adjustment",
    `(h) Gain or (loss) (${base})`,
    "Account",
    "Symbol",
    "Shares",
    "Currency",
    "Proceeds (native)",
    "Cost (native)",
    "Gain (native)",
    "Note",
  ];
  return toCsv(header, [
    ...report.rows.filter((r) => r.term === "short").map(line),
    total("Total short-term", report.short),
    ...report.rows.filter((r) => r.term === "long").map(line),
    total("Total long-term", report.long),
    total("Net capital gain (loss)", report.total),
  ]);
}
