import { describe, expect, it } from "vitest";
import type { BulkWriter } from "./bulkWriter";
import type { Db } from "./db";
import type { SqlParam } from "./dbDriver";
import { pushTransaction } from "./pushTransaction";

/** A writer that hands out ids from 100 (transactions) and 200 (splits) and records what is queued. */
function recordingWriter() {
  const next: Record<string, number> = { transactions: 100, splits: 200 };
  const queued: [string, readonly SqlParam[]][] = [];
  const writer: BulkWriter = {
    db: null as unknown as Db,
    id: async (table) => next[table]++,
    push: (sql, params) => void queued.push([sql, params]),
    size: () => queued.length,
    flush: async () => undefined,
  };
  return { writer, queued };
}

describe("the bulk form of a transaction", () => {
  // The import's row writer recognises these statements by their leading words and parameter
  // counts, so their texts and parameter orders must not drift.
  it("queues the fixed statements with explicit ids, linking each transfer in the first write", async () => {
    const { writer, queued } = recordingWriter();
    const id = await pushTransaction(
      writer,
      {
        accountId: 1,
        date: "2024-05-01",
        num: "101",
        memo: "May",
        status: "c",
        fitid: "F1",
        importFp: "0badf00d",
        importBatch: "batch-1",
        splits: [
          { categoryId: 7, amount: -1000, memo: "food" },
          { transferAccountId: 2, categoryId: 7, amount: -5000, memo: "to EUR", transferAmount: 4000, transferStatus: "c" },
          { transferAccountId: 1, amount: 300 },
        ],
      },
      9,
      [4, 5],
    );
    expect(id).toBe(100);
    expect(queued).toEqual([
      [
        "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
        [100, 1, "2024-05-01", "101", 9, "May", -5700, "c", "F1", null, "0badf00d", "batch-1"],
      ],
      ["INSERT INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [100, 4]],
      ["INSERT INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [100, 5]],
      [
        "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)",
        [200, 100, 7, null, null, "food", -1000],
      ],
      [
        "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)",
        [201, 100, null, 2, 202, "to EUR", -5000],
      ],
      [
        "INSERT INTO transactions (id, account_id, date, payee_id, memo, amount, status, import_batch) VALUES (?,?,?,?,?,?,?,?)",
        [101, 2, "2024-05-01", 9, "May", 4000, "c", "batch-1"],
      ],
      [
        "INSERT INTO splits (id, txn_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?)",
        [202, 101, 1, 201, "to EUR", 4000],
      ],
      [
        "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)",
        [203, 100, null, 1, null, null, 300],
      ],
    ]);
  });

  it("fills absent fields with null or the empty status, and negates a transfer without its arriving amount", async () => {
    const { writer, queued } = recordingWriter();
    await pushTransaction(writer, { accountId: 1, date: "2024-05-01", splits: [{ transferAccountId: 3, amount: -250 }] }, null);
    expect(queued.map(([, params]) => params)).toEqual([
      [100, 1, "2024-05-01", null, null, null, -250, "", null, null, null, null],
      [200, 100, null, 3, 201, null, -250],
      [101, 3, "2024-05-01", null, null, 250, "", null],
      [201, 101, 1, 200, null, 250],
    ]);
  });
});
