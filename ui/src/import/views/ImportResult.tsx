// After a commit: what was written (once undone, that nothing of it stays), and for each imported
// account whose file carried share balances or a statement balance, the holdings check and the
// balance check, a few accounts at a time for a download of many.

import { listAccounts } from "../../core/accounts";
import { rescaleMinor } from "../../core/money";
import { useApp } from "../../kit/appContext";
import { countText, groupDigits } from "../../kit/countText";
import { useAsync } from "../../kit/useAsync";
import { useGrowingCount } from "../../kit/useGrowingCount";
import { changesLeft } from "../bankChanges";
import type { ImportCounts } from "../commitImport";
import type { ImportPreview, PreviewAccount } from "../importPreview";
import { importUndoneText, namesAddedText } from "../importScreenTexts";
import { BalanceCheck } from "./BalanceCheck";
import { HoldingsCheck } from "./HoldingsCheck";

interface ImportResultProps {
  counts: ImportCounts;
  preview: ImportPreview;
  /** The import has since been undone: nothing of it is in the books. */
  undone: boolean;
  onAnother: () => void;
}

/** Accounts whose checks are drawn in one frame. */
const checksAtOnce = 20;

export function ImportResult({ counts, preview, undone, onAnother }: ImportResultProps) {
  const { db } = useApp()!;
  // Only accounts with a check to show are drawn: a file of many accounts mostly has none.
  const checked = preview.accounts.flatMap((account, i) => (account.source.holdings || account.source.balance ? [{ account, i }] : []));
  // Read here, not from the frame, whose lists may not hold the accounts the import just made.
  const currencies = useAsync(
    async () => (checked.length === 0 ? new Map<number, string>() : new Map((await listAccounts(db)).map((a) => [a.id, a.currency]))),
    [db, counts],
  );
  return (
    <>
      <div class="card">
        {undone ? <p>{importUndoneText}</p> : <Written counts={counts} listsAlone={preview.accounts.length === 0} />}
        <button class="primary" onClick={onAnother}>
          Import another file
        </button>
      </div>
      {currencies && !undone && <AccountChecks counts={counts} preview={preview} checked={checked} currencies={currencies} />}
    </>
  );
}

interface ChecksProps {
  counts: ImportCounts;
  preview: ImportPreview;
  /** The accounts with a check to show, each with its place in the preview. */
  checked: readonly { account: PreviewAccount; i: number }[];
  currencies: ReadonlyMap<number, string>;
}

/** The checks of each imported account that has one, `currencies` giving each account's currency. */
function AccountChecks({ counts, preview, checked, currencies }: ChecksProps) {
  const drawn = useGrowingCount(checked.length, checksAtOnce);
  return (
    <>
      {checked.slice(0, drawn).map(({ account: { source, name }, i }) => {
        const accountId = counts.accountIds[i];
        // The statement balance is in the file's digits; the account's may differ.
        const currency = currencies.get(accountId) ?? "USD";
        const balance = source.balance && { ...source.balance, amount: rescaleMinor(source.balance.amount, source.currency ?? "USD", currency) };
        return (
          <div key={i}>
            {source.holdings && <HoldingsCheck accountId={accountId} target={source.holdings} name={name} />}
            {balance && <BalanceCheck accountId={accountId} target={balance} name={name} currency={currency} left={changesLeft(preview.accounts[i])} />}
          </div>
        );
      })}
    </>
  );
}

function Written({ counts, listsAlone }: { counts: ImportCounts; listsAlone: boolean }) {
  if (listsAlone) return <p>{namesAddedText(counts.names)}</p>;
  return (
    <p>
      <b>{countText(counts.transactions, "transaction", "transactions")}</b> and{" "}
      <b>{countText(counts.investments, "investment transaction", "investment transactions")}</b> imported;{" "}
      {counts.updated > 0 && (
        <>
          <b>{countText(counts.updated, "booked transaction", "booked transactions")}</b> given the bank's changed figures;{" "}
        </>
      )}
      <b>{groupDigits(counts.skipped)}</b> skipped; <b>{countText(counts.accountsCreated, "account", "accounts")}</b> created.
    </p>
  );
}
