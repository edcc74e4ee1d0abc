// The frame every money chart is drawn in: the fixed drawing space scaled to its card's width, the
// grid line and short amount label of each tick, the chart's time labels along the bottom, and the
// chart's own marks on top.

import type { ComponentChildren } from "preact";
import { chartHeight, chartWidth, gridLines, plotLeft, plotRight, type TimeMark, timeLabelY } from "../chartFrame";
import type { ChartScale } from "../niceScale";

interface ChartFrameProps {
  scale: ChartScale;
  /** The currency of the amount labels. */
  cur: string;
  /** The picture's accessible name. */
  label: string;
  /** Classes beside "chart". */
  kind?: string;
  times: readonly TimeMark[];
  children?: ComponentChildren;
}

export function ChartFrame({ scale, cur, label, kind, times, children }: ChartFrameProps) {
  return (
    <svg class={kind ? `chart ${kind}` : "chart"} viewBox={`0 0 ${chartWidth} ${chartHeight}`} role="img" aria-label={label}>
      {gridLines(scale, cur).map((line) => (
        <g key={line.value}>
          <line class="gridline" x1={plotLeft} x2={plotRight} y1={line.y} y2={line.y} />
          <text class="amount-label" x={line.labelX} y={line.labelY} text-anchor="end">
            {line.label}
          </text>
        </g>
      ))}
      {times.map((t) => (
        <text key={t.text} class="time-label" x={t.x} y={timeLabelY} text-anchor="middle">
          {t.text}
        </text>
      ))}
      {children}
    </svg>
  );
}
