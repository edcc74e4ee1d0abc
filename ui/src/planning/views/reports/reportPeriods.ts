// The period presets of the reports page, worked out from today, the preset a period matches, what
// a typed period end reads as, and the short month labels of the charts and tables.

import { addDays, addMonths, parseTypedDate } from "../../../core/dates";

export interface PeriodPreset {
  label: string;
  from: string;
  to: string;
}

export function reportPeriods(today: string): PeriodPreset[] {
  const year = Number(today.slice(0, 4));
  const back = (months: number) => addDays(addMonths(today, -months), 1);
  return [
    { label: "This year", from: `${year}-01-01`, to: today },
    { label: "Last year", from: `${year - 1}-01-01`, to: `${year - 1}-12-31` },
    { label: "Last 12 months", from: back(12), to: today },
    { label: "Last 24 months", from: back(24), to: today },
  ];
}

/** The label of the first preset with both dates of the period, else "" (Custom). */
export function presetOf(presets: readonly PeriodPreset[], from: string, to: string): string {
  return presets.find((p) => p.from === from && p.to === to)?.label ?? "";
}

/**
 * A typed end of the period: the day it names, or the text itself, trimmed, when it names none;
 * the period's check then says what is wrong with it.
 */
export function readPeriodEnd(text: string): string {
  return parseTypedDate(text) ?? text.trim();
}

const monthAbbreviations = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** "Mar 24" for the month 2024-03 or any day of it. */
export function monthLabel(date: string): string {
  return `${monthAbbreviations[Number(date.slice(5, 7)) - 1]} ${date.slice(2, 4)}`;
}
