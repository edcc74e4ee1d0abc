// What the application frame shares with every view: the open file, the version views reload on,
// navigation, labelled changes, toasts, and the account and category lists with the converter.

import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { AccountRow } from "../core/accounts";
import type { CategoryRow } from "../core/categories";
import type { ChangeLog } from "../core/changeSet";
import type { Db, TxFn } from "../core/db";
import type { FxConverter } from "../core/fx";

export type ViewName =
  | "register"
  | "investments"
  | "reports"
  | "bills"
  | "budgets"
  | "forecast"
  | "loan"
  | "import"
  | "categories"
  | "settings"
  | "welcome";

export interface NavTarget {
  name: ViewName;
  accountId?: number;
  /** The schedule the bills page shows with the focus on it. */
  recurringId?: number;
}

export interface AppContextValue {
  db: Db;
  dbPath: string;
  version: number;
  /** What each version changed: views reload only what a change touched. */
  changes: ChangeLog;
  refresh: () => void;
  nav: (target: NavTarget) => void;
  /** Runs fn as one labelled, undoable change; false (with a toast) when it failed and was rolled back. */
  act: (fn: TxFn<unknown>, label?: string) => Promise<boolean>;
  notify: (text: string) => void;
  accounts: AccountRow[];
  cats: CategoryRow[];
  fx: FxConverter;
  catPath: Map<number, string>;
  acctName: Map<number, string>;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue | null {
  return useContext(AppContext);
}
