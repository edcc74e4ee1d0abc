// One month of the demonstration's everyday money: the mortgage payment, bills, transfers, card
// spending paid off once a month, and coffee from the wallet. Every draw is taken whether or not
// its transaction falls after today, so the sequence of draws never depends on the day.

import { monthEnd } from "../../core/dates";
import { roundHalfUp } from "../../core/money";
import type { SplitInput, TxnInput } from "../../core/transactions";
import { type DemoBook, dayOf, spending, transferTo, writeDemoTxn } from "./demoBook";
import type { DemoCategory } from "./demoBooks";
import { demoAmount, demoPick } from "./seededRandom";

/** What runs on from month to month. */
export interface DemoLedger {
  /** The mortgage still owed, in hundredths. */
  mortgage: number;
  /** Every card charge written since the last card payment (negative). */
  card: number;
  /** The next check number. */
  check: number;
}

export const mortgagePayment = 214500;
export const mortgageEscrow = 41000;
const mortgageRate = 0.0425;

/** A month's interest on what is still owed. */
export function mortgageInterest(owed: number): number {
  return roundHalfUp((owed * mortgageRate) / 12);
}

/** The three splits of a mortgage payment as seen from the paying account. */
export function mortgageSplits(book: DemoBook, interest: number): SplitInput[] {
  return [
    { transferAccountId: book.account("Home Mortgage"), amount: -(mortgagePayment - interest - mortgageEscrow), memo: "Principal" },
    { categoryId: book.category("Housing:Mortgage Interest"), amount: -interest, memo: "Interest" },
    { categoryId: book.category("Housing:Escrow"), amount: -mortgageEscrow, memo: "Taxes & insurance" },
  ];
}

export async function writeDemoMonth(book: DemoBook, month: string, ledger: DemoLedger): Promise<void> {
  const { draw } = book;
  const j = Number(month.slice(5, 7));
  const checking = book.account("Chase Checking");
  const wallet = book.account("Wallet");
  const write = (txn: TxnInput) => writeDemoTxn(book, txn);
  const pay = (date: string, payee: string, path: DemoCategory, amount: number) => write(spending(book, checking, date, payee, path, amount));
  const charge = async (date: string, payee: string, path: DemoCategory, amount: number) => {
    if (await write(spending(book, book.account("Amex Blue Cash"), date, payee, path, amount))) ledger.card += amount;
  };

  const interest = mortgageInterest(ledger.mortgage);
  ledger.mortgage -= mortgagePayment - interest - mortgageEscrow;
  await write({ accountId: checking, date: month, payee: "Wells Fargo Home Mortgage", splits: mortgageSplits(book, interest) });
  await pay(dayOf(month, 12), "Con Edison", "Utilities:Electric", -(j >= 6 && j <= 9 ? demoAmount(draw, 140, 210) : demoAmount(draw, 80, 130)));
  await pay(dayOf(month, 18), "Verizon Fios", "Utilities:Internet", -7999);
  await pay(dayOf(month, 22), "T-Mobile", "Utilities:Phone", -8500);
  await pay(dayOf(month, 5), "GEICO", "Auto:Insurance", -12850);
  const interestEarned = demoAmount(draw, 55, 75);
  await write(spending(book, book.account("Ally Savings"), monthEnd(month), "Ally Bank", "Income:Interest", interestEarned));
  await write(transferTo(checking, dayOf(month, 3), "Transfer to savings", book.account("Ally Savings"), -50000));
  await write(transferTo(checking, dayOf(month, 8), "ATM Withdrawal", wallet, -20000));
  if (j % 3 === 0) await write(transferTo(checking, dayOf(month, 15), "Wise top-up", book.account("Wise Euro"), -50000));
  await write(spending(book, book.account("Wise Euro"), dayOf(month, 20), "Vodafone España", "Utilities:Phone", -1500));

  await charge(dayOf(month, 7), "Netflix", "Entertainment:Streaming", -1549);
  await charge(dayOf(month, 9), "Spotify", "Entertainment:Streaming", -1199);
  for (const base of [2, 9, 16, 23]) {
    const day = base + Math.floor(draw() * 3);
    const payee = demoPick(draw, ["Whole Foods", "Trader Joe's", "Safeway"]);
    await charge(dayOf(month, day), payee, "Food:Groceries", -demoAmount(draw, 55, 185));
  }
  for (let n = 0; n < 5; n++) {
    const day = 1 + Math.floor(draw() * 27);
    const payee = demoPick(draw, ["Chipotle", "Olive Garden", "Sushi Nori", "Panera Bread", "Shake Shack"]);
    await charge(dayOf(month, day), payee, "Food:Dining Out", -demoAmount(draw, 14, 95));
  }
  for (const day of [4, 14, 24]) {
    const payee = demoPick(draw, ["Shell", "Chevron", "Costco Gas"]);
    await charge(dayOf(month, day), payee, "Auto:Fuel", -demoAmount(draw, 35, 68));
  }
  for (let n = 0; n < 2; n++) {
    const day = 1 + Math.floor(draw() * 27);
    const path = demoPick(draw, ["Shopping:Household", "Shopping:Clothing"] as const);
    await charge(dayOf(month, day), "Amazon", path, -demoAmount(draw, 18, 140));
  }
  if (draw() < 0.5) await charge(dayOf(month, 15), "CVS Pharmacy", "Health:Pharmacy", -demoAmount(draw, 9, 45));
  if (j === 12) await charge(dayOf(month, 10), "Target", "Gifts", -demoAmount(draw, 250, 450));
  if (j === 7) {
    await charge(dayOf(month, 2), "Delta Air Lines", "Travel:Air", -demoAmount(draw, 600, 800));
    await charge(dayOf(month, 20), "Marriott", "Travel:Lodging", -demoAmount(draw, 800, 1100));
  }
  if (draw() < 0.3) {
    const repair = spending(book, checking, dayOf(month, 20), "Home Depot", "Housing:Home Repair", -demoAmount(draw, 40, 300));
    await write({ ...repair, num: String(ledger.check++) });
  }
  const cardPayday = dayOf(month, 25);
  if (cardPayday <= book.today) {
    await write(transferTo(checking, cardPayday, "Amex Payment", book.account("Amex Blue Cash"), ledger.card));
    ledger.card = 0;
  }
  for (const day of [2, 6, 10, 14, 18, 22]) {
    const payee = demoPick(draw, ["Starbucks", "Blue Bottle", "Corner Deli"]);
    await write(spending(book, wallet, dayOf(month, day), payee, "Food:Coffee", -demoAmount(draw, 4, 12)));
  }
  if (j === 11) await write({ ...spending(book, checking, dayOf(month, 28), "Red Cross", "Charity", -25000), num: String(ledger.check++) });
}
