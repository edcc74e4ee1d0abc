// The date order of QIF and CSV files: chosen before a file is read, and changed from the preview
// of a QIF file, where it says when the file's own dates show another order.

import type { DateOrder } from "../../core/dates";
import { countText } from "../../kit/countText";

const dateOrders: [DateOrder, string][] = [
  ["MDY", "MM/DD/YY (US)"],
  ["DMY", "DD/MM/YY"],
  ["YMD", "YYYY-MM-DD"],
];

const orderText = (order: DateOrder) => dateOrders.find(([o]) => o === order)![1];

export function DateOrderSelect({ order, onOrder, label = "Dates in QIF/CSV" }: { order: DateOrder; onOrder: (order: DateOrder) => void; label?: string }) {
  return (
    <label>
      {label}{" "}
      <select value={order} onChange={(e) => onOrder(e.currentTarget.value as DateOrder)}>
        {dateOrders.map(([value, text]) => (
          <option key={value} value={value}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

interface DateOrderCardProps {
  order: DateOrder;
  better: DateOrder | null;
  /** How many dates the chosen order cannot read, where that was counted. */
  unread?: number;
  onOrder: (order: DateOrder) => void;
}

/** The order of a chosen QIF file, and the order its dates show when the chosen one fails on some. */
export function DateOrderCard({ order, better, unread, onOrder }: DateOrderCardProps) {
  return (
    <div class={`card row-flex date-order${better ? " warn" : ""}`}>
      <DateOrderSelect order={order} onOrder={onOrder} label="Dates in this file" />
      {better && (
        <>
          <span>
            {unread === undefined ? "Some dates" : countText(unread, "date", "dates")} in this file cannot be read as {orderText(order)}, but all of them
            read as {orderText(better)}: entries may be missing or have day and month swapped.
          </span>
          <button onClick={() => onOrder(better)}>Read dates as {orderText(better)}</button>
        </>
      )}
    </div>
  );
}
