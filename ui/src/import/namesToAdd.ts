// What a file adds besides its entries: the categories and securities of its lists that the books
// do not hold yet, and its prices. A file of lists alone (a QIF category list) is told by these.

import { missingCategoryCount } from "../core/categories";
import type { Db } from "../core/db";
import { countText } from "../kit/countText";
import { missingSecurityCount } from "../investments/securities";
import type { ParsedImport } from "./parsedImport";

export interface NameCounts {
  categories: number;
  securities: number;
  prices: number;
}

/** What the commit's lists would make in the books as they are: categories, securities (also those its prices name), prices. */
export async function namesToAdd(db: Db, parsed: ParsedImport): Promise<NameCounts> {
  return {
    categories: await missingCategoryCount(db, parsed.categories.map((c) => c.path)),
    securities: await missingSecurityCount(db, [...parsed.securities, ...parsed.prices.map((p) => ({ name: p.security }))]),
    prices: parsed.prices.length,
  };
}

/** "2 categories, 1 security and 30 prices", leaving out what is none; empty when all are none. */
export function namesText({ categories, securities, prices }: NameCounts): string {
  const parts = [
    [categories, "category", "categories"],
    [securities, "security", "securities"],
    [prices, "price", "prices"],
  ] as const;
  const told = parts.filter(([n]) => n > 0).map(([n, one, many]) => countText(n, one, many));
  return told.length > 1 ? `${told.slice(0, -1).join(", ")} and ${told.at(-1)}` : (told[0] ?? "");
}
