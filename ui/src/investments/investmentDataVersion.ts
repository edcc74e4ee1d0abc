// A token that changes whenever anything a valuation reads changes: investment entries, their lot
// picks, prices, and the accounts' type, currency and cost-basis method. Temporary triggers of the
// connection renew it on every such row write, whoever writes (a change, undo, redo, an import),
// so derived figures can be kept until it moves. A rolled-back write puts the old token back with
// the old data; a new write draws a fresh random token, never one seen before.

import type { Db } from "../core/db";

const renew = "BEGIN UPDATE inv_data_version SET token = random(); END;";

const watched: readonly [table: string, event: string][] = [
  ["inv_txns", "INSERT"],
  ["inv_txns", "UPDATE"],
  ["inv_txns", "DELETE"],
  ["lot_picks", "INSERT"],
  ["lot_picks", "UPDATE"],
  ["lot_picks", "DELETE"],
  ["prices", "INSERT"],
  ["prices", "UPDATE"],
  ["prices", "DELETE"],
  ["accounts", "UPDATE OF type, currency, cost_basis"],
  ["accounts", "DELETE"],
];

const installSql = [
  "CREATE TEMP TABLE IF NOT EXISTS inv_data_version (token INTEGER NOT NULL);",
  "INSERT INTO inv_data_version SELECT random() WHERE NOT EXISTS (SELECT 1 FROM inv_data_version);",
  ...watched.map(
    ([table, event], i) => `CREATE TEMP TRIGGER IF NOT EXISTS inv_data_version_${i} AFTER ${event} ON main.${table} ${renew}`,
  ),
].join("\n");

/**
 * The current token. The objects are made when missing on every call: made inside another change
 * that rolls back, they go with it.
 */
export async function investmentDataVersion(db: Db): Promise<number> {
  await db.exec(installSql);
  return (await db.get<{ token: number }>("SELECT token FROM inv_data_version"))!.token;
}
