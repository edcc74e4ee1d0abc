// Import rules: when an imported payee matches a rule's text, the rule renames the payee, gives the
// entry a category when the file gave it none, and adds tags. Rules are tried in their order and
// the first match wins. The host's QIF staging applies the same rules the same way.

import { listCategories } from "../core/categories";
import type { Db } from "../core/db";
import { nameKey } from "../core/nameKey";
import { splitTagList } from "../core/tags";
import type { ParsedTxn } from "./parsedImport";

export type RuleMatch = "contains" | "starts" | "equals";

export interface RuleRow {
  id: number;
  match: RuleMatch;
  pattern: string;
  rename: string | null;
  category_id: number | null;
  tags: string | null;
  sort: number;
}

export interface RuleInput {
  id?: number;
  match: RuleMatch;
  pattern: string;
  rename?: string | null;
  category_id?: number | null;
  tags?: string | null;
  sort?: number;
}

/** A rule with its category's path, as the preview applies it. */
export interface LoadedRule extends RuleRow {
  category?: string;
}

export function listRules(db: Db): Promise<RuleRow[]> {
  return db.query<RuleRow>("SELECT * FROM rules ORDER BY sort, id");
}

const trimmedOrNull = (text: string | null | undefined) => text?.trim() || null;

/** Inserts the rule, or updates it when it has an id; answers its id. */
export async function saveRule(db: Db, rule: RuleInput): Promise<number> {
  const pattern = rule.pattern.trim();
  if (pattern === "") throw new Error("A rule needs some text to match");
  const values = [rule.match, pattern, trimmedOrNull(rule.rename), rule.category_id ?? null, trimmedOrNull(rule.tags), rule.sort ?? 0];
  if (rule.id !== undefined) {
    await db.run("UPDATE rules SET match=?, pattern=?, rename=?, category_id=?, tags=?, sort=? WHERE id=?", [...values, rule.id]);
    return rule.id;
  }
  return db.insert("INSERT INTO rules (match, pattern, rename, category_id, tags, sort) VALUES (?,?,?,?,?,?)", values);
}

export async function deleteRule(db: Db, id: number): Promise<void> {
  await db.run("DELETE FROM rules WHERE id = ?", [id]);
}

export async function loadRules(db: Db): Promise<LoadedRule[]> {
  const rules = await listRules(db);
  if (rules.length === 0) return [];
  const paths = new Map((await listCategories(db)).map((c) => [c.id, c.path]));
  return rules.map((rule) => {
    const category = rule.category_id === null ? undefined : paths.get(rule.category_id);
    return category === undefined ? rule : { ...rule, category };
  });
}

/** The name's key (core/nameKey), white-space runs made one blank, trimmed. */
export function ruleText(text: string): string {
  return nameKey(text).replace(/\s+/g, " ").trim();
}

/** Whether the payee matches the pattern, both already made rule text. */
function textMatches(match: RuleRow["match"], pattern: string, payee: string): boolean {
  if (match === "equals") return payee === pattern;
  if (match === "starts") return payee.startsWith(pattern);
  return payee.includes(pattern);
}

export function ruleMatches(rule: Pick<RuleRow, "match" | "pattern">, payee: string): boolean {
  return textMatches(rule.match, ruleText(rule.pattern), ruleText(payee));
}

/** The entry as the first matching rule leaves it, or undefined when it has no payee or no rule matches. */
export function applyRule(rules: readonly LoadedRule[], entry: ParsedTxn): ParsedTxn | undefined {
  const payee = entry.payee;
  if (!payee) return undefined;
  const text = ruleText(payee);
  const rule = rules.find((r) => textMatches(r.match, ruleText(r.pattern), text));
  if (!rule) return undefined;
  const changed: ParsedTxn = { ...entry };
  if (rule.rename) changed.payee = rule.rename;
  if (rule.category && !entry.category && !entry.transfer && !entry.splits) changed.category = rule.category;
  const added = splitTagList(rule.tags).filter((tag) => !(entry.tags ?? []).includes(tag));
  if (added.length > 0) changed.tags = [...new Set([...(entry.tags ?? []), ...added])];
  return changed;
}
