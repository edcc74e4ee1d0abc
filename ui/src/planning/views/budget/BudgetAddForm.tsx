// The form under the tables that adds a budget: a category picked from the frame's list by its
// path, an amount and its period; Enter in any of them adds.

import { useMemo } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { onEnterInField } from "../../../kit/mainButtonOnEnter";
import { SuggestionInput } from "../../../kit/SuggestionInput";
import type { BudgetPeriod } from "../../budgets";

export interface NewBudget {
  category: string;
  amount: string;
  period: BudgetPeriod;
}

export const emptyNewBudget: NewBudget = { category: "", amount: "", period: "monthly" };

interface BudgetAddFormProps {
  form: NewBudget;
  onChange: (changes: Partial<NewBudget>) => void;
  onAdd: () => void;
}

export function BudgetAddForm({ form, onChange, onAdd }: BudgetAddFormProps) {
  const { cats } = useApp()!;
  const paths = useMemo(() => cats.map((c) => ({ value: c.path, note: c.is_income ? "income" : undefined })), [cats]);
  return (
    <div class="row-flex add-budget" onKeyDown={onEnterInField(onAdd)}>
      <SuggestionInput
        placeholder="Category"
        aria-label="Budget category"
        value={form.category}
        suggestions={paths}
        onText={(category) => onChange({ category })}
      />
      <input
        class="r budget-input"
        placeholder="Amount"
        aria-label="Budget amount"
        value={form.amount}
        onInput={(e) => onChange({ amount: e.currentTarget.value })}
      />
      <select aria-label="Budget period" value={form.period} onChange={(e) => onChange({ period: e.currentTarget.value as BudgetPeriod })}>
        <option value="monthly">per month</option>
        <option value="yearly">per year</option>
      </select>
      <button onClick={onAdd}>Add budget</button>
    </div>
  );
}
