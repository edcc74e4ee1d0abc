import { describe, expect, it } from "vitest";
import { ImportWarnings, type WarningKind, warningLines } from "./importWarnings";

/** A reading's list of warnings: so many of each kind, in that order. */
function reading(counts: [WarningKind, number][]): string[] {
  const list: string[] = [];
  const warnings = new ImportWarnings(list);
  let n = 0;
  for (const [kind, count] of counts) for (let i = 0; i < count; i++) warnings.add(kind, () => `${kind} ${++n}`);
  warnings.finish();
  return list;
}

const counted = (lines: readonly string[]) => lines.reduce((n, line) => n + Number(/ ([\d,]+) more /.exec(line)![1].replaceAll(",", "")), 0);

describe("the warnings a card shows", () => {
  it.each<[string, [WarningKind, number][], number, string[]]>([
    ["a few", [["amount", 4]], 0, []],
    ["more than the first ten, all kept", [["date", 15]], 5, []],
    ["25,001, most of them counted", [["amount", 25_000], ["other", 1]], 190, ["\u2026 and 24,800 more doubtful amounts", "\u2026 and 1 more warning"]],
    ["200 kept and the rest of three kinds", [["other", 3], ["date", 300], ["amount", 2]], 190, ["\u2026 and 103 more records without a date", "\u2026 and 2 more doubtful amounts"]],
  ])("add up to the total for %s", (_, counts, others, more) => {
    const total = counts.reduce((n, [, count]) => n + count, 0);
    const lines = warningLines(reading(counts), 10);
    expect(lines.total).toBe(total);
    expect(lines.first).toHaveLength(Math.min(10, total));
    expect(lines.others).toHaveLength(others);
    expect(lines.more).toEqual(more);
    expect(lines.first.length + lines.others.length + counted(lines.more)).toBe(total);
    expect([...lines.first, ...lines.others]).toEqual(reading(counts).slice(0, Math.min(total, 200)));
  });
});
