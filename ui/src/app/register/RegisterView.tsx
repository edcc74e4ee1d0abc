// The register of one account: its newest rows in a virtualised list with running balances, the
// filter that narrows the loaded rows at once and then searches the whole account, keyboard
// selection, clearing, deletion, CSV export, and the new-transaction row below the list.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { localToday } from "../../core/dates";
import { formatAmount } from "../../core/money";
import { clearedBalance, countTransactions } from "../../core/reconcile";
import { registerRows, type RegisterRow } from "../../core/register";
import { searchRegister } from "../../core/registerSearch";
import { splitTagList } from "../../core/tags";
import { deleteTransaction, setTxnStatus, type TxnStatus } from "../../core/transactions";
import { registerCsv } from "../../planning/registerCsv";
import { useApp } from "../appContext";
import { exportFile } from "../bridge";
import { errorMessage } from "../errorMessage";
import { focusOnMount } from "../focusOnMount";
import type { ViewProps } from "../frameViews";
import { Modal } from "../Modal";
import { Money } from "../Money";
import { useAsync } from "../useAsync";
import { categoryCellText, investmentCellText, splitCellText, useCategoryText } from "./categoryText";
import { ReconcileDialog } from "./ReconcileDialog";
import { TransactionEditor } from "./TransactionEditor";
import { rowHeight, visibleRange } from "./visibleRange";

const registerLimit = 2500;
const searchDelayMs = 150;
// The search finds the words the Category cell shows.
const splitWord = splitCellText.toLowerCase();
const investmentWord = investmentCellText.toLowerCase();

interface Loaded {
  query: string;
  rows: RegisterRow[];
  total: number;
}

const nextStatus = (status: TxnStatus): TxnStatus => (status === "" ? "c" : "");

export function RegisterView({ accountId = 0 }: ViewProps) {
  const app = useApp()!;
  const { db, version, accounts, act, notify, nav, catPath, acctName } = app;
  const account = accounts.find((a) => a.id === accountId);
  const currency = account?.currency ?? "USD";
  const textOf = useCategoryText();

  const [editingId, setEditingId] = useState<number | null>(null);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [filter, setFilter] = useState("");
  const [query, setQuery] = useState("");
  const [scroll, setScroll] = useState({ top: 0, height: 600 });
  const [reconciling, setReconciling] = useState(false);
  const [deletingId, setDeletingId] = useState<number | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const scrolledToEnd = useRef(false);

  const wanted = filter.trim().toLowerCase();
  useEffect(() => {
    if (wanted === "") {
      setQuery("");
      return;
    }
    const timer = setTimeout(() => setQuery(wanted), searchDelayMs);
    return () => clearTimeout(timer);
  }, [wanted]);

  const result = useAsync<Loaded>(async () => {
    if (query === "") return { query, rows: await registerRows(db, accountId, { limit: registerLimit }), total: 0 };
    const found = await searchRegister(db, accountId, query, {
      catIds: [...catPath].filter(([, path]) => path.toLowerCase().includes(query)).map(([id]) => id),
      acctIds: [...acctName].filter(([, name]) => `[${name}]`.toLowerCase().includes(query)).map(([id]) => id),
      splitWord: splitWord.includes(query),
      investmentWord: investmentWord.includes(query),
    });
    return { query, ...found };
  }, [db, accountId, version, query]);

  const figures = useAsync(
    async () => ({ cleared: await clearedBalance(db, accountId), count: await countTransactions(db, accountId) }),
    [db, accountId, version],
  );

  const answers = result !== undefined && wanted !== "" && result.query === wanted;
  const shown = useMemo(() => {
    if (!result) return [];
    if (wanted === "" || result.query === wanted) return result.rows;
    return result.rows.filter((r) =>
      [r.payee, r.memo, r.tags, r.num, categoryCellText(r, textOf), formatAmount(Math.abs(r.amount), currency)].some((field) =>
        (field ?? "").toLowerCase().includes(wanted),
      ),
    );
  }, [result, wanted, textOf, currency]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!result || !list || scrolledToEnd.current) return;
    scrolledToEnd.current = true;
    list.scrollTop = list.scrollHeight;
    setScroll({ top: list.scrollTop, height: list.clientHeight });
  }, [result]);

  // Page keys, kept in a ref so that the window listener always sees the latest rows and selection.
  const keyState = useRef({ shown, selectedId, editingId, busy: false });
  keyState.current = { shown, selectedId, editingId, busy: reconciling || deletingId !== null };

  const toggleStatus = (row: RegisterRow) => {
    if (row.status === "R") return;
    void act((t) => setTxnStatus(t, [row.id], nextStatus(row.status)), "Cleared status");
  };

  const revealRow = (index: number) => {
    const list = listRef.current;
    if (!list) return;
    const top = index * rowHeight;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + rowHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + rowHeight - list.clientHeight;
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { shown: rows, selectedId: sel, editingId: editing, busy } = keyState.current;
      if (editing !== null || busy || e.ctrlKey || e.metaKey || e.altKey) return;
      const target = e.target as Element | null;
      if (target?.closest?.("input, textarea, select, [contenteditable], .modal-bg")) return;
      const index = rows.findIndex((r) => r.id === sel);
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        if (rows.length === 0) return;
        const next = index < 0 ? rows.length - 1 : Math.max(0, Math.min(rows.length - 1, index + (e.key === "ArrowDown" ? 1 : -1)));
        setSelectedId(rows[next].id);
        revealRow(next);
        return;
      }
      if (index < 0) return;
      if (e.key === "Enter") {
        e.preventDefault();
        setEditingId(rows[index].id);
      } else if (e.key === " ") {
        e.preventDefault();
        toggleStatus(rows[index]);
      } else if (e.key === "Delete" || e.key === "Backspace") {
        setDeletingId(rows[index].id);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (!result) return null;

  const count = figures?.count ?? result.rows.length;
  const cleared = figures?.cleared ?? result.rows.filter((r) => r.status !== "").reduce((s, r) => s + r.amount, 0);
  let sub = `${account?.type ?? ""} · ${count} transactions`;
  if (wanted === "" && count > result.rows.length) sub += " (showing newest; filter to search all)";
  else if (answers) {
    sub += ` · ${result.total.toLocaleString()} ${result.total === 1 ? "match" : "matches"}`;
    if (result.total > result.rows.length) sub += ` (showing newest ${result.rows.length.toLocaleString()})`;
  } else if (wanted !== "") sub += " · searching…";

  const { first, end } = visibleRange(scroll.top, scroll.height, shown.length);
  const today = localToday();
  const credit = account?.type === "credit";

  const exportShown = async () => {
    try {
      const written = await exportFile(`${account?.name ?? "register"}.csv`, registerCsv(shown, (r) => categoryCellText(r, textOf), currency));
      if (written) notify("Register exported");
    } catch (failure) {
      notify(errorMessage(failure));
    }
  };

  const endEdit = () => {
    setEditingId(null);
    listRef.current?.focus();
  };

  const onRowClick = (row: RegisterRow) => {
    if (editingId !== null || selectedId === row.id) setEditingId(row.id);
    setSelectedId(row.id);
  };

  return (
    <div class="page register">
      <div class="page-head">
        <div>
          <h1>{account?.name}</h1>
          <div class="sub">{sub}</div>
        </div>
        <div class="stats">
          <div>
            <label>Cleared</label>
            <Money v={cleared} cur={currency} />
          </div>
          <div>
            <label>Balance</label>
            <Money v={account?.balance ?? 0} cur={currency} />
          </div>
        </div>
        <div class="tools">
          <input class="search" placeholder="Filter…  (payee, category, memo, amount)" value={filter} onInput={(e) => setFilter(e.currentTarget.value)} />
          <button title="Export the transactions shown (respects the filter)" onClick={() => void exportShown()}>
            Export CSV
          </button>
          {(account?.type === "loan" || account?.type === "liability") && (
            <button title="Payment schedule: interest vs principal" onClick={() => nav({ name: "loan", accountId })}>
              Amortization…
            </button>
          )}
          <button onClick={() => setReconciling(true)}>Reconcile…</button>
        </div>
      </div>
      <div class="grid head">
        <span>Date</span>
        <span>Num</span>
        <span>Payee</span>
        <span>Category</span>
        <span>Memo</span>
        <span class="r">{credit ? "Charge" : "Payment"}</span>
        <span class="r">{credit ? "Payment" : "Deposit"}</span>
        <span class="c">Clr</span>
        <span class="r">Balance</span>
      </div>
      <div
        class="rows"
        ref={listRef}
        tabIndex={-1}
        data-full={answers ? "1" : "0"}
        onScroll={(e) => setScroll({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}
      >
        {result.rows.length === 0 && wanted === "" ? (
          <div class="empty">
            No transactions in this account yet. Type one in the row below (Enter saves), or use <b>Import</b> to bring in a Quicken, Money or bank
            file.
          </div>
        ) : shown.length === 0 ? (
          <div class="empty">Nothing matches “{filter}”.</div>
        ) : (
          <>
            <div style={{ height: `${first * rowHeight}px` }} />
            {shown.slice(first, end).map((row) =>
              row.id === editingId ? (
                <TransactionEditor key={row.id} accountId={accountId} row={row} isNew={false} onDone={endEdit} />
              ) : (
                <RegisterLine
                  key={row.id}
                  row={row}
                  category={categoryCellText(row, textOf)}
                  currency={currency}
                  selected={row.id === selectedId}
                  future={row.date > today}
                  onClick={() => onRowClick(row)}
                  onEdit={() => setEditingId(row.id)}
                  onStatus={() => toggleStatus(row)}
                />
              ),
            )}
            <div style={{ height: `${(shown.length - end) * rowHeight}px` }} />
          </>
        )}
      </div>
      <TransactionEditor accountId={accountId} row={null} isNew onDone={() => undefined} />
      <div class="hint">
        Enter save · Esc cancel · in Date: +/− day, PgUp/PgDn month, T today · ↑/↓ select · Space cleared · Del delete · [Account] = transfer
      </div>
      {reconciling && <ReconcileDialog accountId={accountId} rows={result.rows} onClose={() => setReconciling(false)} />}
      {deletingId !== null && (
        <Modal title="Delete transaction?" onClose={() => setDeletingId(null)}>
          <p>This also removes the other side of any transfer.</p>
          <footer>
            <button onClick={() => setDeletingId(null)}>Cancel</button>
            <button
              class="danger"
              ref={focusOnMount}
              onClick={() => {
                const id = deletingId;
                setDeletingId(null);
                void act((t) => deleteTransaction(t, id), "Delete transaction");
              }}
            >
              Delete
            </button>
          </footer>
        </Modal>
      )}
    </div>
  );
}

interface RegisterLineProps {
  row: RegisterRow;
  category: string;
  currency: string;
  selected: boolean;
  future: boolean;
  onClick: () => void;
  onEdit: () => void;
  onStatus: () => void;
}

function RegisterLine({ row, category, currency, selected, future, onClick, onEdit, onStatus }: RegisterLineProps) {
  return (
    <div class={`grid row${selected ? " sel" : ""}${future ? " future" : ""}`} onClick={onClick} onDblClick={onEdit}>
      <span>{row.date}</span>
      <span>{row.num}</span>
      <span>{row.payee}</span>
      <span class={row.splits.length > 1 ? "muted" : undefined}>{category}</span>
      <span>
        {row.memo}
        {splitTagList(row.tags).map((tag) => (
          <span key={tag} class="tag">
            {" "}#{tag}
          </span>
        ))}
      </span>
      <span class="num r">{row.amount < 0 ? formatAmount(-row.amount, currency) : ""}</span>
      <span class="num r">{row.amount > 0 ? formatAmount(row.amount, currency) : ""}</span>
      <span
        class={`clr st-${row.status}`}
        title={row.status === "R" ? "Reconciled" : "Click to toggle cleared"}
        onClick={(e) => {
          e.stopPropagation();
          onStatus();
        }}
      >
        {row.status || "·"}
      </span>
      <span class={row.balance < 0 ? "num r neg" : "num r"}>{formatAmount(row.balance, currency)}</span>
    </div>
  );
}
