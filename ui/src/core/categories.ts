// The category tree: rows with their colon paths, finding or creating a path level by level,
// renaming and deleting a subtree (its transactions stay, uncategorised).

import type { Db } from "./db";
import { meantOf, NameIndex } from "./nameIndex";
import { nameKey, sameNameSql, storedName } from "./nameKey";
import type { SplitInput } from "./transactions";
import { writeUniqueName } from "./uniqueNames";

export interface CategoryRow {
  id: number;
  name: string;
  parent_id: number | null;
  is_income: number;
  path: string;
}

// A name that begins with one of these words names income, in any letter case ("Incomes" does not:
// the word must end there). Quicken for Mac's categories without a stored kind are read the same way.
const incomeName = /^(?:income|salary|wages|paycheck|interest income|dividend income|bonus)\b/i;

/** Whether a category name reads as income: Income, Salary, Wages, Paycheck, Interest Income, Dividend Income or Bonus. */
export function namesIncome(name: string): boolean {
  return incomeName.test(name);
}

/** Every category with its path, sorted by path in the user's collation. */
export async function listCategories(db: Db): Promise<CategoryRow[]> {
  const rows = await db.query<Omit<CategoryRow, "path">>("SELECT * FROM categories");
  const byId = new Map(rows.map((r) => [r.id, r]));
  const paths = new Map<number, string>();
  const pathOf = (row: Omit<CategoryRow, "path">): string => {
    let path = paths.get(row.id);
    if (path === undefined) {
      const parent = row.parent_id === null ? undefined : byId.get(row.parent_id);
      path = parent ? `${pathOf(parent)}:${row.name}` : row.name;
      paths.set(row.id, path);
    }
    return path;
  };
  return rows.map((r) => ({ ...r, path: pathOf(r) })).sort((a, b) => a.path.localeCompare(b.path));
}

/** The levels of a path text: split at ":", trimmed, empty levels dropped. */
function categoryLevels(path: string): string[] {
  return path
    .split(":")
    .map(storedName)
    .filter((level) => level !== "");
}

/**
 * The id of the path's leaf, creating missing levels. A level is found among its siblings as names
 * are found (./nameIndex). A new level takes the income flag of its nearest
 * existing ancestor; the caller's flag (or the first level's name) decides only under none.
 */
export function ensureCategoryPath(db: Db, path: string, income?: boolean): Promise<number> {
  const levels = categoryLevels(path);
  if (levels.length === 0) return Promise.reject(new Error("Empty category"));
  return db.tx(async (t) => {
    let parent = 0;
    let isIncome = income ?? namesIncome(levels[0]);
    for (const level of levels) {
      const named = await t.query<{ id: number; name: string; is_income: number }>(
        `SELECT id, name, is_income FROM categories WHERE COALESCE(parent_id, 0) = ? AND ${sameNameSql("name")} ORDER BY id`,
        [parent, nameKey(level)],
      );
      const found = meantOf(named, level, (c) => c.name);
      if (found) {
        parent = found.id;
        isIncome = found.is_income === 1;
      } else {
        parent = await t.insert("INSERT INTO categories (name, parent_id, is_income) VALUES (?,?,?)", [
          level,
          parent || null,
          isIncome ? 1 : 0,
        ]);
      }
    }
    return parent;
  });
}

/** How many categories `ensureCategoryPath` would create for these paths, one after another; creates none. */
export async function missingCategoryCount(db: Db, paths: readonly string[]): Promise<number> {
  const rows = await db.query<{ id: number; parent_id: number | null; name: string }>("SELECT id, parent_id, name FROM categories ORDER BY id");
  const children = new Map<number, NameIndex<{ id: number; name: string }>>();
  const childrenOf = (parent: number) => children.get(parent) ?? children.set(parent, new NameIndex((c) => c.name)).get(parent)!;
  for (const r of rows) childrenOf(r.parent_id ?? 0).add(r);
  let missing = 0;
  for (const path of paths) {
    let parent = 0;
    for (const level of categoryLevels(path)) {
      let found = childrenOf(parent).find(level);
      if (!found) {
        // A level made on the way gets an id no stored row has.
        found = { id: -++missing, name: level };
        childrenOf(parent).add(found);
      }
      parent = found.id;
    }
  }
  return missing;
}

/** Renames one category; refuses a name that no path could reach (empty, or holding ":"). */
export async function renameCategory(db: Db, id: number, name: string): Promise<void> {
  const trimmed = storedName(name);
  if (trimmed === "") throw new Error("A category name cannot be empty");
  if (trimmed.includes(":")) throw new Error('A category name cannot contain ":" (it separates the levels of a path)');
  await writeUniqueName("categories", trimmed, () => db.run("UPDATE categories SET name = ? WHERE id = ?", [trimmed, id]));
}

/** The number of split rows filed under each category (inline transactions included, subcategories not). */
export async function categorySplitCounts(db: Db): Promise<Map<number, number>> {
  const rows = await db.query<{ category_id: number; n: number }>(
    "SELECT category_id, COUNT(*) AS n FROM all_splits WHERE category_id IS NOT NULL GROUP BY category_id",
  );
  return new Map(rows.map((r) => [r.category_id, r.n]));
}

/** Clears the deleted categories inside split schedules, whose splits are JSON the schema cannot see. */
async function clearScheduleSplits(db: Db, gone: ReadonlySet<number>): Promise<void> {
  const isGone = (s: SplitInput) => s.categoryId != null && gone.has(s.categoryId);
  for (const rec of await db.query<{ id: number; splits: string }>("SELECT id, splits FROM recurring WHERE splits IS NOT NULL")) {
    const splits = JSON.parse(rec.splits) as SplitInput[];
    if (!splits.some(isGone)) continue;
    const cleared = splits.map((s) => (isGone(s) ? { ...s, categoryId: null } : s));
    await db.run("UPDATE recurring SET splits = ? WHERE id = ?", [JSON.stringify(cleared), rec.id]);
  }
}

/** Deletes the category and its subtree; everything filed under them becomes uncategorised. */
export function deleteCategory(db: Db, id: number): Promise<void> {
  return db.tx(async (t) => {
    const ids = (
      await t.query<{ id: number }>(
        "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL SELECT c.id FROM categories c JOIN t ON c.parent_id = t.id) SELECT id FROM t",
        [id],
      )
    ).map((r) => r.id);
    const marks = ids.map(() => "?").join(",");
    for (const table of ["splits", "transactions", "recurring", "inv_txns"]) {
      await t.run(`UPDATE ${table} SET category_id = NULL WHERE category_id IN (${marks})`, ids);
    }
    await clearScheduleSplits(t, new Set(ids));
    await t.run("DELETE FROM categories WHERE id = ?", [id]);
  });
}
