// An account's name in Settings, saved when the field is left.

import { useRef } from "preact/hooks";
import { type AccountRow, updateAccount } from "../core/accounts";
import { useApp } from "../kit/appContext";
import { useLeaveSavedField } from "../kit/useLeaveSavedField";

export function AccountNameField({ account }: { account: AccountRow }) {
  const { act } = useApp()!;
  const field = useRef<HTMLInputElement>(null);
  const onBlur = useLeaveSavedField(
    `the new name of ${account.name}`,
    () => field.current?.value ?? account.name,
    account.name,
    (name) => act((t) => updateAccount(t, account.id, { name })),
    (name) => name.trim() !== "",
  );

  return (
    // Keyed by the stored name: an undone rename shows again, a refused one keeps what was typed.
    <input key={account.name} ref={field} aria-label="Account name" defaultValue={account.name} onBlur={onBlur} />
  );
}
