// Income versus expense by month: the two bars of each month in the chart frame, and a table of the
// months with their net and savings rate and the period's total.

import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { formatMoney } from "../../../core/money";
import type { MonthTotals } from "../../reportFigures";
import { ChartFrame } from "../ChartFrame";
import { ChartLegend } from "../ChartLegend";
import { incomeExpenseShape } from "./reportChartShapes";
import { monthLabel } from "./reportPeriods";
import { savingsRate } from "./reportTexts";

export function IncomeExpenseReport({ rows }: { rows: readonly MonthTotals[] }) {
  const { fx } = useApp()!;
  const shape = incomeExpenseShape(rows);
  const income = rows.reduce((sum, r) => sum + r.income, 0);
  const expense = rows.reduce((sum, r) => sum + r.expense, 0);
  return (
    <>
      <div class="card">
        <div class="card-head">
          <h3>Income vs expense </h3>
          <ChartLegend series={[["income", "Income"], ["expense", "Expense"]]} />
        </div>
        <ChartFrame scale={shape.scale} cur={fx.base} label="Income and expense by month" kind="ie-chart" times={shape.labels}>
          {rows.map((r, i) => {
            const { income, expense } = shape.months[i];
            return (
              <g key={r.month}>
                {income && (
                  <rect class="income" x={income.x} y={income.y} width={income.width} height={income.height}>
                    <title>{`${r.month} income ${formatMoney(r.income, fx.base)}`}</title>
                  </rect>
                )}
                {expense && (
                  <rect class="expense" x={expense.x} y={expense.y} width={expense.width} height={expense.height}>
                    <title>{`${r.month} expense ${formatMoney(r.expense, fx.base)}`}</title>
                  </rect>
                )}
              </g>
            );
          })}
        </ChartFrame>
      </div>
      <div class="card">
        <table class="table compact">
          <thead>
            <tr>
              <th>Month</th>
              <th class="r">Income</th>
              <th class="r">Expense</th>
              <th class="r">Net</th>
              <th class="r">Savings rate</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.month}>
                <td>{monthLabel(r.month)}</td>
                <td class="r">
                  <Money v={r.income} />
                </td>
                <td class="r">
                  <Money v={r.expense} />
                </td>
                <td class="r">
                  <Money v={r.income - r.expense} />
                </td>
                <td class="r">{savingsRate(r.income, r.expense)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td>Total</td>
              <td class="r">
                <Money v={income} />
              </td>
              <td class="r">
                <Money v={expense} />
              </td>
              <td class="r">
                <Money v={income - expense} />
              </td>
              <td class="r">{savingsRate(income, expense)}</td>
            </tr>
          </tfoot>
        </table>
      </div>
    </>
  );
}
