// The bank-sync card's state and actions. Where the access key is kept and the last download are
// read again whenever the file's content changes and after every action. One action runs at a
// time; each clears the import view's error first and hands a failure's message to it. A token
// pasted and not yet connected is typed work.

import { useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { ask, httpClient, openSecretStore } from "../../platform/bridge";
import { useAsync } from "../../kit/useAsync";
import { useHeldWork } from "../../kit/heldWork";
import { useBusyAction } from "../../kit/useBusyAction";
import type { ParsedImport } from "../parsedImport";
import { fetchBankSync, lastBankSync } from "../bankSync/bankSync";
import { claimSimplefinToken } from "../../platform/simplefinToken";
import { accessKeyFileQuestion } from "./bankSyncText";
import { readSecretPlace } from "../../investments/views/secretPlace";

export type BankSyncBusy = "" | "connect" | "download" | "disconnect";

export function useBankSync(onParsed: (parsed: ParsedImport) => void, onError: (text: string) => void) {
  const { db, version } = useApp()!;
  const [token, setToken] = useState("");
  const [reload, setReload] = useState(0);

  const state = useAsync(async () => {
    const store = await openSecretStore(db);
    return { store, last: await lastBankSync(db), ...(await readSecretPlace(store)) };
  }, [db, version, reload]);

  const { busy, perform } = useBusyAction<BankSyncBusy>("", {
    started: () => onError(""),
    failed: onError,
    settled: () => setReload((n) => n + 1),
  });

  const connect = () =>
    perform("connect", async () => {
      await claimSimplefinToken(httpClient, state!.store, token, (reason) => ask(accessKeyFileQuestion(reason)));
      setToken("");
    });
  useHeldWork("the setup token you pasted", () => token.trim() !== "", connect);

  const download = () => perform("download", async () => onParsed(await fetchBankSync(db, httpClient, state!.store)));

  const disconnect = () => perform("disconnect", () => state!.store.clear());

  return { state, token, setToken, busy, connect, download, disconnect };
}
