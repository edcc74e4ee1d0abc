// The store of the quote key for the open data file and where a readable key is kept, loaded
// again when the file's content changes or the caller counts reload up (after saving or removing
// the key). A keychain that cannot be read leaves no key, with its text to show.

import { useApp } from "../../app/appContext";
import { quoteKeyStore } from "../../app/bridge";
import { errorMessage } from "../../app/errorMessage";
import { useAsync } from "../../app/useAsync";
import type { SecretPlace, SecretStore } from "../secretStore";

export interface QuoteKeyState {
  store: SecretStore;
  where: SecretPlace | null;
  unreadable: string | null;
}

export function useQuoteKey(reload = 0): QuoteKeyState | undefined {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const store = await quoteKeyStore(db);
    try {
      return { store, where: await store.where(), unreadable: null };
    } catch (failure) {
      return { store, where: null, unreadable: errorMessage(failure) };
    }
  }, [db, version, reload]);
}
