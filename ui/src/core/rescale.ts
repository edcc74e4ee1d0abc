// The one-time rescale of stored amounts that goes with migration 6. Before version 6 every amount
// was stored in hundredths of its currency unit whatever the currency; from version 6 on amounts are
// minor units of the currency of the account they belong to. Splits follow their transaction's
// account. SQLite's ROUND takes halves away from zero here (-1.5 yen becomes -2).

import { threeDigitCurrencies, zeroDigitCurrencies } from "./money";

const codeList = (codes: readonly string[]) => codes.map((c) => `'${c}'`).join(",");

// Per account, the factor from hundredths to minor units; NULL where it is 1 (nothing to do).
const accountFactors =
  `(SELECT id, CASE WHEN upper(currency) IN (${codeList(zeroDigitCurrencies)}) THEN 0.01` +
  ` WHEN upper(currency) IN (${codeList(threeDigitCurrencies)}) THEN 10 END AS f FROM accounts) AS r`;

/** The rescale as one script; migration 6 runs it in the transaction that sets the version. */
export const rescaleToMinorUnitsSql = [
  `UPDATE transactions SET amount = ROUND(transactions.amount * r.f) FROM ${accountFactors} WHERE r.id = transactions.account_id AND r.f IS NOT NULL;`,
  `UPDATE splits SET amount = ROUND(splits.amount * r.f) FROM ${accountFactors} JOIN transactions t ON t.account_id = r.id WHERE t.id = splits.txn_id AND r.f IS NOT NULL;`,
  `UPDATE inv_txns SET amount = ROUND(inv_txns.amount * r.f), fee = ROUND(inv_txns.fee * r.f) FROM ${accountFactors} WHERE r.id = inv_txns.account_id AND r.f IS NOT NULL;`,
  `UPDATE recurring SET amount = ROUND(recurring.amount * r.f) FROM ${accountFactors} WHERE r.id = recurring.account_id AND r.f IS NOT NULL;`,
].join("\n");
