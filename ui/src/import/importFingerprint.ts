// Import fingerprints: eight hex digits naming an entry as it appeared in its file, so that the same
// file imported again is recognised. The host's QIF staging computes the very same values: a key
// text of the entry as read (before rules), "#" and its occurrence number among equal keys, hashed
// with 32-bit FNV-1a over UTF-16 code units.

import type { ParsedInv, ParsedTxn } from "./parsedImport";

const offsetBasis = 2166136261;
const prime = 16777619;

/** The payee lower-cased with only 0-9 and a-z kept ("Joe's Café #12" gives "joescaf12"). */
export function payeeKey(text: string | null | undefined): string {
  return (text ?? "").toLowerCase().replace(/[^0-9a-z]/g, "");
}

const part = (value: string | number | null | undefined) => (value === undefined || value === null ? "" : String(value));

/** Account key, date, amount, payee key, memo, number, splits and bank id, each but the last followed by "|". */
export function txnImportKey(accountKey: string, txn: ParsedTxn): string {
  const splits = (txn.splits ?? [])
    .map((s) => `${part(s.category)}|${part(s.transfer)}|${part(s.amount)}|${part(s.memo)}`)
    .join(";");
  return `${accountKey}|${txn.date}|${part(txn.amount)}|${payeeKey(txn.payee)}|${part(txn.memo)}|${part(txn.num)}|${splits}|${part(txn.fitid)}`;
}

/** Account key, date, action, payee keys of the security and symbol, shares, amount and bank id, joined by "|". */
export function invImportKey(accountKey: string, inv: ParsedInv): string {
  return [accountKey, inv.date, inv.action, payeeKey(inv.security), payeeKey(inv.symbol), part(inv.qty), part(inv.amount), part(inv.fitid)].join(
    "|",
  );
}

/** The 32-bit state after folding the text's UTF-16 code units into `hash`. */
function fnv1a(hash: number, text: string): number {
  let h = hash;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), prime) >>> 0;
  return h;
}

const hex = (hash: number) => hash.toString(16).padStart(8, "0");

export function fnv1aHex(text: string): string {
  return hex(fnv1a(offsetBasis, text));
}

/**
 * What one run of numbering remembers: how often each key text came, and the fingerprints given.
 * Entries that go to one account share a scope, so that two statements of one account in a file
 * never give two entries the same fingerprint.
 */
export interface FingerprintScope {
  counts: Map<string, number>;
  given: Set<string>;
}

export const newFingerprintScope = (): FingerprintScope => ({ counts: new Map(), given: new Set() });

/**
 * The fingerprint of each entry in order; undefined for an entry whose value an earlier entry of
 * the scope already has although its text differs (the first one keeps it).
 */
export function importFingerprints<T>(
  accountKey: string,
  entries: readonly T[],
  key: (accountKey: string, entry: T) => string,
  scope: FingerprintScope = newFingerprintScope(),
): (string | undefined)[] {
  return entries.map((entry) => {
    const text = key(accountKey, entry);
    const n = scope.counts.get(text) ?? 0;
    scope.counts.set(text, n + 1);
    // The key's state goes on with "#" and n: the same value as hashing the joined text.
    const fp = hex(fnv1a(fnv1a(offsetBasis, text), `#${n}`));
    if (scope.given.has(fp)) return undefined;
    scope.given.add(fp);
    return fp;
  });
}
