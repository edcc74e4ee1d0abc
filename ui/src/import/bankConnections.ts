// The connections the books' bank downloads came through, kept with the file: for each connection
// key, the bank's name and whether the key is the bank's organisation (the older protocol's form,
// which a failed version probe brings). A bank account's identifier names its connection by key
// alone; what the key stood for tells, on a later download under another key, whether that is the
// same connection seen in the other form or another connection altogether.

import type { Db } from "../core/db";
import { getMeta, setMeta } from "../core/meta";
import { isJsonObject } from "../platform/jsonObject";
import type { BankConnection, ParsedImport } from "./parsedImport";

const connectionsKey = "simplefin:connections";

/** The connections of the books' downloads by key; none for books whose downloads came before they were kept. */
export async function heldBankConnections(db: Db): Promise<Map<string, BankConnection>> {
  const held = new Map<string, BankConnection>();
  let stored: unknown;
  try {
    stored = JSON.parse((await getMeta(db, connectionsKey)) ?? "{}");
  } catch {
    return held;
  }
  if (!isJsonObject(stored)) return held;
  for (const [key, value] of Object.entries(stored)) {
    if (isJsonObject(value) && typeof value.bank === "string" && typeof value.byOrganisation === "boolean") {
      held.set(key, { key, bank: value.bank, byOrganisation: value.byOrganisation });
    }
  }
  return held;
}

/** Inside the commit of a bank download: its connections are kept, each as it came this time. */
export async function keepBankConnections(db: Db, parsed: ParsedImport): Promise<void> {
  const held = await heldBankConnections(db);
  let changed = false;
  for (const { connection } of parsed.accounts) {
    const before = connection && held.get(connection.key);
    if (!connection || (before && before.bank === connection.bank && before.byOrganisation === connection.byOrganisation)) continue;
    held.set(connection.key, connection);
    changed = true;
  }
  if (!changed) return;
  const stored = Object.fromEntries([...held.values()].map(({ key, bank, byOrganisation }) => [key, { bank, byOrganisation }]));
  await setMeta(db, connectionsKey, JSON.stringify(stored));
}
