// One account's investment entries, newest first (further pages as the table's end comes into
// view), each deleted with its cash side by "✕". Entries are not edited here; a new one comes from
// "+ Transaction".

import { useState } from "preact/hooks";
import { formatAmount } from "../../core/money";
import { useApp } from "../../kit/appContext";
import { DeleteQuestion } from "../../kit/DeleteQuestion";
import { deleteInvestmentTxn } from "../investmentTxns";
import { type InvAction, invActionLabels } from "../invTxns";
import { securityLabel } from "../securities";
import { formatPrice, formatShares } from "./portfolioText";
import type { InvestmentTxnRows } from "./useInvestmentTxnRows";

interface InvestmentTxnTableProps {
  txns: InvestmentTxnRows;
  currency: string;
}

const unlessZero = (n: number, text: (n: number) => string) => (n === 0 ? "" : text(n));

export function InvestmentTxnTable({ txns, currency }: InvestmentTxnTableProps) {
  const { act } = useApp()!;
  const { rows, end } = txns;
  const amount = (minor: number) => formatAmount(minor, currency);
  const [deleting, setDeleting] = useState<number | null>(null);
  return (
    <>
      <table class="table compact inv-txns">
        <thead>
          <tr>
            <th>Date</th>
            <th>Action</th>
            <th>Security</th>
            <th class="r">Shares</th>
            <th class="r">Price</th>
            <th class="r">Fee</th>
            <th class="r">Amount</th>
            <th>Memo</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows?.map((t) => (
            <tr key={t.id}>
              <td class="nowrap">{t.date}</td>
              <td class="nowrap">{invActionLabels[t.action as InvAction] ?? t.action}</td>
              <td class="security cut" title={t.security}>
                {securityLabel({ symbol: t.symbol, name: t.security })}
              </td>
              <td class="r num">{unlessZero(t.qty, formatShares)}</td>
              <td class="r num">{unlessZero(t.price, formatPrice)}</td>
              <td class="r num">{unlessZero(t.fee, amount)}</td>
              <td class="r num">{unlessZero(t.amount, amount)}</td>
              <td class="muted memo cut" title={t.memo ?? undefined}>
                {t.memo ?? ""}
              </td>
              <td class="r">
                <button class="ghost small" title="Delete" aria-label="Delete" onClick={() => setDeleting(t.id)}>
                  ✕
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div ref={end} class="rows-end" />
      {deleting !== null && (
        <DeleteQuestion
          title="Delete investment transaction?"
          onClose={() => setDeleting(null)}
          onDelete={() => void act((tx) => deleteInvestmentTxn(tx, deleting), "Delete investment transaction")}
        >
          This also removes its cash side.
        </DeleteQuestion>
      )}
    </>
  );
}
