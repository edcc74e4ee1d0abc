// The account download of SimpleFIN Bridge. The Access URL's user and password travel only in a
// Basic Authorization header: the request address is the Access URL without them (the host refuses
// addresses with user information), and no message names either. A version probe, which never
// fails the download, decides whether protocol version 2 is asked for.

import { base64OfText } from "./base64Text";
import { BankSyncError } from "./bankSyncError";
import { jsonObjectOf } from "./jsonObject";
import type { SecretStore } from "./secretStore";
import type { ServiceHttp } from "./serviceHttp";

/** One transaction as the service sends it; every field is the service's and may be anything. */
export interface SimplefinTransaction {
  id?: unknown;
  posted?: unknown;
  amount?: unknown;
  description?: unknown;
  payee?: unknown;
  memo?: unknown;
  pending?: unknown;
}

export interface SimplefinAccount {
  id?: unknown;
  name?: unknown;
  conn_id?: unknown;
  conn_name?: unknown;
  org?: { domain?: unknown; name?: unknown } | null;
  currency?: unknown;
  balance?: unknown;
  "balance-date"?: unknown;
  transactions?: unknown;
}

/** The download's answer, as far as it is read. */
export interface SimplefinAccountSet {
  errlist?: unknown;
  errors?: unknown;
  connections?: unknown;
  accounts?: unknown;
}

const accept = { Accept: "application/json" };
const unreadableAccessUrl = "The stored SimpleFIN Access URL can’t be read. Disconnect and connect again with a new token.";

/** The Access URL without its credentials (one trailing "/" removed), and the credentials decoded. */
function accessParts(accessUrl: string): { base: string; user: string; password: string } {
  try {
    const url = new URL(accessUrl);
    const user = decodeURIComponent(url.username);
    const password = decodeURIComponent(url.password);
    url.username = "";
    url.password = "";
    return { base: url.href.replace(/\/$/, ""), user, password };
  } catch {
    throw new BankSyncError(unreadableAccessUrl);
  }
}

/** The account download's address and headers; the credentials only in the headers. */
export function simplefinAccountsRequest(accessUrl: string, version: string | null, startDate: number): { url: string; headers: Record<string, string> } {
  const { base, user, password } = accessParts(accessUrl);
  const query = new URLSearchParams();
  if (version) query.set("version", version);
  query.set("start-date", String(startDate));
  return {
    url: `${base}/accounts?${query}`,
    headers: { Authorization: `Basic ${base64OfText(`${user}:${password}`)}`, ...accept },
  };
}

/** "2" when the service lists a version 2 of the protocol, else null; a failed probe is null too. */
async function protocolVersion(http: ServiceHttp, base: string): Promise<string | null> {
  try {
    const { status, body } = await http.request("GET", `${base}/info`, accept);
    const info = status === 200 ? jsonObjectOf(body) : null;
    const versions = Array.isArray(info?.versions) ? info.versions : [];
    return versions.some((v) => String(v).startsWith("2")) ? "2" : null;
  } catch {
    return null;
  }
}

/** The accounts and transactions since startDate (unix seconds). */
export async function fetchSimplefinAccounts(http: ServiceHttp, store: SecretStore, startDate: number): Promise<SimplefinAccountSet> {
  const accessUrl = await store.get();
  if (!accessUrl) throw new BankSyncError("Not connected to SimpleFIN yet.");
  const version = await protocolVersion(http, accessParts(accessUrl).base);
  const { url, headers } = simplefinAccountsRequest(accessUrl, version, startDate);
  const { status, body } = await http.request("GET", url, headers);
  if (status === 403) {
    throw new BankSyncError(
      "SimpleFIN refused access (403): the connection was revoked or its credentials changed. Disconnect and connect again with a new token.",
    );
  }
  if (status === 402) throw new BankSyncError("SimpleFIN says payment is required (402): check your SimpleFIN Bridge subscription.");
  if (status !== 200) throw new BankSyncError(`SimpleFIN request failed (HTTP ${status}).`);
  const answer = jsonObjectOf(body);
  if (!answer) throw new BankSyncError("SimpleFIN returned an unreadable response.");
  return answer;
}
