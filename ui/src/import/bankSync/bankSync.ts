// The bank sync's download and its last-sync time. A download asks for everything since ten days
// before the last sync (banks post late; the preview skips what is already in the books), or the
// last 90 days before the first one. The last sync moves only when a download is committed, and
// then to the time the download was asked for, not the time of the commit: a preview left open
// for days must not lose what the bank posted in between.

import { listExternalIds } from "../../core/accountExternalIds";
import { listAccounts } from "../../core/accounts";
import type { Db } from "../../core/db";
import { getMeta, setMeta } from "../../core/meta";
import { keepBankConnections } from "../bankConnections";
import type { ParsedImport } from "../parsedImport";
import type { SecretStore } from "../../platform/secretStore";
import type { ServiceHttp } from "../../platform/serviceHttp";
import { fetchSimplefinAccounts } from "../../platform/simplefinAccounts";
import { simplefinToParsedImport } from "./simplefinImport";

const lastSyncKey = "simplefin:last_sync";
const lateOverlap = 10 * 86400;
const firstReach = 90 * 86400;

const unixNow = () => Math.floor(Date.now() / 1000);

/** The last committed download's time in unix seconds, or null before the first one. */
export async function lastBankSync(db: Db): Promise<number | null> {
  const value = await getMeta(db, lastSyncKey);
  return value && /^\d+$/.test(value) ? Number(value) : null;
}

export async function setLastBankSync(db: Db, seconds: number): Promise<void> {
  await setMeta(db, lastSyncKey, String(seconds));
}

/** Inside the commit of a bank download: the download's own time becomes the last sync, and its connections are kept. Other imports leave them alone. */
export async function recordBankSync(db: Db, parsed: ParsedImport): Promise<void> {
  if (parsed.format !== "bank-sync") return;
  if (parsed.downloadedAt === undefined) throw new Error("A bank download without its download time cannot be committed.");
  await setLastBankSync(db, parsed.downloadedAt);
  await keepBankConnections(db, parsed);
}

/** The accounts and transactions since the last sync, stamped with the time they were asked for. */
export async function fetchBankSync(db: Db, http: ServiceHttp, store: SecretStore, now = unixNow()): Promise<ParsedImport> {
  const last = await lastBankSync(db);
  const set = await fetchSimplefinAccounts(http, store, last !== null ? last - lateOverlap : now - firstReach);
  const names = new Map((await listAccounts(db)).map((a) => [a.id, a.name]));
  const held = new Map((await listExternalIds(db)).map((row) => [row.external_id, names.get(row.account_id) ?? ""]));
  const parsed = simplefinToParsedImport(set, held);
  return { ...parsed, downloadedAt: now };
}
