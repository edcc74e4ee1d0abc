// Reading the add-account form. An amount owed is stored negative whatever sign was typed; a balance
// or an "As of" date that cannot be read is refused rather than saved as 0 or as today.

import { type AccountType, type NewAccount, owedTypes } from "../core/accounts";
import { parseTypedDate } from "../core/dates";
import { readAmount } from "../kit/readAmount";

export interface AccountForm {
  name: string;
  type: AccountType;
  balance: string;
  date: string;
  currency: string;
}

/** The account the form describes; throws the message to show when a field cannot be read. */
export function readAccountForm(form: AccountForm): NewAccount {
  if (form.name.trim() === "") throw new Error("Name is required");
  const typed = readAmount(form.balance, form.currency);
  const openingBalance = owedTypes.includes(form.type) ? -Math.abs(typed) : typed;
  const openingDate = parseTypedDate(form.date);
  if (openingBalance !== 0 && openingDate === null) throw new Error("Enter a valid “As of” date");
  return { name: form.name, type: form.type, currency: form.currency, openingBalance, openingDate: openingDate ?? undefined };
}

