// The budgets of the shown period as one table of row editors, so that the figures of spending and
// income stand in the same columns: the spending budgets with their total once more than one counts
// on its own, then, when there are any, the income budgets under a heading and column names of
// their own.

import { Money } from "../../../kit/Money";
import type { BudgetReport, BudgetRow } from "../../budgetReport";
import type { BudgetPeriod } from "../../budgets";
import { BudgetRowEditor } from "./BudgetRowEditor";

interface BudgetTableProps {
  report: BudgetReport;
  /** "This month" or "This year". */
  periodHeading: string;
  /** What is due by today at an even pace, for spending rows in the current month. */
  paceOf?: (r: BudgetRow) => number;
  onSave: (r: BudgetRow, text: string, period: BudgetPeriod) => Promise<boolean>;
  onRollover: (r: BudgetRow) => void;
}

const noBudgets = "No budgets yet. Add one below, or use “Suggest budgets” to start from your average spending and income.";

export function BudgetTable({ report, periodHeading, paceOf, onSave, onRollover }: BudgetTableProps) {
  const spending = report.rows.filter((r) => r.kind === "expense");
  const income = report.rows.filter((r) => r.kind === "income");
  // The carry column belongs to spending; the income rows keep its place empty.
  const showCarry = spending.some((r) => r.rollover);
  const columns = showCarry ? 9 : 8;
  const heads = (budget: string, spent: string, remaining: string, carry: string) => (
    <tr>
      <th>Category</th>
      <th>{budget}</th>
      <th>Per</th>
      <th class="r">{periodHeading}</th>
      {showCarry && (
        <th class="r" title={carry ? "Left over (+) or overspent (−) in earlier months" : undefined}>
          {carry}
        </th>
      )}
      <th class="r">{spent}</th>
      <th class="r">{remaining}</th>
      <th class="bar-col">Progress</th>
      <th />
    </tr>
  );
  const editor = (r: BudgetRow, pace?: number) => (
    <BudgetRowEditor
      key={r.categoryId}
      r={r}
      showCarry={showCarry}
      pace={pace}
      onSave={(text, period) => onSave(r, text, period)}
      onRollover={() => onRollover(r)}
    />
  );
  return (
    <table class="table budget-table">
      <thead>{heads("Budget", "Spent", "Remaining", "Rolled over")}</thead>
      <tbody>
        {report.rows.length === 0 && (
          <tr>
            <td colSpan={columns} class="muted">
              {noBudgets}
            </td>
          </tr>
        )}
        {spending.map((r) => editor(r, paceOf?.(r)))}
      </tbody>
      {spending.filter((r) => !r.nested).length > 1 && (
        <tbody class="total">
          <tr>
            <td>Total spending</td>
            <td />
            <td />
            <td class="r">
              <Money v={report.totalBudget} />
            </td>
            {showCarry && (
              <td class="r">
                <Money v={report.totalCarry} />
              </td>
            )}
            <td class="r">
              <Money v={report.totalSpent} />
            </td>
            <td class="r">
              <Money v={report.totalBudget + report.totalCarry - report.totalSpent} />
            </td>
            <td />
            <td />
          </tr>
        </tbody>
      )}
      {income.length > 0 && (
        <tbody class="income-budget">
          <tr class="section-row">
            <td colSpan={columns}>
              <h3>Income</h3>
            </td>
          </tr>
          {heads("Expected", "Received", "Still expected", "")}
          {income.map((r) => editor(r))}
        </tbody>
      )}
    </table>
  );
}
