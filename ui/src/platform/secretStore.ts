// The secrets of a data file (the SimpleFIN Access URL, the Alpha Vantage key), each behind one
// store. In the desktop program a secret lives in the system keychain under a key that names the
// data file; the data file holds it only in browser mode, or when the keychain failed and the user
// chose the file: there it is plain text, and every backup and copy of the file carries it. So a
// keychain failure never moves a secret into the file by itself, a failed write leaves nothing
// behind, and clearing clears the keychain too.
//
// The secret's `meta` rows begin "secret:": undo never records them, and they are written between
// changes, never inside one that could roll them back.

import type { CommandCall } from "../core/commandDriver";
import type { Db } from "../core/db";
import { deleteMeta, getMeta, setMeta } from "../core/meta";
import { errorMessage } from "../core/errorMessage";

export type SecretPlace = "keychain" | "file";

/** The `meta` rows of one secret: its value when the file keeps it, and where it is kept. */
export interface SecretKeys {
  value: string;
  where: string;
}

export const bankSyncSecretKeys: SecretKeys = { value: "secret:simplefin_access_url", where: "secret:simplefin_store" };
export const quoteSecretKeys: SecretKeys = { value: "secret:alphavantage_key", where: "secret:alphavantage_store" };

export interface SecretStore {
  /** Where a readable value is kept, or null when none can be read for this data file. */
  where(): Promise<SecretPlace | null>;
  get(): Promise<string | null>;
  /** Keeps the value where the store keeps secrets; rejects with KeychainRefusal when the keychain cannot, having stored nothing. */
  set(value: string): Promise<SecretPlace>;
  /** Keeps the value in the data file: the user's own choice once the keychain refused it. */
  keepInFile(value: string): Promise<"file">;
  clear(): Promise<void>;
}

/** One keychain entry, reached through the host's secret commands. */
export interface NativeSecret {
  get(): Promise<string | null>;
  set(value: string): Promise<void>;
  clear(): Promise<void>;
}

/** The keychain did not keep a value; nothing of it was stored anywhere. */
export class KeychainRefusal extends Error {
  constructor(readonly reason: string) {
    super(`The system keychain could not keep the secret: ${reason}`);
    this.name = "KeychainRefusal";
  }
}

/** The keychain entry of key through the host's secret_get, secret_set and secret_clear. */
export function commandSecret(call: CommandCall, key: string): NativeSecret {
  return {
    get: () => call<string | null>("secret_get", { key }),
    set: async (value) => {
      await call("secret_set", { key, value });
    },
    clear: async () => {
      await call("secret_clear", { key });
    },
  };
}

const between = <T>(db: Db, write: () => Promise<T>) => db.betweenTransactions(write);

/** The secret in the data file alone (browser mode). */
export function fileSecretStore(db: Db, keys: SecretKeys = bankSyncSecretKeys): SecretStore {
  const keep = async (value: string) => {
    await between(db, () => setMeta(db, keys.value, value));
    return "file" as const;
  };
  return {
    where: async () => ((await getMeta(db, keys.value)) ? "file" : null),
    get: () => getMeta(db, keys.value),
    set: keep,
    keepInFile: keep,
    clear: () => between(db, () => deleteMeta(db, keys.value)),
  };
}

/** The secret in the keychain; in the data file only where the user chose it. */
export function keychainSecretStore(db: Db, native: NativeSecret, keys: SecretKeys = bankSyncSecretKeys): SecretStore {
  const file = fileSecretStore(db, keys);
  const inKeychain = async () => (await getMeta(db, keys.where)) === "keychain";
  const forget = () => native.clear().catch(() => undefined);

  return {
    async where() {
      if (!(await inKeychain())) return file.where();
      return (await native.get()) ? "keychain" : null;
    },

    async get() {
      return (await inKeychain()) ? native.get() : file.get();
    },

    async set(value) {
      let kept: string | null;
      try {
        await native.set(value);
        kept = await native.get();
      } catch (failure) {
        await forget();
        throw new KeychainRefusal(errorMessage(failure));
      }
      if (kept !== value) {
        await forget();
        throw new KeychainRefusal("keychain did not keep the value");
      }
      try {
        await file.clear();
        await between(db, () => setMeta(db, keys.where, "keychain"));
      } catch (failure) {
        await forget();
        throw failure;
      }
      return "keychain";
    },

    async keepInFile(value) {
      await file.keepInFile(value);
      await between(db, () => setMeta(db, keys.where, "file"));
      return "file";
    },

    async clear() {
      const keychain = await inKeychain();
      try {
        await native.clear();
      } catch (failure) {
        // Without a keychain there is nothing to clear there; a keychain secret that stays is no clear.
        if (keychain) throw failure;
      }
      await file.clear();
      await between(db, () => deleteMeta(db, keys.where));
    },
  };
}
