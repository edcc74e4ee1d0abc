import { describe, expect, it } from "vitest";
import type { Db } from "../core/db";
import { hostPipeSession } from "../core/hostPipeDriver";
import { setMeta } from "../core/meta";
import { openDb } from "../core/openDb";
import { driverFactories, fileContent } from "./testSupport";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { commandSecret, fileSecretStore, KeychainRefusal, keychainSecretStore, quoteSecretKeys, type NativeSecret } from "./secretStore";

const secret = "https://user:pa55word@bridge.example/simplefin";
const secretRows = (db: Db) => db.query("SELECT key, value FROM meta WHERE key LIKE 'secret:%' ORDER BY key");
const holdsSecret = async (db: Db, value = secret) => JSON.stringify(await fileContent(db)).includes(value);

type Fault = "none" | "set fails after writing" | "keeps another value" | "unreachable";

/** A keychain in memory, one entry per key, that can be made to fail as a real one does. */
function fakeKeychain() {
  const entries = new Map<string, string>();
  let fault: Fault = "none";
  const unreachable = () => Promise.reject("Couldn't access platform secure storage: no session bus");
  const entry = (key: string): NativeSecret => ({
    get: async () => (fault === "unreachable" ? unreachable() : (entries.get(key) ?? null)),
    set: async (value) => {
      if (fault === "unreachable") return unreachable();
      entries.set(key, fault === "keeps another value" ? value.slice(1) : value);
      if (fault === "set fails after writing") throw "Platform secure storage failure: the write was cut short";
    },
    clear: async () => {
      if (fault === "unreachable") return unreachable();
      entries.delete(key);
    },
  });
  return { entries, entry, break: (how: Fault) => void (fault = how) };
}

async function keychainBooks(open: () => Promise<import("../core/dbDriver").DbDriver>) {
  const db = await openDb(await open());
  const keychain = fakeKeychain();
  const store = keychainSecretStore(db, keychain.entry("simplefin:/books/home.sorvik"));
  return { db, keychain, store };
}

describe.each(driverFactories)("the secret store on the $name road", ({ open }) => {
  it("keeps a secret in the keychain and no copy in the data file", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    await setMeta(db, "secret:simplefin_access_url", "an older copy in the file");
    expect(await store.set(secret)).toBe("keychain");
    expect(keychain.entries).toEqual(new Map([["simplefin:/books/home.sorvik", secret]]));
    expect(await secretRows(db)).toEqual([{ key: "secret:simplefin_store", value: "keychain" }]);
    expect([await store.where(), await store.get()]).toEqual(["keychain", secret]);
    expect(await holdsSecret(db)).toBe(false);
  });

  it.each([
    ["set fails after writing", "Platform secure storage failure: the write was cut short"],
    ["keeps another value", "keychain did not keep the value"],
    ["unreachable", "Couldn't access platform secure storage: no session bus"],
  ] as const)("stores nothing anywhere when the keychain %s, until the user chooses the file", async (fault, reason) => {
    const { db, keychain, store } = await keychainBooks(open);
    keychain.break(fault);
    const refusal = await store.set(secret).catch((failure: unknown) => failure);
    expect(refusal).toBeInstanceOf(KeychainRefusal);
    expect((refusal as KeychainRefusal).reason).toBe(reason);
    expect((refusal as Error).message).not.toContain(secret);
    expect(keychain.entries.size).toBe(0);
    expect(await secretRows(db)).toEqual([]);
    expect(await holdsSecret(db)).toBe(false);

    expect(await store.keepInFile(secret)).toBe("file");
    expect(await secretRows(db)).toEqual([
      { key: "secret:simplefin_access_url", value: secret },
      { key: "secret:simplefin_store", value: "file" },
    ]);
    expect([await store.where(), await store.get()]).toEqual(["file", secret]);
  });

  it("moves a secret kept in the file into the keychain once the keychain works", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    await store.keepInFile(secret);
    expect(await store.set(secret)).toBe("keychain");
    expect(await secretRows(db)).toEqual([{ key: "secret:simplefin_store", value: "keychain" }]);
    expect(keychain.entries.size).toBe(1);
  });

  it("clears the keychain and the rows, in either place", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    await store.set(secret);
    await store.clear();
    expect([keychain.entries.size, await secretRows(db), await store.where()]).toEqual([0, [], null]);

    keychain.entries.set("simplefin:/books/home.sorvik", "left by an older program");
    await store.keepInFile(secret);
    await store.clear();
    expect([keychain.entries.size, await secretRows(db), await store.where()]).toEqual([0, [], null]);
  });

  it("clears a secret of the file without a keychain, but keeps one the keychain could not clear", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    await store.keepInFile(secret);
    keychain.break("unreachable");
    await store.clear();
    expect(await secretRows(db)).toEqual([]);

    keychain.break("none");
    await store.set(secret);
    keychain.break("unreachable");
    await expect(store.clear()).rejects.toBe("Couldn't access platform secure storage: no session bus");
    keychain.break("none");
    expect([await store.where(), await store.get()]).toEqual(["keychain", secret]);
  });

  it("shows no secret for a data file whose keychain entry is gone", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    await store.set(secret);
    const renamed = keychainSecretStore(db, keychain.entry("simplefin:/books/renamed.sorvik"));
    expect([await renamed.where(), await renamed.get()]).toEqual([null, null]);
  });

  it("keeps the two secrets of one file apart", async () => {
    const { db, keychain, store } = await keychainBooks(open);
    const quoteKey = keychainSecretStore(db, keychain.entry("alphavantage:/books/home.sorvik"), quoteSecretKeys);
    await store.set(secret);
    keychain.break("unreachable");
    await expect(quoteKey.set("DEMOKEY42")).rejects.toBeInstanceOf(KeychainRefusal);
    await quoteKey.keepInFile("DEMOKEY42");
    keychain.break("none");
    expect(await secretRows(db)).toEqual([
      { key: "secret:alphavantage_key", value: "DEMOKEY42" },
      { key: "secret:alphavantage_store", value: "file" },
      { key: "secret:simplefin_store", value: "keychain" },
    ]);
    await quoteKey.clear();
    expect(await store.get()).toBe(secret);
  });

  it("is never part of an undo step, nor of a change that rolls back", async () => {
    const { db, store } = await keychainBooks(open);
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Before')"), "Add payee");
    await store.keepInFile(secret);
    await undoLast(db);
    expect(await store.get()).toBe(secret);

    await store.clear();
    let keptWhileOpen: Promise<unknown> = Promise.resolve();
    const failing = db.tx(async (t) => {
      await t.run("INSERT INTO payees (name) VALUES ('Rolled back')");
      keptWhileOpen = store.keepInFile(secret);
      for (let i = 0; i < 5; i++) await t.query("SELECT 1");
      throw new Error("the change fails");
    }, "Change");
    await expect(failing).rejects.toThrow("the change fails");
    await keptWhileOpen;
    expect(await store.where()).toBe("file");
    await undoLast(db);
    expect(await store.get()).toBe(secret);
  });

  it("keeps every secret in the file in browser mode", async () => {
    const db = await openDb(await open());
    const store = fileSecretStore(db, quoteSecretKeys);
    expect(await store.set("DEMOKEY42")).toBe("file");
    expect([await store.where(), await store.get()]).toEqual(["file", "DEMOKEY42"]);
    expect(await secretRows(db)).toEqual([{ key: "secret:alphavantage_key", value: "DEMOKEY42" }]);
    await store.clear();
    expect([await store.where(), await secretRows(db)]).toEqual([null, []]);
  });
});

// The real host's keychain commands, in a keyring world of the test's own (tests/services/keyring_session.sh).
const hostPipe = process.env.BRAMLOFT_HOST_PIPE;
const keyring = process.env.BRAMLOFT_KEYRING;

describe.runIf(hostPipe && keyring)("the secret store on the host's keychain ($BRAMLOFT_KEYRING)", () => {
  async function hostBooks() {
    const { driver, call } = hostPipeSession(hostPipe!);
    const db = await openDb(driver);
    const key = `alphavantage:${await call<string>("db_path")}`;
    return { db, call, key, store: keychainSecretStore(db, commandSecret(call, key), quoteSecretKeys) };
  }

  it.runIf(keyring === "login")("keeps the key in the login keyring under the data file's path", async () => {
    const { db, call, key, store } = await hostBooks();
    expect(await store.set("DEMOKEY42")).toBe("keychain");
    expect(await call("secret_get", { key })).toBe("DEMOKEY42");
    expect(await holdsSecret(db, "DEMOKEY42")).toBe(false);
    await expect(call("secret_get", { key: `${key}.moved` })).rejects.toBe("Only the secrets of the open data file can be reached");
    await store.clear();
    expect(await call("secret_get", { key })).toBeNull();
    expect(await secretRows(db)).toEqual([]);
  });

  it.runIf(keyring === "login")("refuses a value the keychain cannot hold and stores it only when asked", async () => {
    const { db, call, key, store } = await hostBooks();
    const long = "k".repeat(1281);
    await expect(store.set(long)).rejects.toEqual(new KeychainRefusal("Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars"));
    expect([await call("secret_get", { key }), await secretRows(db)]).toEqual([null, []]);
    expect(await store.keepInFile(long)).toBe("file");
    expect(await store.get()).toBe(long);
  });

  it.runIf(keyring === "missing")("without a login keyring stores nothing until the user chooses the file", async () => {
    const { db, store } = await hostBooks();
    const refusal = await store.set("DEMOKEY42").catch((failure: unknown) => failure);
    expect((refusal as KeychainRefusal).reason).toMatch(/^Couldn't access platform secure storage: /);
    expect([await store.where(), await secretRows(db)]).toEqual([null, []]);
    expect(await store.keepInFile("DEMOKEY42")).toBe("file");
    expect(await store.where()).toBe("file");
    await store.clear();
    expect(await secretRows(db)).toEqual([]);
  });
});
