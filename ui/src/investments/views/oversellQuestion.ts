// A sale of more shares than the account holds on its date realizes gains on the shares held only:
// the shares beyond them have no cost basis and their part of the proceeds reaches the account's
// cash but no capital gain. Before such a sale is saved the user is told so and asked.

import type { Db } from "../../core/db";
import { formatMoney, roundHalfUp } from "../../core/money";
import { countNoun } from "../../kit/countText";
import { openLots } from "../holdings";
import { invAmount } from "../invTxns";
import { roundShares, shareEpsilon } from "../lots";
import type { SecurityRow } from "../securities";
import { formSecurityId, type InvestmentForm, type ReadInvestment, readInvestmentForm } from "./investmentForm";
import { formatShares } from "./portfolioText";

function readOrNull(form: InvestmentForm, cur: string): ReadInvestment | null {
  try {
    return readInvestmentForm(form, cur);
  } catch {
    return null; // the save itself says what is missing
  }
}

/** The question to ask before saving the form, or null when it sells no more than is held (or is no sale). */
export async function oversellQuestion(db: Db, accountId: number, form: InvestmentForm, secs: readonly SecurityRow[], cur: string): Promise<string | null> {
  if (form.action !== "sell") return null;
  const read = readOrNull(form, cur);
  if (read === null) return null;
  const { symbol, entry } = read;
  const securityId = await formSecurityId(db, form, secs);
  const lots = securityId === null ? [] : await openLots(db, accountId, securityId, entry.date);
  const held = roundShares(lots.reduce((sum, lot) => sum + lot.qty, 0));
  const selling = entry.qty ?? 0;
  if (selling - held <= shareEpsilon) return null;
  // The lot engine shares a sale's amount among its shares; the part beyond the holding realizes nothing.
  const beyond = roundHalfUp((invAmount(entry, cur) * (selling - held)) / selling);
  const proceeds = beyond > 0 ? `; their part of the proceeds, ${formatMoney(beyond, cur)}, still comes into the account's cash` : "";
  return (
    `You hold ${formatShares(held)} ${countNoun(held, "share", "shares")} of ${symbol} on ${entry.date}. ` +
    `Shares sold beyond that get no cost basis and are left out of capital gains${proceeds}. ` +
    `Sell ${formatShares(selling)} anyway?`
  );
}
