// The investments screen: all investment accounts together or one of them, with the headline
// figures, the holdings and their lots, this year's realized gains and one account's entries; it
// opens the entry, holdings-matching and price dialogs.

import { useState } from "preact/hooks";
import { localToday } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { hasView, type ViewProps } from "../../kit/frameViews";
import { HoldingsTable } from "./HoldingsTable";
import { InvestmentTxnDialog } from "./InvestmentTxnDialog";
import { InvestmentTxnTable } from "./InvestmentTxnTable";
import { MatchHoldingsDialog } from "./MatchHoldingsDialog";
import { PortfolioHead } from "./PortfolioHead";
import { portfolioFigures } from "./portfolioFigures";
import { RealizedTable } from "./RealizedTable";
import { UpdatePricesDialog } from "./UpdatePricesDialog";
import { useInvestmentTxnRows } from "./useInvestmentTxnRows";
import { usePortfolioData } from "./usePortfolioData";

type Dialog = "transaction" | "prices" | "match";

export function PortfolioView({ accountId }: ViewProps) {
  const { accounts, fx, nav } = useApp()!;
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const invAccounts = accounts.filter((a) => a.type === "investment");
  const account = accountId ? accounts.find((a) => a.id === accountId) : undefined;
  const data = usePortfolioData(account?.id);
  const txns = useInvestmentTxnRows(account?.id);
  if (invAccounts.length === 0) return <NoInvestmentAccounts onImport={() => nav({ name: "import" })} />;
  if (!data) return null;

  const today = localToday();
  const figures = portfolioFigures(data.hold, data.gains, invAccounts, account, fx, today);
  const importWords = hasView("import") ? ", or Import a broker download" : "";
  const empty = account ? `No holdings yet — use “+ Transaction” to record a buy${importWords}.` : "No holdings yet.";
  const close = () => setDialog(null);

  return (
    <div class="page portfolio">
      <PortfolioHead
        account={account}
        invAccounts={invAccounts}
        figures={figures}
        year={data.year}
        onMatch={() => setDialog("match")}
        onPrices={() => setDialog("prices")}
        onTransaction={() => setDialog("transaction")}
      />
      <div class="scroll">
        <HoldingsTable figures={figures} secs={data.secs} allAccounts={!account} empty={empty} today={today} />
        <h3 class="section">Realized gains {data.year}</h3>
        <RealizedTable gains={data.gains} secs={data.secs} />
        {account && (
          <>
            <h3 class="section">Transactions</h3>
            <InvestmentTxnTable txns={txns} currency={account.currency} />
          </>
        )}
      </div>
      {dialog === "transaction" && account && <InvestmentTxnDialog accountId={account.id} onClose={close} />}
      {dialog === "match" && account && <MatchHoldingsDialog accountId={account.id} onClose={close} />}
      {dialog === "prices" && <UpdatePricesDialog onClose={close} />}
    </div>
  );
}

function NoInvestmentAccounts({ onImport }: { onImport: () => void }) {
  return (
    <div class="page">
      <div class="page-head">
        <h1 class="title">Portfolio</h1>
      </div>
      <div class="scroll">
        <div class="card narrow">
          <h3>No investment accounts yet.</h3>
          <p class="muted">
            Import a Quicken file or an OFX/QFX download from your broker to bring in holdings with their cost basis, or add an investment account
            and enter buys yourself.
          </p>
          {hasView("import") && (
            <button class="primary" onClick={onImport}>
              Import…
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
