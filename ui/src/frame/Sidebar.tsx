// The frame's sidebar: brand with the File menu, account groups with their totals, net worth and the view buttons.

import type { AccountRow } from "../core/accounts";
import { localToday } from "../core/dates";
import type { FxConverter } from "../core/fx";
import type { NavTarget } from "../kit/appContext";
import { appName } from "../kit/appName";
import { FileMenu } from "./FileMenu";
import { accountTarget, isAccountActive, isButtonActive, offeredViewButtons } from "../kit/frameViews";
import { Money } from "../kit/Money";
import { sidebarFigures } from "./sidebarGroups";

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
  const { groups, netWorth } = sidebarFigures(accounts, holdings, fx, localToday());
  // Read after the figures, which are what asks the converter for each currency's rate.
  const unrated = [...new Set(accounts.map((a) => a.currency))].filter((c) => fx.missing.has(c)).sort();
  return (
    <aside class="sidebar">
      <div class="brand">
        <span>{appName}</span>
        <FileMenu onUndo={onUndo} onRedo={onRedo} />
      </div>
      <nav class="accounts">
        {groups.map((group) => (
          <section key={group.heading}>
            <h3>
              <span title={group.heading}>{group.heading}</span>
              <Money v={group.total} cur={fx.base} />
            </h3>
            {group.accounts.map(({ account, value }) => (
              <button
                key={account.id}
                class={isAccountActive(account.id, shown) ? "active" : undefined}
                title={account.name}
                onClick={() => nav(accountTarget(account))}
              >
                <span>{account.name}</span>
                <Money v={value} cur={account.currency} />
              </button>
            ))}
          </section>
        ))}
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
