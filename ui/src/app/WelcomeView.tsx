// The welcome page of an empty data file: import from another program, or start fresh.

import { useState } from "preact/hooks";
import { setBaseCurrency } from "../core/currencies";
import { AddAccountDialog } from "./AddAccountDialog";
import { useApp } from "./appContext";
import { appName } from "./appName";
import { CurrencySelect } from "./CurrencySelect";

export function WelcomeView() {
  const { nav, act, fx } = useApp()!;
  const [adding, setAdding] = useState(false);
  return (
    <div class="page scroll welcome">
      <h1>Welcome to {appName}</h1>
      <p class="lead">Your money, in one file on this computer. No account, no cloud, no subscription.</p>
      <h2>Coming from Quicken?</h2>
      <div class="choices">
        <button class="choice primary-choice" onClick={() => nav({ name: "import" })}>
          <b>Import from Quicken</b>
          <span>
            Quicken for Mac: pick your <code>.quicken</code> file and everything comes across — accounts, splits, transfers, categories, tags,
            investments with lots.
          </span>
          <span>Quicken for Windows: File → Export → QIF File, “All accounts”, then import that file.</span>
        </button>
        <button class="choice" onClick={() => nav({ name: "import" })}>
          <b>Import from Microsoft Money or a bank</b>
          <span>Money: File → Export (QIF). Banks: OFX, QFX or CSV downloads. Or connect SimpleFIN Bridge for automatic downloads.</span>
        </button>
      </div>
      <h2>Or</h2>
      <div class="choices">
        <button class="choice" onClick={() => setAdding(true)}>
          <b>Start fresh</b>
          <span>Add your first account and type in an opening balance.</span>
        </button>
      </div>
      <p class="muted small">
        Main currency: <CurrencySelect value={fx.base} onChange={(code) => void act((t) => setBaseCurrency(t, code), "Base currency")} /> · used
        for totals and reports; each account can have its own currency.
      </p>
      {adding && <AddAccountDialog onClose={() => setAdding(false)} />}
    </div>
  );
}
