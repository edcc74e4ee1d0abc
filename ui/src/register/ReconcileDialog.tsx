// Agreeing an account with a bank statement: first the statement's date and ending balance, then
// ticking the transactions it shows until the difference is nothing. Ticks are written as cleared
// at once, so "Finish later" keeps them for the next opening.

import { Fragment } from "preact";
import { useMemo, useRef, useState } from "preact/hooks";
import { localToday, parseTypedDate } from "../core/dates";
import { parseTypedMoney } from "../core/money";
import { finishReconcile, lastReconcile, reconciledBalance } from "../core/reconcile";
import type { RegisterRow } from "../core/register";
import { setTxnStatus } from "../core/transactions";
import { useApp } from "../kit/appContext";
import { focusOnMount } from "../kit/focusOnMount";
import { useHeldWork } from "../kit/heldWork";
import { amountProblem } from "../kit/readAmount";
import { Modal } from "../kit/Modal";
import { Money } from "../kit/Money";
import { useAsync } from "../kit/useAsync";

interface ReconcileDialogProps {
  accountId: number;
  rows: RegisterRow[];
  onClose: () => void;
}

/** Why a reconciliation cannot be entered before it can be finished. */
const unfinished = "It can be entered only once its difference is 0. The transactions you ticked stay cleared.";

interface Statement {
  date: string;
  balance: string;
}

export function ReconcileDialog({ accountId, rows, onClose }: ReconcileDialogProps) {
  const { db, accounts, act } = useApp()!;
  const currency = accounts.find((a) => a.id === accountId)?.currency ?? "USD";
  const [dateText, setDateText] = useState(localToday);
  const [balanceText, setBalanceText] = useState("");
  const [statement, setStatement] = useState<Statement | null>(null);
  const [ticked, setTicked] = useState(() => new Set(rows.filter((r) => r.status === "c").map((r) => r.id)));
  const reconciled = useAsync(() => reconciledBalance(db, accountId), [db, accountId, rows]);
  const last = useAsync(() => lastReconcile(db, accountId), [db, accountId]);
  // Set while the statement's ticks add up, so that entering it finishes the reconciliation.
  const finishNow = useRef<(() => Promise<boolean>) | null>(null);
  const holdsWork = useHeldWork(
    "the reconciliation you are doing",
    () => balanceText.trim() !== "",
    async () => (await finishNow.current?.()) ?? false,
    () => (finishNow.current ? null : unfinished),
  );

  const candidates = useMemo(
    () => (statement ? rows.filter((r) => r.status !== "R" && r.date <= statement.date) : []),
    [rows, statement],
  );

  if (reconciled === undefined) return null;

  finishNow.current = null;
  if (!statement) {
    const date = parseTypedDate(dateText);
    const problem = amountProblem(balanceText, currency);
    const ready = date !== null && balanceText.trim() !== "" && problem === null;
    return (
      <Modal title="Reconcile" onClose={onClose} holdsWork={holdsWork}>
        <Fragment key="statement">
          <div class="form">
            <div>
              Opening balance (last reconciled) <Money v={reconciled} cur={currency} />
            </div>
            {last && <div class="muted">Last statement: {last.date}</div>}
            <label>
              Statement ending date <input value={dateText} onInput={(e) => setDateText(e.currentTarget.value)} />
            </label>
            <label>
              Statement ending balance{" "}
              <input
                ref={focusOnMount}
                placeholder="0.00"
                value={balanceText}
                onInput={(e) => setBalanceText(e.currentTarget.value)}
              />
            </label>
            {problem && <p class="muted form-error">{problem}</p>}
          </div>
          <footer>
            <button onClick={onClose}>Cancel</button>
            <button class="primary" disabled={!ready} onClick={() => ready && setStatement({ date, balance: balanceText })}>
              Next
            </button>
          </footer>
        </Fragment>
      </Modal>
    );
  }

  const target = parseTypedMoney(statement.balance, currency) ?? 0;
  const tickedSum = candidates.filter((r) => ticked.has(r.id)).reduce((s, r) => s + r.amount, 0);
  const difference = target - reconciled - tickedSum;

  const toggle = (row: RegisterRow) => {
    const on = !ticked.has(row.id);
    const changed = new Set(ticked);
    if (on) changed.add(row.id);
    else changed.delete(row.id);
    setTicked(changed);
    void act((t) => setTxnStatus(t, [row.id], on ? "c" : ""), on ? "Mark cleared" : "Unmark cleared");
  };

  const markAll = () => {
    setTicked(new Set(candidates.map((r) => r.id)));
    void act((t) => setTxnStatus(t, candidates.map((r) => r.id), "c"), "Mark all cleared");
  };

  const finish = async () => {
    const ids = candidates.filter((r) => ticked.has(r.id)).map((r) => r.id);
    const done = await act((t) => finishReconcile(t, accountId, ids, statement.date, target), "Reconcile");
    if (done) onClose();
    return done;
  };
  if (difference === 0) finishNow.current = finish;

  return (
    // The same dialog, so that the focus stays in it and goes back to where it was before it opened;
    // its own contents, so that the focus starts on the first transaction to tick and never on the
    // button that took the place of "Next".
    <Modal title={`Reconcile to ${statement.date}`} onClose={onClose} wide holdsWork={holdsWork}>
      <Fragment key="ticks">
        <div class="rec-list" tabIndex={-1} ref={candidates.length === 0 ? focusOnMount : undefined}>
          {candidates.length === 0 ? (
            <p class="muted">No unreconciled transactions up to this date.</p>
          ) : (
            candidates.map((row, i) => (
              <label key={row.id} class={ticked.has(row.id) ? "rec-row on" : "rec-row"}>
                <input type="checkbox" ref={i === 0 ? focusOnMount : undefined} checked={ticked.has(row.id)} onChange={() => toggle(row)} />
                <span>{row.date}</span>
                <span>{row.num}</span>
                <span>{row.payee}</span>
                <Money v={row.amount} cur={currency} />
              </label>
            ))
          )}
        </div>
        <div class="rec-sum">
          <span>
            Statement <Money v={target} cur={currency} />
          </span>
          <span>
            Cleared <Money v={reconciled + tickedSum} cur={currency} />
          </span>
          <span class={difference === 0 ? "ok" : "neg"}>
            Difference <Money v={difference} cur={currency} />
          </span>
        </div>
        <footer>
          <button onClick={markAll}>Mark all</button>
          <button onClick={onClose}>Finish later</button>
          <button class="primary" disabled={difference !== 0} onClick={() => void finish()}>
            Finish
          </button>
        </footer>
      </Fragment>
    </Modal>
  );
}
