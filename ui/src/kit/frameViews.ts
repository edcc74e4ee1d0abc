// The views the frame can show, by name, and the sidebar's view buttons. A view is offered (its
// sidebar button, and every door other views open to it) once it is registered with
// `registerViews`; until then nothing leads to it.

import type { ComponentType } from "preact";
import type { NavTarget, ViewName } from "./appContext";

export interface ViewProps {
  accountId?: number;
  recurringId?: number;
  /** Opens the frame's add-account dialog. */
  onNewAccount?: () => void;
}

const registered = new Map<ViewName, ComponentType<ViewProps>>();

/** Makes views showable by name. */
export function registerViews(views: Partial<Record<ViewName, ComponentType<ViewProps>>>): void {
  for (const [name, view] of Object.entries(views)) registered.set(name as ViewName, view);
}

export function viewOf(name: ViewName): ComponentType<ViewProps> | undefined {
  return registered.get(name);
}

export function hasView(name: ViewName): boolean {
  return registered.has(name);
}

/** Where an account's sidebar button leads: an investment account's portfolio once it exists, else its register. */
export function accountTarget(account: { id: number; type: string }): NavTarget {
  const portfolio = account.type === "investment" && hasView("investments");
  return { name: portfolio ? "investments" : "register", accountId: account.id };
}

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

/** The view buttons of the views that exist. */
export function offeredViewButtons(): ViewButton[] {
  return viewButtons.filter((button) => hasView(button.target.name));
}

/** A view button is active on its view without an account (absent or 0). */
export function isButtonActive(button: ViewButton, shown: NavTarget): boolean {
  return shown.name === button.target.name && !shown.accountId;
}

/** An account's button is active while its register or its portfolio is shown. */
export function isAccountActive(accountId: number, shown: NavTarget): boolean {
  return (shown.name === "register" || shown.name === "investments") && shown.accountId === accountId;
}

/**
 * The view to show: the chosen one while its account exists, else the default. An undo, a redo or
 * a delete may remove the shown account, and its register must not stay open to take entries.
 */
export function shownTarget(chosen: NavTarget | null, accounts: readonly { id: number; type: string; closed: number }[]): NavTarget {
  const gone = chosen?.accountId && !accounts.some((a) => a.id === chosen.accountId);
  return chosen && !gone ? chosen : defaultTarget(accounts);
}

/** Before the first navigation: the first open checking account, else the first open non-investment one, else the first open one. */
export function defaultTarget(accounts: readonly { id: number; type: string; closed: number }[]): NavTarget {
  const open = accounts.filter((a) => !a.closed);
  const first = open.find((a) => a.type === "checking") ?? open.find((a) => a.type !== "investment") ?? open[0];
  return first ? { name: "register", accountId: first.id } : { name: "welcome" };
}
