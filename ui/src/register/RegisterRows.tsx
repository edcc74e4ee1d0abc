// The register's list: only the rows in view (plus an overscan) between two spacers, the row being
// edited as an editor in its place, and the keys of the list itself.

import type { ComponentChildren, RefObject } from "preact";
import { useLayoutEffect, useState } from "preact/hooks";
import { localToday } from "../core/dates";
import { formatAmount } from "../core/money";
import type { RegisterRow } from "../core/register";
import { splitTagList } from "../core/tags";
import { categoryCellText, useCategoryText } from "./categoryText";
import { InvestmentRowNotice } from "./InvestmentRowNotice";
import { registerKeyAction } from "./registerKeys";
import { TransactionEditor } from "./TransactionEditor";
import { rowHeight, visibleRange } from "../kit/visibleRange";
import { keyName } from "../kit/keyName";

/** Where the list is asked to scroll once its rows are there. */
export type ScrollRequest = { to: "end" } | { to: "row"; id: number };

interface RegisterRowsProps {
  accountId: number;
  currency: string;
  rows: RegisterRow[];
  /** Shown instead of the rows when there are none. */
  empty: ComponentChildren;
  listRef: RefObject<HTMLDivElement>;
  full: boolean;
  selectedId: number | null;
  editingId: number | null;
  scroll: ScrollRequest | null;
  onScrolled: () => void;
  onSelect: (id: number) => void;
  onEdit: (id: number) => void;
  onEditDone: (savedId?: number) => void;
  onToggle: (row: RegisterRow) => void;
  onDelete: (id: number) => void;
}

export function RegisterRows(props: RegisterRowsProps) {
  const { accountId, currency, rows, listRef, selectedId, editingId, scroll } = props;
  const textOf = useCategoryText();
  const [view, setView] = useState({ top: 0, height: 600 });

  const reveal = (index: number) => {
    const list = listRef.current;
    if (!list) return;
    const top = index * rowHeight;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + rowHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + rowHeight - list.clientHeight;
  };

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!scroll || !list) return;
    if (scroll.to === "end") {
      list.scrollTop = list.scrollHeight;
    } else {
      const index = rows.findIndex((r) => r.id === scroll.id);
      if (index < 0) return;
      reveal(index);
    }
    setView({ top: list.scrollTop, height: list.clientHeight });
    props.onScrolled();
  }, [scroll, rows]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (editingId !== null) return;
    const selected = rows.findIndex((r) => r.id === selectedId);
    const press = { key: keyName(e), ctrlKey: e.ctrlKey, metaKey: e.metaKey, altKey: e.altKey, onList: e.target === e.currentTarget };
    const action = registerKeyAction(press, rows.length, selected);
    if (!action) return;
    e.preventDefault();
    const row = rows[action.index];
    if (action.kind === "select") {
      props.onSelect(row.id);
      reveal(action.index);
    } else if (action.kind === "edit") props.onEdit(row.id);
    else if (action.kind === "toggle") props.onToggle(row);
    else props.onDelete(row.id);
  };

  const { first, end } = visibleRange(view.top, view.height, rows.length);
  const today = localToday();
  return (
    <div
      class="rows"
      ref={listRef}
      tabIndex={0}
      data-full={props.full ? "1" : "0"}
      onKeyDown={onKeyDown}
      onScroll={(e) => setView({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}
    >
      {rows.length === 0 ? (
        <div class="empty">{props.empty}</div>
      ) : (
        <>
          <div style={{ height: `${first * rowHeight}px` }} />
          {rows.slice(first, end).map((row, i) =>
            row.id === editingId ? (
              row.inv_id !== null ? (
                <InvestmentRowNotice key={row.id} accountId={accountId} onClose={() => props.onEditDone()} />
              ) : (
                <TransactionEditor key={row.id} accountId={accountId} row={row} isNew={false} onDone={props.onEditDone} />
              )
            ) : (
              <RegisterLine
                key={row.id}
                row={row}
                category={categoryCellText(row, textOf)}
                currency={currency}
                classes={[(first + i) % 2 === 1 && "alt", row.id === selectedId && "sel", row.date > today && "future"]}
                onClick={() => {
                  if (editingId !== null || selectedId === row.id) props.onEdit(row.id);
                  props.onSelect(row.id);
                }}
                onEdit={() => props.onEdit(row.id)}
                onStatus={() => props.onToggle(row)}
              />
            ),
          )}
          <div style={{ height: `${(rows.length - end) * rowHeight}px` }} />
        </>
      )}
    </div>
  );
}

interface RegisterLineProps {
  row: RegisterRow;
  category: string;
  currency: string;
  /** Stripe (by the row's own index), selection and future date. */
  classes: (string | false)[];
  onClick: () => void;
  onEdit: () => void;
  onStatus: () => void;
}

function RegisterLine({ row, category, currency, classes, onClick, onEdit, onStatus }: RegisterLineProps) {
  return (
    <div class={["grid", "row", ...classes.filter(Boolean)].join(" ")} onClick={onClick} onDblClick={onEdit}>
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
