// The amount a transfer's other side takes in an account of another currency, typed in that
// currency. Its words follow the money: a payment arrives in that account, a deposit leaves it.

import type { AccountRow } from "../core/accounts";

/** What the field asks for, by the sign of this side's amount. */
export function arrivalLabel(target: Pick<AccountRow, "name" | "currency">, amount: number): string {
  const account = `${target.name} (${target.currency})`;
  return amount > 0 ? `Amount leaving ${account}` : `Amount arriving in ${account}`;
}

interface ArrivalFieldProps {
  target: AccountRow;
  /** This side's amount. */
  amount: number;
  /** The input's accessible name. */
  name: string;
  value: string;
  placeholder: string;
  onText: (text: string) => void;
}

export function ArrivalField({ target, amount, name, value, placeholder, onText }: ArrivalFieldProps) {
  return (
    <div class="xfer-cur">
      {arrivalLabel(target, amount)}{" "}
      <input aria-label={name} class="num" placeholder={placeholder} value={value} onInput={(e) => onText(e.currentTarget.value)} />
    </div>
  );
}
