// An imported account's balance on the statement's date against the balance the file's statement
// gave; a difference can be closed by one balance adjustment.

import { formatMoney } from "../../core/money";
import { addBalanceAdjustment, balanceDifference } from "../../core/reconcile";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";

interface BalanceCheckProps {
  accountId: number;
  /** In the account's minor units. */
  target: { amount: number; date: string };
  name: string;
  /** The account's currency. */
  currency: string;
}

export function BalanceCheck({ accountId, target, name, currency }: BalanceCheckProps) {
  const { db, version, act } = useApp()!;
  const difference = useAsync(() => balanceDifference(db, accountId, target), [db, accountId, version]);
  if (difference === undefined) return null;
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
            {money(difference)}). Usually the opening balance or older transactions are missing.
          </p>
          <button onClick={() => void act((t) => addBalanceAdjustment(t, accountId, difference, target.date), "Balance adjustment")}>
            Add a {money(difference)} balance adjustment
          </button>
        </>
      )}
    </div>
  );
}
