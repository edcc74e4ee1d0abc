// The form under the tables that adds a budget: a category picked from the frame's list by its
// path, an amount and its period; Enter in any of them adds.

import { useApp } from "../../../kit/appContext";
import { onEnterInField } from "../../../kit/mainButtonOnEnter";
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
  return (
    <div class="row-flex add-budget" onKeyDown={onEnterInField(onAdd)}>
      <input
        list="budget-categories"
        placeholder="Category"
        aria-label="Budget category"
        value={form.category}
        onInput={(e) => onChange({ category: e.currentTarget.value })}
      />
      <datalist id="budget-categories">
        {cats.map((c) => (
          <option key={c.id} value={c.path} label={c.is_income ? "income" : undefined} />
        ))}
      </datalist>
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
