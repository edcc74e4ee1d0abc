// The shown period at a glance: budgeted, spent, rolled over, what is left (or the overspending),
// income against its expectation, spending without a budget, and the share of the budget used.

import { useApp } from "../../../kit/appContext";
import { Money } from "../../../kit/Money";
import { formatAmount } from "../../../core/money";
import type { BudgetReport } from "../../budgetReport";
import { BudgetBar } from "./BudgetBar";

interface BudgetSummaryProps {
  report: BudgetReport;
  /** The share of the budget due by today, in the current month. */
  pace?: number;
}

export function BudgetSummary({ report, pace }: BudgetSummaryProps) {
  const { fx } = useApp()!;
  const left = report.totalBudget + report.totalCarry - report.totalSpent;
  const used = report.totalBudget > 0 ? report.totalSpent / report.totalBudget : null;
  return (
    <div class="stats budget-stats">
      <div>
        <label>Budgeted</label>
        <Money v={report.totalBudget} />
      </div>
      <div>
        <label>Spent</label>
        <Money v={report.totalSpent} />
      </div>
      {report.totalCarry !== 0 && (
        <div>
          <label>Rolled over</label>
          <Money v={report.totalCarry} />
        </div>
      )}
      <div>
        <label>{left < 0 ? "Over by" : "Left"}</label>
        <span class={left < 0 ? "num neg" : "num ok"}>{formatAmount(Math.abs(left), fx.base)}</span>
      </div>
      {report.incomeBudget > 0 && (
        <div>
          <label>Income received</label>
          <span class="num">{formatAmount(report.incomeReceived, fx.base)}</span>{" "}
          <span class="small muted">of {formatAmount(report.incomeBudget, fx.base)}</span>
        </div>
      )}
      <div>
        <label>Not budgeted</label>
        <Money v={report.unbudgetedTotal} />
      </div>
      {used !== null && (
        <div class="grow">
          <label>{Math.round(used * 100)}% of budget used</label>
          <BudgetBar ratio={used} pace={pace} />
        </div>
      )}
    </div>
  );
}
