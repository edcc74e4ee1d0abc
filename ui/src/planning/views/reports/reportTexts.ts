// The percentage texts of the report tables.

/** A month's savings: (income − expense) ÷ income as a whole percentage, halves away from zero; "—" without income. */
export function savingsRate(income: number, expense: number): string {
  if (income === 0) return "—";
  const rate = ((income - expense) / income) * 100;
  return `${Math.sign(rate) * Math.round(Math.abs(rate))}%`;
}

/** A category's share of the top-level total, to one decimal; 0% when there is no total. */
export function shareOfTotal(total: number, whole: number): string {
  return whole === 0 ? "0%" : `${((total / whole) * 100).toFixed(1)}%`;
}
