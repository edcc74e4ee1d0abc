// The projected daily total in the chart frame: the zero line, the line of the totals and the
// lowest point with its amount and day as a tooltip.

import { formatMoney } from "../../../core/money";
import { plotLeft, plotRight } from "../../chartFrame";
import { ChartFrame } from "../ChartFrame";
import { ChartLegend } from "../ChartLegend";
import { forecastChartShape } from "./forecastChartShape";

interface ForecastChartProps {
  points: readonly { date: string; total: number }[];
  low: { date: string; v: number };
  cur: string;
}

export function ForecastChart({ points, low, cur }: ForecastChartProps) {
  const shape = forecastChartShape(points, low);
  if (!shape) return null;
  return (
    <div class="card">
      <div class="card-head">
        <h3>Projected balance </h3>
        <ChartLegend series={[["net", "Total"]]} />
      </div>
      <ChartFrame scale={shape.scale} cur={cur} label="Projected balance chart" kind="forecast-chart" times={shape.labels}>
        <line class="zero" x1={plotLeft} x2={plotRight} y1={shape.zeroY} y2={shape.zeroY} />
        <polyline class="ln bal" points={shape.line} />
        <circle class="low" cx={shape.low.x} cy={shape.low.y} r={4}>
          <title>{`Lowest ${formatMoney(low.v, cur)} on ${low.date}`}</title>
        </circle>
      </ChartFrame>
    </div>
  );
}
