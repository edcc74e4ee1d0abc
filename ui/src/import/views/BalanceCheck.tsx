// An imported account's balance on the statement's date against the balance the file's statement
// gave; what the bank changed in transactions the user left as booked is counted out of the
// difference, and the rest can be closed by one balance adjustment.

import { formatMoney } from "../../core/money";
import { addBalanceAdjustment, balanceDifference } from "../../core/reconcile";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { type BankChange, explainedByChanges } from "../bankChanges";
import { balanceGapText } from "../importScreenTexts";

interface BalanceCheckProps {
  accountId: number;
  /** In the account's minor units. */
  target: { amount: number; date: string };
  name: string;
  /** The account's currency. */
  currency: string;
  /** The bank's changes to booked transactions that the import left as they were. */
  left: readonly BankChange[];
}

export function BalanceCheck({ accountId, target, name, currency, left }: BalanceCheckProps) {
  const { db, version, act } = useApp()!;
  const check = useAsync(
    async () => ({ difference: await balanceDifference(db, accountId, target), explained: await explainedByChanges(db, left, target.date) }),
    [db, accountId, version],
  );
  if (check === undefined) return null;
  const { difference, explained } = check;
  const rest = difference - explained.amount;
  const money = (v: number) => formatMoney(v, currency);
  return (
    <div class="card check">
      <h3>{name}: balance check</h3>
      {difference === 0 ? (
        <p class="ok">
          ✓ Balance on {target.date} matches the bank ({money(target.amount)}).
        </p>
      ) : (
        <>
          <p>
            The bank says {money(target.amount)} on {target.date}; this account shows {money(target.amount - difference)} (difference{" "}
            {money(difference)}). {balanceGapText({ count: explained.count, amount: money(explained.amount) }, rest === 0 ? null : money(rest))}
          </p>
          {rest !== 0 && (
            <button onClick={() => void act((t) => addBalanceAdjustment(t, accountId, rest, target.date), "Balance adjustment")}>
              Add a {money(rest)} balance adjustment
            </button>
          )}
        </>
      )}
    </div>
  );
}
