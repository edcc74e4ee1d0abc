// Account types are stored in lower case ("checking"); on screen they read as words of their own.

import type { AccountType } from "../core/accounts";

export function accountTypeLabel(type: AccountType): string {
  return type.charAt(0).toUpperCase() + type.slice(1);
}
