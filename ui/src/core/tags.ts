// Transaction tags: typed in the memo field as "#name" after the memo text, stored in txn_tags and
// never inside the memo column.

import type { Db } from "./db";
import { nameKey, sameNameSql, storedName } from "./nameKey";

// "#" at the start or after white space, followed by a letter of any alphabet.
const tagStart = /(?:^|(?<=\s))#(?=\p{L})/u;
const tagBreak = /\s+#(?=\p{L})/u;

function distinct(names: readonly string[]): string[] {
  return [...new Set(names)];
}

/** The names of a ", "-joined tag list. */
export function splitTagList(text: string | null | undefined): string[] {
  return (text ?? "")
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/** Splits a memo field into the memo text and the tag names that follow it. */
export function splitMemoTags(text: string): { memo: string; tags: string[] } {
  const start = text.search(tagStart);
  if (start < 0) return { memo: text.trim(), tags: [] };
  const tags = text
    .slice(start + 1)
    .split(tagBreak)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  return { memo: text.slice(0, start).trim(), tags: distinct(tags) };
}

/** The memo field text of a memo and a ", "-joined tag list. */
export function joinMemoTags(memo: string | null | undefined, tagList: string | null | undefined): string {
  return [memo ?? "", ...splitTagList(tagList).map((name) => `#${name}`)].filter((part) => part !== "").join(" ");
}

/** Replaces the transaction's tags, creating tags that do not exist yet. */
export function setTxnTags(db: Db, txnId: number, names: readonly string[]): Promise<void> {
  return db.tx(async (t) => {
    await t.run("DELETE FROM txn_tags WHERE txn_id = ?", [txnId]);
    for (const name of distinct(names.map(storedName).filter((n) => n !== ""))) {
      const found = await t.get<{ id: number }>(`SELECT id FROM tags WHERE ${sameNameSql("name")} ORDER BY id LIMIT 1`, [nameKey(name)]);
      const tagId = found ? found.id : await t.insert("INSERT INTO tags (name) VALUES (?)", [name]);
      await t.run("INSERT OR IGNORE INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [txnId, tagId]);
    }
  });
}
