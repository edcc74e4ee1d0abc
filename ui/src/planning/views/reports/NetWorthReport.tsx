// Net worth at month ends: assets, liabilities below zero and the net with its area in the chart
// frame, the change over the period in the heading, and the points newest first in a table.

import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { formatMoney } from "../../../core/money";
import type { NetWorthPoint } from "../../reportFigures";
import { ChartFrame } from "../ChartFrame";
import { ChartLegend } from "../ChartLegend";
import { netWorthShape } from "./reportChartShapes";

export function NetWorthReport({ rows }: { rows: readonly NetWorthPoint[] }) {
  const { fx } = useApp()!;
  const shape = netWorthShape(rows);
  const first = rows[0];
  const last = rows[rows.length - 1];
  return (
    <>
      <div class="card">
        <div class="card-head">
          <h3>
            Net worth {last && formatMoney(last.net, fx.base)}{" "}
            {last && (
              <span class="muted">
                ({last.net >= first.net ? "+" : ""}
                {formatMoney(last.net - first.net, fx.base)} over period)
              </span>
            )}
          </h3>
          <ChartLegend series={[["assets", "Assets"], ["liabilities", "Liabilities"], ["net", "Net worth"]]} />
        </div>
        <ChartFrame scale={shape.scale} cur={fx.base} label="Net worth at month ends" kind="nw-chart" times={shape.labels}>
          <path class="nw-area" d={shape.area} />
          <polyline class="ln assets" points={shape.assets} />
          <polyline class="ln liabilities" points={shape.liabilities} />
          <polyline class="ln net" points={shape.net} />
        </ChartFrame>
      </div>
      <div class="card">
        <table class="table compact">
          <thead>
            <tr>
              <th>Month end</th>
              <th class="r">Assets</th>
              <th class="r">Liabilities</th>
              <th class="r">Net worth</th>
            </tr>
          </thead>
          <tbody>
            {[...rows].reverse().map((p) => (
              <tr key={p.date}>
                <td>{p.date}</td>
                <td class="r">
                  <Money v={p.assets} />
                </td>
                <td class="r">
                  {/* 0 − x: no liabilities must read $0.00, and −0 would read -$0.00. */}
                  <Money v={0 - p.liabilities} />
                </td>
                <td class="r">
                  <Money v={p.net} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </>
  );
}
