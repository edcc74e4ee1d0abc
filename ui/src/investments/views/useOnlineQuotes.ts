// The online-quotes card's state and actions. One action runs at a time: it shows its busy text,
// clears the result lines, shows a failure as a toast, and reloads the card's data when it ends.
// A key the keychain refused goes into the data file only when the user says so. A key typed and
// not saved is typed work; the price dialog holds the card's state, so that it survives a turn to
// another tab.

import { useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { ask, httpClient } from "../../platform/bridge";
import { useAsync } from "../../kit/useAsync";
import { useHeldWork } from "../../kit/heldWork";
import { useBusyAction } from "../../kit/useBusyAction";
import { alphaVantageProvider } from "../alphaVantage";
import { quoteSymbols, updateQuotes } from "../quoteRun";
import { KeychainRefusal } from "../../platform/secretStore";
import { keepInFileQuestion } from "./keepInFileQuestion";
import { runLines } from "./quoteCardText";
import { useQuoteKey } from "./useQuoteKey";

export function useOnlineQuotes() {
  const { db, version, notify, refresh } = useApp()!;
  const [typed, setTyped] = useState("");
  const [lines, setLines] = useState<string[]>([]);
  const [reload, setReload] = useState(0);
  const key = useQuoteKey(reload);
  const symbols = useAsync(() => quoteSymbols(db), [db, version, reload]);
  const { busy, setBusy, perform } = useBusyAction("", {
    started: () => setLines([]),
    failed: notify,
    settled: () => setReload((n) => n + 1),
  });

  const save = () =>
    perform("Saving…", async () => {
      alphaVantageProvider(httpClient, typed);
      const apiKey = typed.trim();
      try {
        await key!.store.set(apiKey);
      } catch (failure) {
        if (!(failure instanceof KeychainRefusal)) throw failure;
        if (!(await ask(keepInFileQuestion("API key", failure.reason)))) return;
        await key!.store.keepInFile(apiKey);
      }
      setTyped("");
    });
  const holdsWork = useHeldWork("the API key you typed", () => typed.trim() !== "", save);

  const download = () =>
    perform("Downloading…", async () => {
      const apiKey = await key!.store.get();
      if (!apiKey) throw new Error("No API key saved");
      const result = await updateQuotes(db, alphaVantageProvider(httpClient, apiKey), (done, total) => setBusy(`Downloading ${done}/${total}…`));
      refresh();
      setLines(runLines(result));
    });

  const remove = () => perform("Removing…", () => key!.store.clear());

  return { key, symbols, typed, setTyped, busy, lines, save, download, remove, holdsWork };
}

export type OnlineQuotes = ReturnType<typeof useOnlineQuotes>;
