// Transaction tags: typed in the memo field as "#name" after the memo text, stored in txn_tags and
// never inside the memo column.

import type { Db } from "./db";
import { meantOf } from "./nameIndex";
import { nameKey, sameNameSql, storedName } from "./nameKey";

// "#" at the start or after white space, followed by a letter of any alphabet.
const tagStarts = /(?:^|(?<=\s))#(?=\p{L})/gu;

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

/**
 * Splits a memo field into the memo text and the tag names that follow it. A "#" at a position
 * `plain` holds is memo text, never the start of a tag.
 */
export function splitMemoTags(text: string, plain: (at: number) => boolean = () => false): { memo: string; tags: string[] } {
  const starts = [...text.matchAll(tagStarts)].map((found) => found.index).filter((at) => !plain(at));
  if (starts.length === 0) return { memo: text.trim(), tags: [] };
  const tags = starts.map((at, i) => text.slice(at + 1, starts[i + 1]).trim()).filter((name) => name !== "");
  return { memo: text.slice(0, starts[0]).trim(), tags: distinct(tags) };
}

/**
 * The memo and tags of a memo field edited from `shown`, the field `joinMemoTags` made of the stored
 * `memo` and its tags. A stored memo may hold "#" words as plain text (a bank's "Order #ABC"): those
 * stay memo text wherever the edit leaves them; only the "#" words typed since, or shown as tags,
 * are tags. The edit is taken as one change between the text's unchanged start and end.
 */
export function splitEditedMemoTags(text: string, shown: string, memo: string): { memo: string; tags: string[] } {
  const most = Math.min(text.length, shown.length);
  let start = 0;
  while (start < most && text[start] === shown[start]) start++;
  let end = 0;
  while (end < most - start && text[text.length - 1 - end] === shown[shown.length - 1 - end]) end++;
  const inStoredMemo = (at: number) => {
    const was = at < start ? at : at >= text.length - end ? at - text.length + shown.length : -1;
    return was >= 0 && was < memo.length;
  };
  return splitMemoTags(text, inStoredMemo);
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
      const named = await t.query<{ id: number; name: string }>(`SELECT id, name FROM tags WHERE ${sameNameSql("name")} ORDER BY id`, [nameKey(name)]);
      const found = meantOf(named, name, (g) => g.name);
      const tagId = found ? found.id : await t.insert("INSERT INTO tags (name) VALUES (?)", [name]);
      await t.run("INSERT OR IGNORE INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [txnId, tagId]);
    }
  });
}
