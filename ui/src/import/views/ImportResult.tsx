// After a commit: what was written, and for each imported account whose file carried share
// balances or a statement balance, the holdings check and the balance check.

import { listAccounts } from "../../core/accounts";
import { rescaleMinor } from "../../core/money";
import { useApp } from "../../kit/appContext";
import { countText, groupDigits } from "../../kit/countText";
import { useAsync } from "../../kit/useAsync";
import type { ImportCounts } from "../commitImport";
import type { ImportPreview } from "../importPreview";
import { BalanceCheck } from "./BalanceCheck";
import { HoldingsCheck } from "./HoldingsCheck";

interface ImportResultProps {
  counts: ImportCounts;
  preview: ImportPreview;
  onAnother: () => void;
}

export function ImportResult({ counts, preview, onAnother }: ImportResultProps) {
  const { db } = useApp()!;
  // Read here, not from the frame, whose lists may not hold the accounts the import just made.
  const currencies = useAsync(async () => new Map((await listAccounts(db)).map((a) => [a.id, a.currency])), [db, counts]);
  return (
    <>
      <div class="card">
        <p>
          <b>{countText(counts.transactions, "transaction", "transactions")}</b> and{" "}
          <b>{countText(counts.investments, "investment transaction", "investment transactions")}</b> imported;{" "}
          <b>{groupDigits(counts.skipped)}</b> skipped; <b>{countText(counts.accountsCreated, "account", "accounts")}</b> created.
        </p>
        <button class="primary" onClick={onAnother}>
          Import another file
        </button>
      </div>
      {currencies &&
        preview.accounts.map(({ source, name }, i) => {
          const accountId = counts.accountIds[i];
          // The statement balance is in the file's digits; the account's may differ.
          const currency = currencies.get(accountId) ?? "USD";
          const balance = source.balance && { ...source.balance, amount: rescaleMinor(source.balance.amount, source.currency ?? "USD", currency) };
          return (
            <div key={i}>
              {source.holdings && <HoldingsCheck accountId={accountId} target={source.holdings} name={name} />}
              {balance && <BalanceCheck accountId={accountId} target={balance} name={name} currency={currency} />}
            </div>
          );
        })}
    </>
  );
}
