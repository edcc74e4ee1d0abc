// The register of one account: the header, the list of its newest rows (or the filter's matches),
// the new-transaction row below it, and the reconciliation and delete dialogs.

import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { setTxnStatus, toggledCleared } from "../core/transactions";
import type { RegisterRow } from "../core/register";
import { useApp } from "../kit/appContext";
import { hasView, type ViewProps } from "../kit/frameViews";
import { DeleteTransactionDialog } from "./DeleteTransactionDialog";
import { ReconcileDialog } from "./ReconcileDialog";
import { RegisterHead } from "./RegisterHead";
import { RegisterRows, type ScrollRequest } from "./RegisterRows";
import { TransactionEditor } from "./TransactionEditor";
import { useRegisterData } from "./useRegisterData";

export function RegisterView({ accountId = 0 }: ViewProps) {
  const { accounts, act } = useApp()!;
  const account = accounts.find((a) => a.id === accountId);
  const currency = account?.currency ?? "USD";
  const data = useRegisterData(accountId, currency);
  const { result, shown, wanted } = data;

  const [editingId, setEditingId] = useState<number | null>(null);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [reconciling, setReconciling] = useState(false);
  const [deletingId, setDeletingId] = useState<number | null>(null);
  // The newest rows are in view when the register opens, when a search's answer arrives and once a
  // search is cleared (not while typing narrows the rows in memory); a saved transaction is brought
  // into view once the reloaded rows hold it.
  const [scroll, setScroll] = useState<ScrollRequest | null>({ to: "end" });
  const listRef = useRef<HTMLDivElement>(null);
  const opened = useRef(false);

  useEffect(() => setScroll({ to: "end" }), [wanted]);
  const answered = result !== undefined && result.query === wanted;
  const scrollNow = scroll?.to === "end" && !answered ? null : scroll;

  // On opening, the keys work at once: on the list, or in the new row when there is nothing to list.
  useLayoutEffect(() => {
    if (!result || opened.current) return;
    opened.current = true;
    if (result.rows.length > 0) listRef.current?.focus();
  }, [result]);

  if (!result) return null;

  const toggleStatus = (row: RegisterRow) => {
    if (row.status === "R") return;
    void act((t) => setTxnStatus(t, [row.id], toggledCleared(row.status)), "Cleared status");
  };

  const focusList = () => listRef.current?.focus();
  const empty =
    result.rows.length === 0 && wanted === "" ? (
      <>
        No transactions in this account yet. Type one in the row below (Enter saves)
        {hasView("import") ? (
          <>
            , or use <b>Import</b> to bring in a Quicken, Money or bank file.
          </>
        ) : (
          "."
        )}
      </>
    ) : (
      <>Nothing matches “{data.filter}”.</>
    );

  return (
    <div class="page register">
      <RegisterHead account={account} currency={currency} data={{ ...data, result }} onReconcile={() => setReconciling(true)} />
      <div class="grid head">
        <span>Date</span>
        <span>Num</span>
        <span>Payee</span>
        <span>Category</span>
        <span>Memo</span>
        <span class="r">{account?.type === "credit" ? "Charge" : "Payment"}</span>
        <span class="r">{account?.type === "credit" ? "Payment" : "Deposit"}</span>
        <span class="c">Clr</span>
        <span class="r">Balance</span>
      </div>
      <RegisterRows
        accountId={accountId}
        currency={currency}
        rows={shown}
        empty={empty}
        listRef={listRef}
        full={data.answers}
        selectedId={selectedId}
        editingId={editingId}
        scroll={scrollNow}
        onScrolled={() => setScroll(null)}
        onSelect={setSelectedId}
        onEdit={setEditingId}
        onEditDone={(savedId) => {
          setEditingId(null);
          if (savedId !== undefined) setScroll({ to: "row", id: savedId });
          focusList();
        }}
        onToggle={toggleStatus}
        onDelete={setDeletingId}
      />
      <TransactionEditor
        accountId={accountId}
        row={null}
        isNew
        focusOnOpen={result.rows.length === 0}
        onDone={(savedId) => savedId !== undefined && setScroll({ to: "row", id: savedId })}
      />
      <div class="hint">
        Enter save · Esc cancel · in Date: +/− day, PgUp/PgDn month, T today · ↑/↓ select · Space cleared · Del delete · [Account] = transfer
      </div>
      {reconciling && (
        <ReconcileDialog
          accountId={accountId}
          rows={result.rows}
          onClose={() => {
            setReconciling(false);
            focusList();
          }}
        />
      )}
      {deletingId !== null && (
        <DeleteTransactionDialog
          txnId={deletingId}
          onClose={() => {
            setDeletingId(null);
            focusList();
          }}
        />
      )}
    </div>
  );
}
