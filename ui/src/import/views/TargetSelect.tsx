// Where a preview card's entries go: a new account, or any account of the books. A download of many
// accounts shows a card for each, and a list of every account in every card would grow with the
// square of the accounts (a thousand cards of a thousand options hold the window for minutes), so
// a card lists only its choice until the person turns to it: the pointer over it, or the focus.
// The list has a width of its own, so that it keeps its size when it fills.

import type { AccountRow } from "../../core/accounts";
import { useState } from "preact/hooks";

interface TargetSelectProps {
  label: string;
  /** The chosen account's id, or "" for a new account. */
  value: number | "";
  accounts: readonly AccountRow[];
  disabled: boolean;
  onChange: (id: number | null) => void;
}

export function TargetSelect({ label, value, accounts, disabled, onChange }: TargetSelectProps) {
  const [focused, setFocused] = useState(false);
  const [pointed, setPointed] = useState(false);
  const listed = focused || pointed ? accounts : accounts.filter((a) => a.id === value);
  return (
    <select
      class="target-select"
      aria-label={label}
      value={value}
      disabled={disabled}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
      onPointerEnter={() => setPointed(true)}
      onPointerLeave={() => setPointed(false)}
      onChange={(e) => onChange(e.currentTarget.value ? Number(e.currentTarget.value) : null)}
    >
      <option value="">Create new account</option>
      {listed.map((a) => (
        <option key={a.id} value={a.id}>
          {a.name}
        </option>
      ))}
    </select>
  );
}
