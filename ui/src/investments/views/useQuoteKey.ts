// The store of the quote key for the open data file and where a readable key is kept, loaded
// again when the file's content changes or the caller counts reload up (after saving or removing
// the key). A keychain that cannot be read leaves no key, with its text to show.

import { useApp } from "../../kit/appContext";
import { quoteKeyStore } from "../../platform/bridge";
import { useAsync } from "../../kit/useAsync";
import type { SecretStore } from "../../platform/secretStore";
import { readSecretPlace, type SecretPlaceState } from "./secretPlace";

export interface QuoteKeyState extends SecretPlaceState {
  store: SecretStore;
}

export function useQuoteKey(reload = 0): QuoteKeyState | undefined {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const store = await quoteKeyStore(db);
    return { store, ...(await readSecretPlace(store)) };
  }, [db, version, reload]);
}
