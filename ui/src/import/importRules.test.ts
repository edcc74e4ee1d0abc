import { describe, expect, it } from "vitest";
import { deleteCategory, ensureCategoryPath } from "../core/categories";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { applyRule, deleteRule, type LoadedRule, listRules, loadRules, ruleMatches, saveRule } from "./importRules";
import type { ParsedTxn } from "./parsedImport";

const rule = (fields: Partial<LoadedRule>): LoadedRule => ({
  id: 1,
  match: "contains",
  pattern: "x",
  rename: null,
  category_id: null,
  tags: null,
  sort: 0,
  ...fields,
});

describe("ruleMatches", () => {
  it.each([
    ["starts", "amzn", "AMZN Mktp US*2K3", true],
    ["starts", "amzn", "  Amzn  mktp", true],
    ["starts", "amzn", "Pay AMZN", false],
    ["equals", "Coffee  Shop", "coffee shop", true],
    ["equals", "coffee", "coffee shop", false],
    ["contains", "mktp", "AMZN Mktp US", true],
    ["contains", "mk tp", "AMZN Mktp US", false],
  ] as const)("%s %j against %j is %s", (match, pattern, payee, matches) => {
    expect(ruleMatches({ match, pattern }, payee)).toBe(matches);
  });
});

describe("applyRule", () => {
  const entry: ParsedTxn = { date: "2024-01-05", amount: -500, payee: "AMZN Mktp", tags: ["food"] };

  it("renames, categorises and adds the tags the entry lacks, first rule in order only", () => {
    const rules = [rule({ pattern: "amzn", rename: "Amazon", category: "Shopping", tags: "groceries, food," }), rule({ pattern: "mktp", rename: "No" })];
    expect(applyRule(rules, entry)).toEqual({ ...entry, payee: "Amazon", category: "Shopping", tags: ["food", "groceries"] });
    expect(entry.payee).toBe("AMZN Mktp");
  });

  it.each([
    ["a category", { category: "Food" }],
    ["a transfer", { transfer: "Savings" }],
    ["splits", { splits: [] }],
  ])("keeps the category off an entry that has %s, but renames and tags it", (_, fields) => {
    const changed = applyRule([rule({ pattern: "amzn", rename: "Amazon", category: "Shopping", tags: "web" })], { ...entry, ...fields });
    expect(changed).toEqual({ ...entry, ...fields, payee: "Amazon", tags: ["food", "web"] });
  });

  it("leaves entries without a payee, or that no rule matches", () => {
    expect(applyRule([rule({ pattern: "a" })], { date: "2024-01-05", amount: 1 })).toBeUndefined();
    expect(applyRule([rule({ pattern: "zzz" })], entry)).toBeUndefined();
  });
});

describe.each(driverFactories)("rules stored on the $name road", ({ open }) => {
  it("are saved trimmed, listed by sort then id, loaded with their category path, and deleted", async () => {
    const db = await openDb(await open());
    const category = await ensureCategoryPath(db, "Food:Groceries");
    const second = await saveRule(db, { match: "starts", pattern: " amzn ", rename: "  ", tags: " web ", sort: 1 });
    const first = await saveRule(db, { match: "contains", pattern: "shop", rename: " Shop ", category_id: category, sort: 1 });
    expect(first).toBeGreaterThan(second);
    await saveRule(db, { id: first, match: "contains", pattern: "shop", rename: " Shop ", category_id: category });
    expect(await listRules(db)).toEqual([
      { id: first, match: "contains", pattern: "shop", rename: "Shop", category_id: category, tags: null, sort: 0 },
      { id: second, match: "starts", pattern: "amzn", rename: null, category_id: null, tags: "web", sort: 1 },
    ]);
    expect((await loadRules(db)).map((r) => r.category)).toEqual(["Food:Groceries", undefined]);
    await deleteCategory(db, category);
    expect((await loadRules(db)).map((r) => [r.category_id, r.category])).toEqual([[null, undefined], [null, undefined]]);
    await deleteRule(db, second);
    expect((await listRules(db)).map((r) => r.id)).toEqual([first]);
  });

  it("refuses a pattern of spaces and writes nothing", async () => {
    const db = await openDb(await open());
    await expect(saveRule(db, { match: "contains", pattern: "   " })).rejects.toThrow("A rule needs some text to match");
    expect(await listRules(db)).toEqual([]);
  });
});
