// The register's header: the account's name with its counts, the cleared and current balances, the
// filter box and the register's tools.

import type { AccountRow } from "../core/accounts";
import type { RegisterRow } from "../core/register";
import { registerCsv } from "./registerCsv";
import { useApp } from "../kit/appContext";
import { exportAndTell } from "../kit/exportAndTell";
import { hasView } from "../kit/frameViews";
import { Money } from "../kit/Money";
import { categoryCellText, useCategoryText } from "./categoryText";
import type { RegisterData } from "./useRegisterData";
import { registerSubLine } from "./registerSubLine";

interface RegisterHeadProps {
  account: AccountRow | undefined;
  currency: string;
  data: RegisterData & { result: NonNullable<RegisterData["result"]> };
  onReconcile: () => void;
}

const amortized = (account: AccountRow | undefined) => account?.type === "loan" || account?.type === "liability";

export function RegisterHead({ account, currency, data, onReconcile }: RegisterHeadProps) {
  const { notify, nav } = useApp()!;
  const textOf = useCategoryText();
  const { result, figures, shown, wanted, answers, filter, setFilter } = data;

  const sub = registerSubLine({
    type: account?.type,
    count: figures?.count ?? result.rows.length,
    loaded: result.rows.length,
    filtering: wanted !== "",
    matches: answers ? result.total : undefined,
    stopped: result.stopped === true && result.query === wanted,
  });
  const cleared = figures?.cleared ?? sumCleared(result.rows);

  const exportShown = async () => {
    await exportAndTell(notify, "Register exported", `${account?.name ?? "register"}.csv`, () =>
      registerCsv(shown, (r) => categoryCellText(r, textOf), currency),
    );
  };

  return (
    <div class="page-head">
      <h1 class="title">{account?.name}</h1>
      <div class="sub">{sub}</div>
      <div class="stats">
        <div>
          <label>Cleared</label>
          <Money v={cleared} cur={currency} />
        </div>
        <div>
          <label>Balance</label>
          <Money v={account?.balance ?? 0} cur={currency} />
        </div>
      </div>
      <div class="tools">
        <input
          class="search"
          aria-label="Filter"
          placeholder="Filter…  (payee, category, memo, amount)"
          value={filter}
          onInput={(e) => setFilter(e.currentTarget.value)}
        />
        <button title="Export the transactions shown (respects the filter)" onClick={() => void exportShown()}>
          Export CSV
        </button>
        {amortized(account) && hasView("loan") && (
          <button title="Payment schedule: interest vs principal" onClick={() => nav({ name: "loan", accountId: account?.id })}>
            Amortization…
          </button>
        )}
        <button onClick={onReconcile}>Reconcile…</button>
      </div>
    </div>
  );
}

function sumCleared(rows: readonly RegisterRow[]): number {
  return rows.filter((r) => r.status !== "").reduce((s, r) => s + r.amount, 0);
}
