// A chart's legend: one swatch per series, in the series' own class, beside its name.

export function ChartLegend({ series }: { series: readonly (readonly [kind: string, name: string])[] }) {
  return (
    <div class="legend">
      {series.map(([kind, name]) => (
        <span key={kind}>
          <i class={kind} /> {name}
        </span>
      ))}
    </div>
  );
}
