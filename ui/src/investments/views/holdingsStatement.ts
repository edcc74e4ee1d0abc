// The statement that the holdings-matching dialog compares with, when the user types it: the held
// positions, each with the shares typed for its security's name once that input was edited (an
// emptied one counts 0), and one extra position typed by symbol. Typed shares that are no number
// are refused in words: read as 0 they would offer to remove the whole position.

import { parseTypedNumber } from "../../core/money";
import { countText } from "../../kit/countText";
import type { Holding } from "../holdings";
import type { StatementPosition } from "../holdingsMatch";
import type { SecurityRow } from "../securities";

export interface TypedStatement {
  /** Security name → the typed shares; a name appears once its input was edited. */
  shares: ReadonlyMap<string, string>;
  extraSymbol: string;
  extraShares: string;
}

export const blankStatement: TypedStatement = { shares: new Map(), extraSymbol: "", extraShares: "" };

/** The account's holdings as statement positions. */
export function heldPositions(holdings: readonly Holding[], secs: ReadonlyMap<number, SecurityRow>): StatementPosition[] {
  return holdings.map((h) => {
    const sec = secs.get(h.securityId);
    return { security: sec?.name ?? "", symbol: sec?.symbol ?? undefined, qty: h.qty };
  });
}

export function statementPositions(held: readonly StatementPosition[], typed: TypedStatement): StatementPosition[] {
  const positions = held.map((p) => {
    const text = typed.shares.get(p.security);
    return text === undefined ? p : { ...p, qty: parseTypedNumber(text) ?? 0 };
  });
  const symbol = typed.extraSymbol.trim().toUpperCase();
  const extra = parseTypedNumber(typed.extraShares) ?? 0;
  if (symbol !== "" && extra !== 0) positions.push({ security: symbol, symbol, qty: extra });
  return positions;
}

/** The message for the first typed shares that are no number, named as their input is, or null when every one reads (or is empty). */
export function statementProblem(held: readonly StatementPosition[], typed: TypedStatement): string | null {
  const inputs = [
    ...held.map((p) => [`Statement shares ${p.symbol || p.security}`, typed.shares.get(p.security) ?? ""]),
    ["Other symbol's shares", typed.extraShares],
  ];
  const unread = inputs.find(([, text]) => text.trim() !== "" && parseTypedNumber(text) === null);
  return unread ? `${unread[0]}: “${unread[1].trim()}” is not a number` : null;
}

export function adjustmentNotice(count: number): string {
  return `Added ${countText(count, "adjustment", "adjustments")}`;
}
