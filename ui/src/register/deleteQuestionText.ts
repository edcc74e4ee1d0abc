// What the delete question says will happen beyond the transaction: which other sides of its
// transfers go with it, which split keeps its other lines and what it then amounts to, and whether an
// investment entry goes too.

import type { DeletionEffects, OtherSide } from "../core/deletionEffects";
import { formatMoney } from "../core/money";

const money = (amount: number, side: OtherSide) => formatMoney(amount, side.currency);

/** "a", "a and b", "a, b and c". */
function listed(parts: readonly string[]): string {
  return parts.length < 2 ? parts.join("") : `${parts.slice(0, -1).join(", ")} and ${parts[parts.length - 1]}`;
}

function wholeSides(sides: readonly OtherSide[]): string | null {
  if (sides.length === 0) return null;
  const each = sides.map((side) => `${money(side.amount, side)} in ${side.account}`);
  return sides.length === 1
    ? `The other side of its transfer, ${each[0]}, is deleted too.`
    : `The other sides of its transfers are deleted too: ${listed(each)}.`;
}

function keptSplit(side: OtherSide, left: number): string {
  const payee = side.payee ? ` (${side.payee})` : "";
  return (
    `In ${side.account}, the split transaction of ${side.date}${payee} keeps its other lines: only its transfer line of ` +
    `${money(side.removed, side)} goes, and it becomes ${money(left, side)} instead of ${money(side.amount, side)}.`
  );
}

export function deleteQuestionText({ sides, investmentEntry }: DeletionEffects): string {
  const sentences = [
    wholeSides(sides.filter((side) => side.left === null)),
    ...sides.flatMap((side) => (side.left === null ? [] : [keptSplit(side, side.left)])),
    investmentEntry ? "It is the cash side of an investment entry, which is deleted too." : null,
  ].filter((sentence) => sentence !== null);
  return sentences.length === 0 ? "No other transaction changes." : sentences.join(" ");
}
