// The bank-sync card's state and actions. Where the access key is kept and the last download are
// read again whenever the file's content changes and after every action. One action runs at a
// time; each clears the import view's error first and hands a failure's message to it.

import { useRef, useState } from "preact/hooks";
import { useApp } from "../../app/appContext";
import { ask, httpClient, openSecretStore } from "../../app/bridge";
import { errorMessage } from "../../app/errorMessage";
import { useAsync } from "../../app/useAsync";
import type { ParsedImport } from "../../import/parsedImport";
import { fetchBankSync, lastBankSync } from "../bankSync";
import { claimSimplefinToken } from "../simplefinToken";
import { accessKeyFileQuestion } from "./bankSyncText";

export type BankSyncBusy = "" | "connect" | "download" | "disconnect";

export function useBankSync(onParsed: (parsed: ParsedImport) => void, onError: (text: string) => void) {
  const { db, version } = useApp()!;
  const [token, setToken] = useState("");
  const [busy, setBusy] = useState<BankSyncBusy>("");
  const [reload, setReload] = useState(0);
  const running = useRef(false);

  const state = useAsync(async () => {
    const store = await openSecretStore(db);
    const last = await lastBankSync(db);
    try {
      return { store, last, where: await store.where(), unreadable: null };
    } catch (failure) {
      return { store, last, where: null, unreadable: errorMessage(failure) };
    }
  }, [db, version, reload]);

  const perform = async (what: BankSyncBusy, work: () => Promise<void>) => {
    if (running.current || !state) return;
    running.current = true;
    setBusy(what);
    onError("");
    try {
      await work();
    } catch (failure) {
      onError(errorMessage(failure));
    } finally {
      running.current = false;
      setBusy("");
      setReload((n) => n + 1);
    }
  };

  const connect = () =>
    perform("connect", async () => {
      await claimSimplefinToken(httpClient, state!.store, token, (reason) => ask(accessKeyFileQuestion(reason)));
      setToken("");
    });

  const download = () => perform("download", async () => onParsed(await fetchBankSync(db, httpClient, state!.store)));

  const disconnect = () => perform("disconnect", () => state!.store.clear());

  return { state, token, setToken, busy, connect, download, disconnect };
}
