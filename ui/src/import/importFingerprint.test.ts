import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { fnv1aHex, importFingerprints, invImportKey, newFingerprintScope, payeeKey, txnImportKey } from "./importFingerprint";
import type { ParsedInv, ParsedTxn } from "./parsedImport";

// The vectors the host's fingerprint test reads too.
const vectors = JSON.parse(readFileSync(new URL("../../../tests/fixtures/import_fingerprints.json", import.meta.url), "utf8")) as {
  payee_keys: { payee: string; key: string }[];
  transactions: (ParsedTxn & { account: string; key: string })[];
  fingerprints: { text: string; n: number; import_fp: string }[];
};

describe("the shared fingerprint vectors", () => {
  it("give the host's payee keys, key texts and fingerprints", () => {
    for (const { payee, key } of vectors.payee_keys) expect(payeeKey(payee), payee).toBe(key);
    for (const { account, key, ...txn } of vectors.transactions) expect(txnImportKey(account.toLowerCase(), txn)).toBe(key);
    for (const f of vectors.fingerprints) expect(fnv1aHex(`${f.text}#${f.n}`), f.text).toBe(f.import_fp);
    expect(payeeKey(undefined)).toBe("");
  });
});

describe("importFingerprints", () => {
  const txn = (payee: string, amount = -1234): ParsedTxn => ({ date: "2024-01-05", amount, payee });

  it("numbers equal keys from 0, so one file imported twice gives the same values", () => {
    const entries = [txn("Joe's Café #12"), txn("JOES CAF 12"), txn("Other")];
    const first = importFingerprints("checking", entries, txnImportKey);
    expect(first.slice(0, 2)).toEqual(["a4ad56bf", "a3ad552c"]);
    expect(importFingerprints("checking", entries, txnImportKey)).toEqual(first);
    expect(importFingerprints("savings", entries, txnImportKey)[0]).toBe("8f5ffaa8");
  });

  it("carries the numbering across the lists of one scope", () => {
    const scope = newFingerprintScope();
    expect(importFingerprints("checking", [txn("Joe")], txnImportKey, scope)).toEqual(importFingerprints("checking", [txn("Joe")], txnImportKey));
    expect(importFingerprints("checking", [txn("Joe")], txnImportKey, scope)).toEqual(
      importFingerprints("checking", [txn("Joe"), txn("Joe")], txnImportKey).slice(1),
    );
  });

  it("leaves a later entry whose value collides without one", () => {
    const values = ["x", "y", "z"];
    const colliding = (_: string, entry: string) => entry;
    const scope = newFingerprintScope();
    scope.given.add(fnv1aHex("y#0"));
    expect(importFingerprints("a", values, colliding, scope)).toEqual([fnv1aHex("x#0"), undefined, fnv1aHex("z#0")]);
  });

  it("keys investment entries by action, security, shares, amount and bank id", () => {
    const inv: ParsedInv = { date: "2024-02-01", action: "buy", security: "Acme Corp.", symbol: "ACME", qty: 10, amount: 150000, fitid: "T1" };
    expect(invImportKey("brokerage", inv)).toBe("brokerage|2024-02-01|buy|acmecorp|acme|10|150000|T1");
    expect(invImportKey("b", { date: "2024-02-01", action: "div", security: "", amount: 5 })).toBe("b|2024-02-01|div||||5|");
    expect(fnv1aHex("pad|14#0")).toBe("0009ecb4");
  });
});
