// The portfolio's head: the account's name (or "Portfolio"), the four headline figures and the tools.

import type { AccountRow } from "../../core/accounts";
import { useApp } from "../../kit/appContext";
import { Money } from "../../kit/Money";
import { setCostBasis } from "../investmentTxns";
import type { CostBasisMethod } from "../lots";
import type { PortfolioFigures } from "./portfolioFigures";
import { allAccountsText } from "./portfolioText";

interface PortfolioHeadProps {
  account: AccountRow | undefined;
  invAccounts: readonly AccountRow[];
  figures: PortfolioFigures;
  year: string;
  onMatch: () => void;
  onPrices: () => void;
  onTransaction: () => void;
}

export function PortfolioHead({ account, invAccounts, figures, year, onMatch, onPrices, onTransaction }: PortfolioHeadProps) {
  const { nav, act } = useApp()!;
  const { suffix, ownCurrency } = figures;
  // Cash and realized gains of one account are in its own currency, so they carry no suffix.
  const ownSuffix = account ? "" : suffix;
  const missing = figures.missing.length > 0 ? ` · missing FX rate for ${figures.missing.join(", ")}` : "";

  return (
    <div class="page-head portfolio-head">
      <h1 class="title">{account?.name ?? "Portfolio"}</h1>
      <div class="sub">
        {account ? "Investment account" : allAccountsText(invAccounts.length)}
        {missing}
      </div>
      <div class="stats">
        <div>
          <label>Market value{suffix}</label>
          <Money v={figures.value} />
        </div>
        <div>
          <label>Cash{ownSuffix}</label>
          <Money v={figures.cash} cur={ownCurrency} />
        </div>
        <div>
          <label>Unrealized{suffix}</label>
          <Money v={figures.value - figures.cost} />
        </div>
        <div>
          <label>
            Realized {year}
            {ownSuffix}
          </label>
          <Money v={figures.realized} cur={ownCurrency} />
        </div>
      </div>
      <div class="tools">
        <select
          aria-label="Account"
          value={account?.id ?? ""}
          onChange={(e) => {
            const id = Number(e.currentTarget.value);
            nav(id ? { name: "investments", accountId: id } : { name: "investments" });
          }}
        >
          <option value="">All accounts</option>
          {invAccounts.map((a) => (
            <option key={a.id} value={a.id}>
              {a.name}
            </option>
          ))}
        </select>
        {account && (
          <>
            <button onClick={() => nav({ name: "register", accountId: account.id })}>Cash register</button>
            <select
              title="Cost basis method"
              aria-label="Cost basis method"
              value={account.cost_basis}
              onChange={(e) => {
                const method = e.currentTarget.value as CostBasisMethod;
                void act((t) => setCostBasis(t, account.id, method), "Change cost basis");
              }}
            >
              <option value="fifo">Cost basis: FIFO / specific lots</option>
              <option value="average">Cost basis: average cost</option>
            </select>
            <button onClick={onMatch}>Match holdings</button>
          </>
        )}
        <button onClick={onPrices}>Update prices</button>
        {account && (
          <button class="primary" onClick={onTransaction}>
            + Transaction
          </button>
        )}
      </div>
    </div>
  );
}
