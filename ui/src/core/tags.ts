// Transaction tags: typed in the memo field as "#name" after the memo text, stored in txn_tags and
// never inside the memo column.

import type { Db } from "./db";
import { keptFrom } from "./keptText";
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
 * Splits a memo field into the memo text and its tag names. A character at a position `stored`
 * holds is memo text (a stored memo's own words): it never starts a tag nor belongs to one, so a
 * tag typed in front of stored words ends where they begin, and the memo is what lies outside the
 * tags, joined with single blanks where a tag was cut out.
 */
export function splitMemoTags(text: string, stored: (at: number) => boolean = () => false): { memo: string; tags: string[] } {
  const starts = [...text.matchAll(tagStarts)].map((found) => found.index).filter((at) => !stored(at) && !stored(at + 1));
  const tags: string[] = [];
  const memo: string[] = [];
  let from = 0;
  for (const [i, at] of starts.entries()) {
    let end = at + 1;
    while (end < (starts[i + 1] ?? text.length) && !stored(end)) end++;
    memo.push(text.slice(from, at));
    tags.push(text.slice(at + 1, end).trim());
    from = end;
  }
  memo.push(text.slice(from));
  return {
    memo: memo
      .map((piece) => piece.trim())
      .filter((piece) => piece !== "")
      .join(" "),
    tags: distinct(tags.filter((name) => name !== "")),
  };
}

/**
 * The memo and tags of a memo field edited from `shown`, the field `joinMemoTags` made of the stored
 * `memo` and its tags. A stored memo may hold "#" words as plain text (a bank's "Order #ABC"): the
 * stored memo's words stay memo text wherever the edit leaves them and whatever is typed among
 * them; only the "#" words typed since, or shown as tags, are tags.
 */
export function splitEditedMemoTags(text: string, shown: string, memo: string): { memo: string; tags: string[] } {
  const kept = keptFrom(text, shown);
  return splitMemoTags(text, (at) => kept[at] >= 0 && kept[at] < memo.length);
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
