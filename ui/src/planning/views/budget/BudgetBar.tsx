// A budget's progress: the fill covers the share spent (at most the whole bar), red once over, amber
// when ahead of an even pace; the pace marker shows where an even pace would be today.

interface BudgetBarProps {
  ratio: number;
  /** The share due by today, in the current month only. */
  pace?: number;
}

/** How far spending may run ahead of the pace before the bar says so. */
const aheadMargin = 0.05;

export function BudgetBar({ ratio, pace }: BudgetBarProps) {
  const mark = ratio > 1 ? " over" : pace !== undefined && ratio > pace + aheadMargin ? " ahead" : "";
  const share = (x: number) => `${Math.min(1, Math.max(0, x)) * 100}%`;
  return (
    <div class="budget-bar" title={`${Math.round(ratio * 100)}%`}>
      <div class={`budget-fill${mark}`} style={{ width: share(ratio) }} />
      {pace !== undefined && <div class="budget-pace" style={{ left: share(pace) }} title="Where spending would be at an even pace today" />}
    </div>
  );
}
