// The application frame: keeps its shared data up to date with the change log, draws the sidebar
// and the one shown view, runs labelled changes, undo and redo, and shows toasts.

import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Db, TxFn } from "../core/db";
import { AppContext, type AppContextValue, type NavTarget } from "../kit/appContext";
import { ErrorBoundary } from "../kit/ErrorBoundary";
import { keepFocusInPlace } from "../kit/keepFocusInPlace";
import { nextPaint } from "../kit/nextPaint";
import { errorMessage } from "../core/errorMessage";
import { useDataFileGoneOffer } from "./dataFileGoneOffer";
import { historySteps } from "./historySteps";
import { AddAccountDialog } from "./AddAccountDialog";
import { HeldWorkQuestion } from "./HeldWorkQuestion";
import { isNative } from "../platform/bridge";
import { accountTarget, shownTarget, viewOf } from "../kit/frameViews";
import { Sidebar } from "./Sidebar";
import { useToast } from "./toast";
import { undoKey } from "./undoKeys";
import { useFrameData } from "./useFrameData";
import "./views";

// The browser's SQLite holds the page's thread while an undo or redo runs: its panel goes up at once
// and is painted first, the stylesheet showing it once the step has run a moment. The program's
// steps leave the thread free, and their panel goes up only then, sparing a quick step a redraw.
const stepHoldsPage = !isNative;

const browserModeNote = "Browser mode: your changes live in memory only and are gone when this page is closed or reloaded.";

export function App({ db, dbPath, notice, backupNotice }: { db: Db; dbPath: string; notice?: string; backupNotice?: Promise<string | undefined> }) {
  const changes = db.changes;
  const [version, setVersion] = useState(changes.version);
  const [chosen, setChosen] = useState<NavTarget | null>(null);
  const [addingAccount, setAddingAccount] = useState(false);
  const { toast, notify, dismiss } = useToast();
  // Labelled changes and history steps record what they changed as they commit; a change made
  // any other way is not described, and everything reloads.
  const refresh = useCallback(() => setVersion(changes.record("all")), [changes]);
  const data = useFrameData(db, changes, notify);
  useDataFileGoneOffer(db, dbPath, notify);

  const act = useCallback(
    async (fn: TxFn<unknown>, label = "Change") => {
      try {
        await db.tx(fn, label);
      } catch (failure) {
        notify(errorMessage(failure));
        return false;
      }
      setVersion(changes.version);
      return true;
    },
    [db, changes, notify],
  );

  const [working, setWorking] = useState<string | null>(null);
  const stepHistory = useMemo(
    () => historySteps(db, { working: setWorking, notify, changed: () => setVersion(changes.version), painted: stepHoldsPage ? nextPaint : undefined }),
    [db, changes, notify],
  );

  useEffect(() => {
    if (!isNative) notify(browserModeNote);
    else {
      if (notice) notify(notice);
      void backupNotice?.then((text) => text && notify(text));
    }
  }, [notify, notice, backupNotice]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const step = undoKey(event);
      if (!step) return;
      event.preventDefault();
      void stepHistory(step, event.timeStamp);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [stepHistory]);

  // The first view to show takes the focus, which nothing has once the page has loaded; after that,
  // a control that goes away with what it did leaves the focus where the work goes on.
  const main = useRef<HTMLElement>(null);
  const drawn = data !== undefined;
  useEffect(() => (drawn && main.current ? keepFocusInPlace(document.body, main.current) : undefined), [drawn]);

  const value = useMemo<AppContextValue | null>(
    () => (data ? { db, dbPath, version, changes, refresh, nav: setChosen, act, notify, ...data.shared } : null),
    [db, dbPath, version, changes, refresh, act, notify, data],
  );

  const toastShown = toast !== null && (
    // Dismissing a message leaves the focus where the user was working.
    <div class="toast" onMouseDown={(e) => e.preventDefault()} onClick={dismiss}>
      {toast}
    </div>
  );
  if (!value || !data)
    return (
      <>
        <div class="loading">Opening your data…</div>
        {toastShown}
      </>
    );
  const shown = shownTarget(chosen, value.accounts);
  const View = viewOf(shown.name);
  const openAddAccount = () => setAddingAccount(true);
  return (
    <AppContext.Provider value={value}>
      <div class="app">
        <Sidebar
          accounts={value.accounts}
          holdings={data.holdings}
          fx={value.fx}
          dueCount={data.dueCount}
          shown={shown}
          nav={setChosen}
          onAddAccount={openAddAccount}
          onUndo={() => void stepHistory("undo")}
          onRedo={() => void stepHistory("redo")}
        />
        <main ref={main}>
          <ErrorBoundary>
            {View && <View key={`${shown.name}:${shown.accountId ?? 0}`} accountId={shown.accountId} recurringId={shown.recurringId} onNewAccount={openAddAccount} />}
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
      <HeldWorkQuestion />
      {working !== null && (
        // Over the whole window: the books shown stay as they were until the step is done.
        <div class={stepHoldsPage ? "modal-bg history-wait" : "modal-bg"} role="status">
          <div class="modal history-working">{working}</div>
        </div>
      )}
      {toastShown}
    </AppContext.Provider>
  );
}
