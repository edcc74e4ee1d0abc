// What the demonstration books are made of: their accounts, categories and securities, each list in
// the order it is created (the order fixes the row ids).

import type { AccountType } from "../../core/accounts";

export interface DemoAccount {
  name: string;
  type: AccountType;
  currency: string;
  /** Hundredths, dated the first day of the demonstration; 0 for none. */
  opening: number;
}

export const demoAccounts = [
  { name: "Chase Checking", type: "checking", currency: "USD", opening: 425000 },
  { name: "Ally Savings", type: "savings", currency: "USD", opening: 1850000 },
  { name: "Amex Blue Cash", type: "credit", currency: "USD", opening: 0 },
  { name: "Wallet", type: "cash", currency: "USD", opening: 12000 },
  { name: "Home Mortgage", type: "loan", currency: "USD", opening: -31200000 },
  { name: "Fidelity Brokerage", type: "investment", currency: "USD", opening: 500000 },
  { name: "Vanguard Roth IRA", type: "investment", currency: "USD", opening: 0 },
  { name: "Home", type: "asset", currency: "USD", opening: 46500000 },
  { name: "Wise Euro", type: "savings", currency: "EUR", opening: 240000 },
] as const satisfies readonly DemoAccount[];

export type DemoAccountName = (typeof demoAccounts)[number]["name"];

export const demoCategories = [
  "Income:Salary",
  "Income:Interest",
  "Income:Dividends",
  "Housing:Mortgage Interest",
  "Housing:Escrow",
  "Housing:Home Repair",
  "Utilities:Electric",
  "Utilities:Internet",
  "Utilities:Phone",
  "Food:Groceries",
  "Food:Dining Out",
  "Food:Coffee",
  "Auto:Fuel",
  "Auto:Insurance",
  "Shopping:Household",
  "Shopping:Clothing",
  "Health:Pharmacy",
  "Entertainment:Streaming",
  "Travel:Air",
  "Travel:Lodging",
  "Gifts",
  "Charity",
] as const;

export type DemoCategory = (typeof demoCategories)[number];

export interface DemoSecurity {
  symbol: string;
  name: string;
  type: string;
  /** Dollars a share on the first day. */
  startPrice: number;
  /** Monthly drift and volatility, and the quarterly dividend, as fractions. */
  drift: number;
  volatility: number;
  dividend: number;
}

export const demoSecurities = [
  { symbol: "VTI", name: "Vanguard Total Stock Market ETF", type: "ETF", startPrice: 215, drift: 0.012, volatility: 0.04, dividend: 0.0035 },
  { symbol: "VXUS", name: "Vanguard Total Intl Stock ETF", type: "ETF", startPrice: 56, drift: 0.006, volatility: 0.04, dividend: 0.008 },
  { symbol: "BND", name: "Vanguard Total Bond Market ETF", type: "ETF", startPrice: 72, drift: 0.001, volatility: 0.012, dividend: 0.009 },
  { symbol: "AAPL", name: "Apple Inc.", type: "Stock", startPrice: 178, drift: 0.01, volatility: 0.07, dividend: 0.0012 },
  { symbol: "VTSAX", name: "Vanguard Total Stock Mkt Idx Adm", type: "Mutual Fund", startPrice: 112, drift: 0.012, volatility: 0.04, dividend: 0.0035 },
] as const satisfies readonly DemoSecurity[];

export type DemoSymbol = (typeof demoSecurities)[number]["symbol"];
