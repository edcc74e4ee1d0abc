// One account of the file in the preview: what it holds, where it goes (an account of the books or
// a new one with its name, type and, when the file names no currency, its currency), why it cannot
// go there when it cannot, and its entries.
// While the preview is read again the card shows the target chosen, and its entries, read for the
// earlier one, wait dimmed and take no tick; while it is imported nothing of it changes.

import { memo } from "preact/compat";
import { type AccountType, accountTypes } from "../../core/accounts";
import { useApp } from "../../kit/appContext";
import { accountTypeLabel } from "../../kit/accountTypeLabel";
import { CurrencySelect } from "../../kit/CurrencySelect";
import type { PreviewAccount } from "../importPreview";
import { previewAccountLine } from "../importScreenTexts";
import type { EntryKind } from "../previewEdits";
import { previewTargetRefusal } from "../targetFit";
import { PreviewTable } from "./PreviewTable";
import { TargetSelect } from "./TargetSelect";

/** What a card changes in the preview, for the account of the file at `i`. */
export interface CardActions {
  retarget: (i: number, id: number | null) => void;
  nameNewAccount: (i: number, fields: { name?: string; type?: AccountType }) => void;
  /** Reads the preview again with the new account in that currency. */
  chooseCurrency: (i: number, currency: string) => void;
  include: (i: number, kind: EntryKind, index: number, include: boolean) => void;
}

interface PreviewAccountCardProps {
  /** The account's place in the file. */
  index: number;
  account: PreviewAccount;
  /** The target the person chose last (null: a new account); while reading, not yet the account's. */
  chosen: number | null;
  reading: boolean;
  committing: boolean;
  actions: CardActions;
}

export const PreviewAccountCard = memo(function PreviewAccountCard({ index, account, chosen, reading, committing, actions }: PreviewAccountCardProps) {
  const { accounts } = useApp()!;
  const { source } = account;
  const heading = source.name ?? "Account in file";
  const isNew = chosen === null && account.targetId === undefined;
  // A target an undo took away is shown as none until the preview is read again: set to a value
  // no option holds, the box would show nothing, and keep showing nothing once "" is its value.
  const target = chosen !== null && accounts.some((a) => a.id === chosen) ? chosen : "";
  const refusal = reading ? null : previewTargetRefusal(account, accounts.find((a) => a.id === account.targetId));
  const fixed = reading || committing;
  const onNewAccount = (fields: { name?: string; type?: AccountType }) => actions.nameNewAccount(index, fields);
  return (
    <div class="card preview-account" aria-busy={reading}>
      <div class="card-head">
        <div>
          <h3>{heading}</h3>
          <span class="muted small">{previewAccountLine(account)}</span>
        </div>
        <div class="row-flex target">
          <label>
            →{" "}
            <TargetSelect
              label={`Target of ${heading}`}
              value={target}
              accounts={accounts}
              disabled={committing}
              onChange={(id) => actions.retarget(index, id)}
            />
          </label>
          {isNew && (
            <>
              <input aria-label={`New account name for ${heading}`} value={account.name} disabled={fixed} onInput={(e) => onNewAccount({ name: e.currentTarget.value })} />
              <select
                aria-label={`New account type for ${heading}`}
                value={account.type}
                disabled={fixed}
                onChange={(e) => onNewAccount({ type: e.currentTarget.value as AccountType })}
              >
                {accountTypes.map((type) => (
                  <option key={type} value={type}>
                    {accountTypeLabel(type)}
                  </option>
                ))}
              </select>
              {source.currency === undefined && (
                <CurrencySelect
                  label={`New account currency for ${heading}`}
                  value={account.currency}
                  disabled={fixed}
                  onChange={(currency) => actions.chooseCurrency(index, currency)}
                />
              )}
            </>
          )}
        </div>
      </div>
      {refusal && <p class="warn-text">{refusal}</p>}
      <PreviewTable account={account} fixed={fixed} onInclude={(kind, at, include) => actions.include(index, kind, at, include)} />
    </div>
  );
});
