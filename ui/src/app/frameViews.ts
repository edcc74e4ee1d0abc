// The views the frame can show, by name, and the sidebar's view buttons. A view appears in the
// frame (and its button in the sidebar) once its component is listed in `frameViews`.

import type { ComponentType } from "preact";
import type { NavTarget, ViewName } from "./appContext";
import { CategoriesView } from "./CategoriesView";
import { RegisterView } from "./register/RegisterView";
import { SettingsView } from "./SettingsView";
import { WelcomeView } from "./WelcomeView";

export interface ViewProps {
  accountId?: number;
}

export const frameViews: Partial<Record<ViewName, ComponentType<ViewProps>>> = {
  register: RegisterView,
  categories: CategoriesView,
  settings: SettingsView,
  welcome: WelcomeView,
};

export interface ViewButton {
  label: string;
  target: NavTarget;
}

export const viewButtons: readonly ViewButton[] = [
  { label: "Portfolio", target: { name: "investments" } },
  { label: "Reports", target: { name: "reports" } },
  { label: "Bills & reminders", target: { name: "bills" } },
  { label: "Budget", target: { name: "budgets" } },
  { label: "Cash-flow forecast", target: { name: "forecast" } },
  { label: "Loan calculator", target: { name: "loan" } },
  { label: "Import", target: { name: "import" } },
  { label: "Categories", target: { name: "categories" } },
  { label: "Settings", target: { name: "settings" } },
];

/** A view button is active on its view without an account (absent or 0). */
export function isButtonActive(button: ViewButton, shown: NavTarget): boolean {
  return shown.name === button.target.name && !shown.accountId;
}

/** An account's button is active while its register or its portfolio is shown. */
export function isAccountActive(accountId: number, shown: NavTarget): boolean {
  return (shown.name === "register" || shown.name === "investments") && shown.accountId === accountId;
}

/** Before the first navigation: the first open checking account, else the first open non-investment one, else the first open one. */
export function defaultTarget(accounts: readonly { id: number; type: string; closed: number }[]): NavTarget {
  const open = accounts.filter((a) => !a.closed);
  const first = open.find((a) => a.type === "checking") ?? open.find((a) => a.type !== "investment") ?? open[0];
  return first ? { name: "register", accountId: first.id } : { name: "welcome" };
}
