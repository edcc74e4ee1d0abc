// The frame's sidebar: brand with the File menu, account groups with their totals, net worth and the view buttons.
// The accounts draw only the rows in view; Tab and Shift+Tab still go from each account to the next.

import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { AccountRow } from "../core/accounts";
import { localToday } from "../core/dates";
import type { FxConverter } from "../core/fx";
import type { NavTarget } from "../kit/appContext";
import { appName } from "../kit/appName";
import { keyName } from "../kit/keyName";
import { FileMenu } from "./FileMenu";
import { accountTarget, isAccountActive, isButtonActive, offeredViewButtons } from "../kit/frameViews";
import { Money } from "../kit/Money";
import { sidebarFigures } from "./sidebarGroups";
import { nextAccountRow, rowsToDraw, sidebarRows } from "./sidebarRows";

interface SidebarProps {
  accounts: AccountRow[];
  /** Market value of each investment account's holdings. */
  holdings: ReadonlyMap<number, number>;
  fx: FxConverter;
  /** Schedules due now, shown on "Bills & reminders". */
  dueCount: number;
  shown: NavTarget;
  nav: (target: NavTarget) => void;
  onAddAccount: () => void;
  onUndo: () => void;
  onRedo: () => void;
}

export function Sidebar({ accounts, holdings, fx, dueCount, shown, nav, onAddAccount, onUndo, onRedo }: SidebarProps) {
  const today = localToday();
  const { groups, netWorth } = useMemo(() => sidebarFigures(accounts, holdings, fx, today), [accounts, holdings, fx, today]);
  const list = useMemo(() => sidebarRows(groups), [groups]);
  const box = useRef<HTMLElement>(null);
  const [view, setView] = useState({ top: 0, height: window.innerHeight });
  const measure = () => {
    if (box.current) setView({ top: box.current.scrollTop, height: box.current.clientHeight });
  };
  useLayoutEffect(() => {
    measure();
    const watch = new ResizeObserver(measure);
    if (box.current) watch.observe(box.current);
    return () => watch.disconnect();
  }, []);
  // The focused account stays drawn wherever the list scrolls; Tab moves it to the next account
  // even when that one is not drawn yet.
  const [kept, setKept] = useState<number | undefined>(undefined);
  const [focusRow, setFocusRow] = useState<number | undefined>(undefined);
  useLayoutEffect(() => {
    if (focusRow === undefined) return;
    box.current?.querySelector<HTMLElement>(`[data-row="${focusRow}"]`)?.focus();
    setFocusRow(undefined);
  }, [focusRow]);
  const rowOf = (target: EventTarget | null) => {
    const row = target instanceof HTMLElement ? target.closest<HTMLElement>("[data-row]") : null;
    return row ? Number(row.dataset.row) : undefined;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const from = rowOf(event.target);
    if (keyName(event) !== "Tab" || event.ctrlKey || event.altKey || event.metaKey || from === undefined) return;
    const to = nextAccountRow(list, from, event.shiftKey ? -1 : 1);
    if (to === undefined) return;
    event.preventDefault();
    setKept(to);
    setFocusRow(to);
  };
  // Read after the figures, which are what asks the converter for each currency's rate.
  const unrated = [...new Set(accounts.map((a) => a.currency))].filter((c) => fx.missing.has(c)).sort();
  return (
    <aside class="sidebar">
      <div class="brand">
        <span>{appName}</span>
        <FileMenu onUndo={onUndo} onRedo={onRedo} />
      </div>
      <nav
        class="accounts"
        ref={box}
        onScroll={measure}
        onKeyDown={onKeyDown}
        onFocusIn={(event) => setKept(rowOf(event.target))}
        onFocusOut={(event) => {
          if (event.relatedTarget instanceof Node && !box.current?.contains(event.relatedTarget)) setKept(undefined);
        }}
      >
        <div class="account-rows" style={{ height: `${list.height}px` }}>
          {rowsToDraw(list, view.top, view.height, kept).map((index) => {
            const row = list.rows[index];
            const top = `${list.tops[index]}px`;
            if (row.kind === "heading")
              return (
                <h3 key={`h${index}`} style={{ top }}>
                  <span title={row.heading}>{row.heading}</span>
                  <Money v={row.total} cur={fx.base} />
                </h3>
              );
            const { account, value } = row.entry;
            return (
              <button
                key={account.id}
                data-row={index}
                style={{ top }}
                class={isAccountActive(account.id, shown) ? "active" : undefined}
                title={account.name}
                onClick={() => nav(accountTarget(account))}
              >
                <span>{account.name}</span>
                <Money v={value} cur={account.currency} />
              </button>
            );
          })}
        </div>
      </nav>
      <div class="networth">
        <span>Net worth</span>
        <Money v={netWorth} cur={fx.base} />
      </div>
      {unrated.length > 0 && <div class="fx-missing">No rate for {unrated.join(", ")}: counted at 1</div>}
      <button class="add" onClick={onAddAccount}>
        + Add account
      </button>
      <nav class="views">
        {offeredViewButtons().map((button) => (
          <button key={button.label} class={isButtonActive(button, shown) ? "active" : undefined} onClick={() => nav(button.target)}>
            <span>{button.label}</span>
            {button.target.name === "bills" && dueCount > 0 && <span class="badge">{dueCount}</span>}
          </button>
        ))}
      </nav>
    </aside>
  );
}
