// The application frame: loads the shared lists on every refresh, draws the sidebar and the one
// shown view, runs labelled changes, undo and redo, and shows toasts.

import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import { listAccounts } from "../core/accounts";
import { listCategories } from "../core/categories";
import type { Db, TxFn } from "../core/db";
import { loadFx } from "../core/fx";
import { accountHoldingValues } from "../investments/accountHoldingValues";
import { dueBillCount } from "../planning/dueBills";
import { AppContext, type AppContextValue, type NavTarget } from "./appContext";
import { ErrorBoundary } from "./ErrorBoundary";
import { errorMessage } from "./errorMessage";
import { historyStep } from "./historyStep";
import { AddAccountDialog } from "./AddAccountDialog";
import { isNative } from "./bridge";
import { accountTarget, defaultTarget, viewOf } from "./frameViews";
import { Sidebar } from "./Sidebar";
import { useToast } from "./toast";
import { undoKey, type UndoKey } from "./undoKeys";
import { useAsync } from "./useAsync";
import "./views";

const browserModeNote = "Browser mode: your changes live in memory only and are gone when this page is closed or reloaded.";

async function loadFrameData(db: Db) {
  const accounts = await listAccounts(db);
  const cats = await listCategories(db);
  const holdings = await accountHoldingValues(db);
  const dueCount = await dueBillCount(db);
  const fx = await loadFx(db);
  const shared = {
    accounts,
    cats,
    fx,
    catPath: new Map(cats.map((c) => [c.id, c.path])),
    acctName: new Map(accounts.map((a) => [a.id, a.name])),
  };
  return { shared, holdings, dueCount };
}

export function App({ db, dbPath }: { db: Db; dbPath: string }) {
  const [version, setVersion] = useState(0);
  const [chosen, setChosen] = useState<NavTarget | null>(null);
  const [addingAccount, setAddingAccount] = useState(false);
  const { toast, notify, dismiss } = useToast();
  const refresh = useCallback(() => setVersion((v) => v + 1), []);
  const data = useAsync(() => loadFrameData(db), [db, version]);

  const act = useCallback(
    async (fn: TxFn<unknown>, label = "Change") => {
      try {
        await db.tx(fn, label);
      } catch (failure) {
        notify(errorMessage(failure));
        return false;
      }
      refresh();
      return true;
    },
    [db, notify, refresh],
  );

  const stepHistory = useCallback(
    async (step: UndoKey) => {
      const { toast: text, done } = await historyStep(db, step);
      notify(text);
      if (done) refresh();
    },
    [db, notify, refresh],
  );

  useEffect(() => {
    if (!isNative) notify(browserModeNote);
  }, [notify]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const step = undoKey(event);
      if (!step) return;
      event.preventDefault();
      void stepHistory(step);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [stepHistory]);

  const value = useMemo<AppContextValue | null>(
    () => (data ? { db, dbPath, version, refresh, nav: setChosen, act, notify, ...data.shared } : null),
    [db, dbPath, version, refresh, act, notify, data],
  );

  if (!value) return <div class="loading">Opening your data…</div>;
  const shown = chosen ?? defaultTarget(value.accounts);
  const View = viewOf(shown.name);
  const openAddAccount = () => setAddingAccount(true);
  return (
    <AppContext.Provider value={value}>
      <div class="app">
        <Sidebar
          accounts={value.accounts}
          holdings={data!.holdings}
          fx={value.fx}
          dueCount={data?.dueCount ?? 0}
          shown={shown}
          nav={setChosen}
          onAddAccount={openAddAccount}
          onUndo={() => void stepHistory("undo")}
          onRedo={() => void stepHistory("redo")}
        />
        <main>
          <ErrorBoundary>
            {View && <View key={`${shown.name}:${shown.accountId ?? 0}`} accountId={shown.accountId} onNewAccount={openAddAccount} />}
          </ErrorBoundary>
        </main>
      </div>
      {addingAccount && (
        <AddAccountDialog
          onClose={() => setAddingAccount(false)}
          onAdded={(account) => {
            setAddingAccount(false);
            setChosen(accountTarget(account));
          }}
        />
      )}
      {toast !== null && (
        // Dismissing a message leaves the focus where the user was working.
        <div class="toast" onMouseDown={(e) => e.preventDefault()} onClick={dismiss}>
          {toast}
        </div>
      )}
    </AppContext.Provider>
  );
}
