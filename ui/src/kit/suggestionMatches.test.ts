import { describe, expect, it } from "vitest";
import { shownSuggestions, suggestionMatches, type Suggestion } from "./suggestionMatches";

const paths: Suggestion[] = ["Food", "Food:Dining", "Food:Groceries", "Utilities", "Utilities:Gas", "Fast food", "Income:Salary"].map((value) => ({ value }));
const values = (text: string, entries = paths) => suggestionMatches(entries, text).map((s) => s.value);

describe("suggestionMatches", () => {
  it.each([
    ["entries that begin with the text come first, then those that hold it", "foo", ["Food", "Food:Dining", "Food:Groceries", "Fast food"]],
    ["case and blanks around the text do not matter", " UTIL", ["Utilities", "Utilities:Gas"]],
    ["the entry typed in full is no suggestion", "Utilities", ["Utilities:Gas"]],
    ["nor is it typed in another case or with blanks around it", " utilities ", ["Utilities:Gas"]],
    ["nor a symbol typed in small letters", "vti", [], [{ value: "VTI", note: "Vanguard Total Stock" }]],
    ["a text nothing holds offers nothing", "rent", []],
    ["an empty text offers the whole list", "", paths.map((p) => p.value)],
  ] as [string, string, string[], Suggestion[]?][])("%s", (_, text, expected, entries = paths) => {
    expect(values(text, entries)).toEqual(expected);
  });

  it("offers the names of every script as the books compare them, whatever capitals or form are typed", () => {
    const payees = ["İstanbul Kebap", "Müller GmbH", "Épargne Logement", "Оплата услуг", "ΣΟΦΊΑ", "Straße 5", "Girokonto Su\u0308d"].map((value) => ({ value }));
    for (const [typed, offered] of [
      ["istanbul", ["İstanbul Kebap"]],
      ["MÜL", ["Müller GmbH"]],
      ["épargne", ["Épargne Logement"]],
      ["ОПЛАТА", ["Оплата услуг"]],
      ["σοφ", ["ΣΟΦΊΑ"]],
      ["strasse", ["Straße 5"]],
      ["süd", ["Girokonto Su\u0308d"]],
      ["MÜLLER GMBH", []],
      ["Σοφία", []],
    ] as [string, string[]][]) {
      expect(values(typed, payees), typed).toEqual(offered);
    }
  });

  it("matches a note too and skips empty and repeated entries", () => {
    const securities = [
      { value: "VTI", note: "Vanguard Total Stock" },
      { value: "", note: "Vanguard fund without a symbol" },
      { value: "VTI", note: "again" },
      { value: "AAPL", note: "Apple" },
    ];
    expect(values("vanguard", securities)).toEqual(["VTI"]);
  });

  it("cuts a long list short, keeping the entries that begin with the text", () => {
    const payees = Array.from({ length: 5000 }, (_, i) => ({ value: i % 2 ? `Shop ${i}` : `Coffee shop ${i}` }));
    const shown = values("shop", payees);
    expect(shown).toHaveLength(shownSuggestions);
    expect(shown.every((p) => p.startsWith("Shop"))).toBe(true);
  });
});
