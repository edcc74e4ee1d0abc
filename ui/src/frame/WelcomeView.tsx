// The welcome page of an empty data file: import from Quicken, Money or a bank, start fresh with a
// first account, or explore the demonstration data as one undo step.

import { useState } from "preact/hooks";
import { setBaseCurrency } from "../core/currencies";
import { useApp } from "../kit/appContext";
import { appName } from "../kit/appName";
import { CurrencySelect } from "../kit/CurrencySelect";
import { loadDemoData } from "./demo/loadDemoData";
import type { ViewProps } from "../kit/frameViews";

export function WelcomeView({ onNewAccount }: ViewProps) {
  const { act, fx, nav } = useApp()!;
  const toImport = () => nav({ name: "import" });
  // The load takes a few seconds in the desktop program; a second press would only fail on its names.
  const [exploring, setExploring] = useState(false);
  const explore = async () => {
    setExploring(true);
    if (!(await act((t) => loadDemoData(t), "Demo data"))) setExploring(false);
  };
  return (
    <div class="page scroll welcome">
      <h1>Welcome to {appName}</h1>
      <p class="lead">Your money, in one file on this computer. No account, no cloud, no subscription.</p>
      <h2>Coming from Quicken?</h2>
      <div class="choices">
        <button class="choice primary-choice" onClick={toImport}>
          <b>Import from Quicken</b>
          <span>
            Quicken for Mac: pick your <code>.quicken</code> file and everything comes across — accounts, splits, transfers, categories, tags,
            investments with lots.
          </span>
          <span>Quicken for Windows: File → Export → QIF File, “All accounts”, then import that file.</span>
        </button>
        <button class="choice" onClick={toImport}>
          <b>Import from Microsoft Money or a bank</b>
          <span>Money: File → Export (QIF). Banks: OFX, QFX or CSV downloads. Or connect SimpleFIN Bridge for automatic downloads.</span>
        </button>
      </div>
      <h2>Or</h2>
      <div class="choices">
        <button class="choice" onClick={onNewAccount}>
          <b>Start fresh</b>
          <span>Add your first account and type in an opening balance.</span>
        </button>
        <button class="choice" disabled={exploring} onClick={() => void explore()}>
          <b>Explore with demo data</b>
          <span>Two years of sample accounts, investments and bills. Start a new file (File → New) when you're ready.</span>
        </button>
      </div>
      <p class="muted small">
        Main currency: <CurrencySelect value={fx.base} onChange={(code) => void act((t) => setBaseCurrency(t, code), "Base currency")} /> · used
        for totals and reports; each account can have its own currency.
      </p>
    </div>
  );
}
