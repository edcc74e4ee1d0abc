import { describe, expect, it } from "vitest";
import { qifLineCharacters } from "./qifLongLine";
import { qifToParsedImport } from "./qifReader";

// A line of hundreds of megabytes once became a payee of that size. Lines are cut by characters,
// never inside one; the host's QIF road cuts alike (qif_parse_test.cpp).
describe("a QIF line longer than the reader keeps", () => {
  it.each<[string, string, number, number]>([
    ["a line just short enough", "x", qifLineCharacters - 1, qifLineCharacters - 1],
    ["a line one character too long", "x", qifLineCharacters, qifLineCharacters - 1],
    ["characters of two code units that fit though their code units do not", "😀", qifLineCharacters - 1, qifLineCharacters - 1],
    ["characters of two code units one too many", "😀", qifLineCharacters, qifLineCharacters - 1],
  ])("%s", (_, character, count, kept) => {
    const payee = character.repeat(count);
    const parsed = qifToParsedImport(`!Type:Bank\nD1/5/24\nT-5\nP${payee}\n^\n`);
    expect(parsed.accounts[0].txns[0].payee).toBe(character.repeat(kept));
    const cut = kept < count ? [`Line "P${character.repeat(39)}…" cut to its first 10,000 characters`] : [];
    expect(parsed.warnings).toEqual(cut);
  });
});
