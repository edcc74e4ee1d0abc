// The OFX and QFX reader: one account per bank, card or investment statement with its entries, its
// booked balance or its positions, and the file's securities with their prices. The tree comes from
// the tolerant scanner; this walks it by element names and passes over everything else (the extra
// elements of QFX among them). Amounts are read in the statement's own currency; a value longer
// than a reader keeps is cut, with a warning. A download cut short is said first of all: the
// statement the file ends inside loses the entries after the cut, the entry it ends inside is left
// unticked, and a balance or position list it ends inside is not read, since its figures may be
// cut short too.

import type { AccountType } from "../core/accounts";
import { parseDate } from "../core/dates";
import { parseNumber } from "../core/money";
import type { InvAction } from "../investments/invTxns";
import { balanceName, EntryAmounts, entryName, quotedText } from "./importAmount";
import { ImportWarnings } from "./importWarnings";
import { cutLongText, keptCharacters } from "./longText";
import { type OfxNode, ofxAll, ofxFirst, ofxText, ofxUnclosedCdata, ofxWhere, parseOfxTree } from "./ofxTree";
import {
  newParsedAccount,
  newParsedImport,
  type ParsedAccount,
  type ParsedImport,
  type ParsedInv,
  type ParsedSecurity,
  type ParsedTxn,
} from "./parsedImport";
import { paidInTotal } from "./paidInTotal";
import { usableSplitRatio } from "./splitRatio";
import { tradeAmount } from "./tradeAmount";
import { keptShares, sharesOfTotal, tradeShares, writesNoShares } from "./tradeShares";
import { unitPrice } from "./unitPrice";

const incomeCategories: Readonly<Record<string, string>> = {
  DIV: "Income:Dividends",
  INTEREST: "Income:Interest",
  CGLONG: "Income:Capital Gains Distrib",
  CGSHORT: "Income:Capital Gains Distrib",
};

const incomeCategory = (node: OfxNode) => incomeCategories[ofxText(node, "INCOMETYPE") ?? ""] ?? "Income:Dividends";

/** "Account …6789": the kind of statement, the ellipsis and the number's last four characters. */
function accountName(kind: string, number: string): string {
  return `${kind} \u2026${number.slice(-4)}`;
}

function date(node: OfxNode, tag: string): string {
  const date = parseDate(ofxText(node, tag) ?? "", "YMD");
  if (date === null) throw new Error(`Bad ${tag}`);
  return date;
}

function account(fields: Omit<ParsedAccount, "txns" | "inv" | "externalId">, number: string, statement: OfxNode): ParsedAccount {
  const currency = ofxText(statement, "CURDEF")?.toUpperCase();
  return newParsedAccount({ ...fields, ...(currency && { currency }), ...(number && { externalId: number }) });
}

/** Said of a statement the file ends inside. */
const cutStatementText = (account: string) => `The file ends before the statement of ${account} does: entries after the cut may be missing`;

/** Leaves an entry the file ends inside unticked, saying why. */
function refuseCut(node: OfxNode, amounts: EntryAmounts): void {
  if (node.unended) amounts.refuse(() => `The file ends inside the entry of ${amounts.entry()}: left unticked, as its figures may be cut short`);
}

/** Warns, naming the record, of a CDATA section in it that never ended and was read up to the next tag. */
function warnUnclosedCdata(node: OfxNode, record: () => string, warnings: ImportWarnings): void {
  const unclosed = ofxUnclosedCdata(node);
  if (unclosed) warnings.add("other", () => `A CDATA section in ${unclosed.tag} of ${record()} never ends: read up to the next tag`);
}

function bankEntry(node: OfxNode, currency: string | undefined, withNum: boolean, warnings: ImportWarnings): ParsedTxn {
  const posted = date(node, "DTPOSTED");
  const name = () => entryName(posted, ofxText(node, "NAME"));
  warnUnclosedCdata(node, name, warnings);
  const amounts = new EntryAmounts(name, warnings, currency);
  refuseCut(node, amounts);
  const txn: ParsedTxn = { date: posted, amount: amounts.read(ofxText(node, "TRNAMT")) };
  const fields: [keyof ParsedTxn, string][] = [["fitid", "FITID"], ["payee", "NAME"], ["memo", "MEMO"]];
  if (withNum) fields.push(["num", "CHECKNUM"]);
  for (const [field, tag] of fields) {
    const text = ofxText(node, tag);
    if (text !== undefined) (txn as unknown as Record<string, string>)[field] = text;
  }
  return amounts.mark(txn);
}

class OfxReading {
  readonly out = newParsedImport("ofx");
  private readonly securities = new Map<string, ParsedSecurity>();
  private readonly warnings = new ImportWarnings(this.out.warnings);
  /** Where each security's price of a day stands in the file's prices: a later one of that day replaces it. */
  private readonly priceAt = new Map<string, number>();
  /** The accounts of the statements the file ends inside. */
  private readonly cut: string[] = [];

  constructor(private readonly root: OfxNode) {}

  read(): ParsedImport {
    for (const node of ofxWhere(this.root, (n) => n.text !== undefined && n.text.length > keptCharacters)) {
      node.text = cutLongText(node.text!, node.tag, this.warnings);
    }
    const banks = ofxAll(this.root, "STMTRS").map((s) => this.bankStatement(s, false));
    const cards = ofxAll(this.root, "CCSTMTRS").map((s) => this.bankStatement(s, true));
    for (const node of ofxAll(this.root, "SECINFO")) this.security(node);
    const investments = ofxAll(this.root, "INVSTMTRS").map((s) => this.investmentStatement(s));
    this.out.accounts = [...banks, ...cards, ...investments];
    this.warnings.finish();
    // First, so that no count of further warnings hides it.
    this.out.warnings.unshift(...this.cut.map(cutStatementText));
    return this.out;
  }

  private bankStatement(statement: OfxNode, card: boolean): ParsedAccount {
    const from = ofxFirst(statement, "BANKACCTFROM") ?? ofxFirst(statement, "CCACCTFROM");
    const number = ofxText(from, "ACCTID") ?? "";
    const type: AccountType = card ? "credit" : ofxText(from, "ACCTTYPE")?.toUpperCase() === "SAVINGS" ? "savings" : "checking";
    const name = accountName(card ? "Card" : "Account", number);
    const result = account({ name, type }, number, statement);
    if (statement.unended) this.cut.push(name);
    for (const node of ofxAll(statement, "STMTTRN")) {
      try {
        result.txns.push(bankEntry(node, result.currency, true, this.warnings));
      } catch (failure) {
        this.warnings.add("date", () => `Skipped transaction: ${(failure as Error).message}`);
      }
    }
    const booked = ofxFirst(statement, "LEDGERBAL");
    if (booked?.unended) return result;
    const asOf = parseDate(ofxText(booked, "DTASOF") ?? "", "YMD");
    const amount = asOf === null ? null : new EntryAmounts(() => balanceName(asOf), this.warnings, result.currency).optional(ofxText(booked, "BALAMT"));
    if (amount !== null && asOf !== null) result.balance = { amount, date: asOf };
    return result;
  }

  private security(node: OfxNode): void {
    const key = ofxText(node, "UNIQUEID") ?? "";
    const symbol = ofxText(node, "TICKER");
    const security: ParsedSecurity = { name: ofxText(node, "SECNAME") ?? symbol ?? key, ...(symbol !== undefined && { symbol }) };
    warnUnclosedCdata(node, () => `the security ${quotedText(security.name)}`, this.warnings);
    this.out.securities.push(security);
    this.securities.set(key, security);
    this.filePrice(security.name, ofxText(node, "DTASOF"), ofxText(node, "UNITPRICE"));
  }

  /** The price the file gives a security on a date (its SECINFO's, a position's), read as a trade's price is; none when 0. */
  private filePrice(security: string, dateText: string | undefined, priceText: string | undefined): void {
    const date = parseDate(dateText ?? "", "YMD");
    if (date === null || priceText === undefined) return;
    this.keepPrice(security, date, unitPrice(priceText, () => entryName(date, security), this.warnings));
  }

  private keepPrice(security: string, date: string, price: number | null): void {
    if (price === null || price === 0) return;
    const key = `${security}\u0000${date}`;
    const at = this.priceAt.get(key);
    if (at === undefined) {
      this.priceAt.set(key, this.out.prices.length);
      this.out.prices.push({ security, date, price });
    } else {
      this.out.prices[at].price = price;
    }
  }

  private investmentStatement(statement: OfxNode): ParsedAccount {
    const number = ofxText(ofxFirst(statement, "INVACCTFROM"), "ACCTID") ?? "";
    const name = accountName("Brokerage", number);
    const result = account({ name, type: "investment" }, number, statement);
    if (statement.unended) this.cut.push(name);
    const currency = result.currency ?? "USD";
    for (const child of ofxFirst(statement, "INVTRANLIST")?.children ?? []) {
      if (child.text !== undefined) continue;
      try {
        if (child.tag === "INVBANKTRAN") {
          const entry = ofxFirst(child, "STMTTRN");
          if (entry) result.txns.push(bankEntry(entry, result.currency, false, this.warnings));
        } else {
          this.investmentEntry(child, currency, result);
        }
      } catch (failure) {
        this.warnings.add("date", () => `Skipped ${child.tag}: ${(failure as Error).message}`);
      }
    }
    const positions = ofxFirst(statement, "INVPOSLIST");
    if (positions) {
      const holdings = positions.children
        .filter((p) => p.text === undefined && !p.unended)
        .map((position) => {
          const key = ofxText(position, "UNIQUEID");
          const security = key === undefined ? undefined : this.securities.get(key);
          const units = parseNumber(ofxText(position, "UNITS")) ?? 0;
          if (key !== undefined) this.filePrice(security?.name ?? key, ofxText(position, "DTPRICEASOF"), ofxText(position, "UNITPRICE"));
          return {
            security: security?.name ?? key ?? "?",
            ...(security?.symbol !== undefined && { symbol: security.symbol }),
            qty: ofxText(position, "POSTYPE") === "SHORT" ? -units : units,
          };
        });
      if (!positions.unended) result.holdings = holdings;
    }
    return result;
  }

  private investmentEntry(node: OfxNode, currency: string, result: ParsedAccount): void {
    const key = ofxText(node, "UNIQUEID") ?? "";
    const security = this.securities.get(key) ?? { name: key };
    const traded = date(node, "DTTRADE");
    const entryText = () => entryName(traded, security.name);
    warnUnclosedCdata(node, entryText, this.warnings);
    const amounts = new EntryAmounts(entryText, this.warnings, currency);
    refuseCut(node, amounts);
    const tag = node.tag;
    const total = ofxText(node, "TOTAL");
    const signed = amounts.read(total);
    const entry: Omit<ParsedInv, "action"> = {
      date: traded,
      security: security.name,
      ...(security.symbol !== undefined && { symbol: security.symbol }),
      amount: tag === "INCOME" || tag === "RETOFCAP" ? paidInTotal(signed, total ?? "", amounts) : Math.abs(signed),
    };
    // Buys and reinvestments take shares in, as QIF trades do; a sale's units are negative by the standard.
    const unitsText = ofxText(node, "UNITS");
    const takesIn = tag.startsWith("BUY") || tag === "REINVEST";
    const moves = tag.startsWith("SELL") || tag === "TRANSFER";
    const units = takesIn ? tradeShares(unitsText, amounts) : moves ? keptShares(parseNumber(unitsText), unitsText, amounts) : parseNumber(unitsText);
    const written = Math.abs(units ?? 0);
    const fitid = ofxText(node, "FITID");
    const memo = ofxText(node, "MEMO");
    const price = unitPrice(ofxText(node, "UNITPRICE"), entryText, this.warnings, currency, written);
    const fee = Math.abs(amounts.read(ofxText(node, "COMMISSION")) + amounts.read(ofxText(node, "FEES")));
    const trade = tag.startsWith("BUY") ? "buy" : tag.startsWith("SELL") ? "sell" : tag;
    const shares = { qty: (takesIn || moves) && writesNoShares(unitsText) ? sharesOfTotal({ action: trade, amount: entry.amount, fee, price }, amounts) : written };
    if (fitid !== undefined) entry.fitid = fitid;
    if (memo !== undefined) entry.memo = memo;
    if (price !== null) entry.price = price;
    if (fee !== 0 && Number.isSafeInteger(fee)) entry.fee = fee;
    // A trade without a TOTAL (a transfer in, say) is worth its shares at their price.
    const worth = (action: InvAction) =>
      total === undefined || total.trim() === ""
        ? tradeAmount({ action, date: traded, security: security.name, qty: units === null ? null : Math.abs(units), price, fee: entry.fee ?? 0 }, this.warnings, currency)
        : undefined;

    const push = (action: InvAction, extra: Partial<ParsedInv> = {}) =>
      result.inv.push(amounts.mark({ action, ...entry, amount: worth(action) ?? entry.amount, ...extra }));
    if (tag.startsWith("BUY")) push("buy", shares);
    else if (tag.startsWith("SELL")) push("sell", shares);
    else if (tag === "INCOME") push("div", { incomeCategory: incomeCategory(node) });
    else if (tag === "REINVEST") push("reinv", { ...shares, incomeCategory: incomeCategory(node) });
    else if (tag === "RETOFCAP") push("retcap");
    else if (tag === "SPLIT") {
      const part = (name: string) => parseNumber(ofxText(node, name)) ?? 1;
      push("split", { qty: usableSplitRatio(part("NUMERATOR") / part("DENOMINATOR"), entry.security, entry.date, this.out.warnings), amount: 0 });
    } else if (tag === "TRANSFER") {
      push(ofxText(node, "TFERACTION") === "OUT" ? "shrsout" : "shrsin", shares);
      // The shares moved at the security's price of that day: no trade price values them.
      this.keepPrice(security.name, traded, price);
    }
    else this.warnings.add("other", () => `Unsupported investment transaction ${tag}`);
  }
}

/** Reads an OFX or QFX text; throws "Not an OFX/QFX file" when it holds no OFX element. */
export function ofxToParsedImport(text: string): ParsedImport {
  const root = parseOfxTree(text);
  if (!ofxFirst(root, "OFX")) throw new Error("Not an OFX/QFX file");
  return new OfxReading(root).read();
}
