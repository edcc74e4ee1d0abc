// The "Budget" page: the budgets of one month or one year with their spending or income, rollover,
// the spending no budget covers, suggestions from recent months, the export and, for a year, the
// chart of each month. Every amount is in the base currency; every change is one undo step.

import { useState } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { exportAndTell } from "../../../kit/exportAndTell";
import { useHeldWork } from "../../../kit/heldWork";
import { localToday } from "../../../core/dates";
import { currencyDigits, plainAmount } from "../../../core/money";
import { monthBounds, prorateToDay } from "../../budgetPeriods";
import type { BudgetRow } from "../../budgetReport";
import { type BudgetPeriod, setBudget, setRollover } from "../../budgets";
import { addSuggestedBudgets, suggestionsAddedText } from "./addSuggestedBudgets";
import { BudgetAddForm, emptyNewBudget, type NewBudget } from "./BudgetAddForm";
import { budgetCsv, budgetFileName } from "./budgetCsv";
import { budgetThisAmount, readNewBudget, readRowAmount } from "./budgetEntry";
import { BudgetHead } from "./BudgetHead";
import { BudgetHistoryChart } from "./BudgetHistoryChart";
import { BudgetSummary } from "./BudgetSummary";
import { BudgetTable } from "./BudgetTable";
import { type BudgetMode, isCurrentPeriod, shownPeriod } from "./shownPeriod";
import { UnbudgetedTable } from "./UnbudgetedTable";
import { useBudgetData } from "./useBudgetData";

const closingNote =
  "A budget covers the category and its subcategories; refunds reduce spending; transfers and investment cash movements don't count. Income categories get an expected amount instead (received vs expected). Yearly budgets are spread evenly across months. ↻ rollover (monthly spending budgets) carries what's left, or overspent, into the next month, starting from the month you turn it on. Ctrl+Z undoes budget changes.";

export function BudgetView() {
  const { act, notify, cats, fx } = useApp()!;
  const today = localToday();
  const [mode, setMode] = useState<BudgetMode>("month");
  const [anchor, setAnchor] = useState(() => monthBounds(today)[0]);
  const [form, setForm] = useState<NewBudget>(emptyNewBudget);
  const { report, months } = useBudgetData(mode, anchor);
  const [from, to] = shownPeriod(mode, anchor);
  const unit = 10 ** currencyDigits(fx.base);
  const current = isCurrentPeriod(mode, anchor, today);

  const save = async (r: BudgetRow, text: string, period: BudgetPeriod) => {
    const read = readRowAmount(text, fx.base);
    if ("error" in read) {
      notify(read.error);
      return false;
    }
    return act((t) => setBudget(t, r.categoryId, read.amount, period), read.amount === null ? "Remove budget" : "Set budget");
  };
  const rollover = (r: BudgetRow) =>
    void act((t) => setRollover(t, r.categoryId, !r.rollover, from), r.rollover ? "Turn off rollover" : "Turn on rollover");
  const add = async () => {
    const read = readNewBudget(cats, form.category, form.amount, fx.base);
    if ("error" in read) {
      notify(read.error);
      return false;
    }
    const added = await act((t) => setBudget(t, read.categoryId, read.amount, form.period), "Set budget");
    if (added) setForm((f) => ({ ...f, category: "", amount: "" }));
    return added;
  };
  useHeldWork("the budget you are adding", () => form.category.trim() !== "" || form.amount.trim() !== "", add);
  const suggest = async () => {
    let added = 0;
    const done = await act(async (t) => {
      added = await addSuggestedBudgets(t, today, unit);
    }, "Suggest budgets");
    if (done) notify(suggestionsAddedText(added));
  };
  const exportRows = async () => {
    if (!report) return;
    await exportAndTell(notify, "Budget exported", budgetFileName(report), () => budgetCsv(report, fx.base));
  };

  return (
    <div class="page budgets">
      <BudgetHead
        mode={mode}
        anchor={anchor}
        onMode={setMode}
        onAnchor={setAnchor}
        canExport={(report?.rows.length ?? 0) > 0}
        onSuggest={() => void suggest()}
        onExport={() => void exportRows()}
      />
      {report && (
        <div class="scroll">
          <BudgetSummary report={report} pace={current && report.totalBudget > 0 ? prorateToDay(report.totalBudget, from, to, today) / report.totalBudget : undefined} />
          {months && months.some((m) => m.budget > 0 || m.spent > 0) && <BudgetHistoryChart months={months} />}
          <BudgetTable
            report={report}
            periodHeading={mode === "month" ? "This month" : "This year"}
            paceOf={current ? (r) => prorateToDay(r.budget + r.carry, from, to, today) : undefined}
            onSave={save}
            onRollover={rollover}
          />
          <BudgetAddForm form={form} onChange={(changes) => setForm((f) => ({ ...f, ...changes }))} onAdd={() => void add()} />
          {report.unbudgeted.length > 0 && (
            <UnbudgetedTable
              rows={report.unbudgeted}
              onBudget={(row) =>
                setForm({ category: row.path, amount: plainAmount(budgetThisAmount(row.spent, report.months, unit), fx.base), period: "monthly" })
              }
            />
          )}
          <p class="muted small">{closingNote}</p>
        </div>
      )}
    </div>
  );
}
