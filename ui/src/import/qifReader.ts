// The page's QIF reader: accounts with their bank entries (splits, transfers, categories, classes)
// and investment entries, the category, security and price lists. One pass, line by line; a record
// it cannot use becomes a warning and reading goes on. A text with lines but no header line among
// them is refused whole: its records belong to no section, so none of them could be read. Amounts
// are read as hundredths, since a QIF file names no currency.

import type { AccountType } from "../core/accounts";
import { type DateOrder, parseDate } from "../core/dates";
import type { FrameBreaks } from "../core/frameBreaks";
import { parseMoney, parseNumber } from "../core/money";
import { nameKey } from "../core/nameKey";
import type { TxnStatus } from "../core/transactions";
import type { InvAction } from "../investments/invTxns";
import { isBinaryText } from "./binaryText";
import { EntryAmounts, entryName } from "./importAmount";
import { ImportWarnings } from "./importWarnings";
import { cutLongLine } from "./qifLongLine";
import { SkippedRecords } from "./qifSkippedSections";
import { paidInTotal } from "./paidInTotal";
import { importedInvestmentsName, newParsedAccount, newParsedImport, type ParsedAccount, type ParsedImport, type ParsedInv, type ParsedTxn } from "./parsedImport";
import { balanceSplits } from "./splitTotal";
import { usableSplitRatio } from "./splitRatio";
import { tradeAmount } from "./tradeAmount";
import { sharesOfTotal, tradeShares, writesNoShares } from "./tradeShares";
import { unitPrice } from "./unitPrice";

export const qifAccountTypes: Readonly<Record<string, AccountType>> = {
  bank: "checking",
  ccard: "credit",
  cash: "cash",
  "oth a": "asset",
  "oth l": "liability",
  invst: "investment",
  port: "investment",
  "401(k)/403(b)": "investment",
  "401(k)": "investment",
  mutual: "investment",
};

export const qifBankTypes: readonly string[] = ["bank", "ccard", "cash", "oth a", "oth l"];

export const qifIncomeCategories: Readonly<Record<string, string>> = {
  div: "Income:Dividends",
  intinc: "Income:Interest",
  cglong: "Income:Capital Gains Distrib",
  cgshort: "Income:Capital Gains Distrib",
  cgmid: "Income:Capital Gains Distrib",
  miscinc: "Income:Other Investment",
};

const reinvestCategories: Readonly<Record<string, string>> = {
  reinvint: "Income:Interest",
  reinvlg: "Income:Capital Gains Distrib",
  reinvsh: "Income:Capital Gains Distrib",
  reinvmd: "Income:Capital Gains Distrib",
};

/** Actions whose Q is shares bought, sold or moved (a split's is its ratio). */
const movesShares = (action: string) => ["buy", "sell", "shrsin", "shrsout"].includes(action) || action.startsWith("reinv");

/** Actions that pay money in: income, and a return of capital. */
const paysIn = (action: string) => action in qifIncomeCategories || action === "rtrncap";

export interface QifCategoryParts {
  category?: string;
  transfer?: string;
  tag?: string;
}

/** An L or S text cut at its first "/": a category or a bracketed transfer before it, a class after it. */
export function splitQifCategory(text: string | undefined): QifCategoryParts {
  if (!text) return {};
  const slash = text.indexOf("/");
  const head = (slash < 0 ? text : text.slice(0, slash)).trim();
  const tag = slash < 0 ? "" : text.slice(slash + 1).trim();
  const parts: QifCategoryParts = {};
  if (head.length >= 2 && head.startsWith("[") && head.endsWith("]")) {
    const transfer = head.slice(1, -1).trim();
    if (transfer) parts.transfer = transfer;
  } else if (head) {
    parts.category = head;
  }
  if (tag) parts.tag = tag;
  return parts;
}

export function qifStatus(text: string | undefined): TxnStatus {
  if (text === "*" || text === "c" || text === "C") return "c";
  if (text === "X" || text === "R") return "R";
  return "";
}

interface QifRecord {
  fields: Map<string, string>;
  splits: Map<string, string>[];
}

const newRecord = (): QifRecord => ({ fields: new Map(), splits: [] });

const present = (text: string | undefined) => text?.trim() || undefined;

/** The refusal of a text with lines but no header line, the host's words for it too. */
export function notQifText(text: string): string {
  const why = isBinaryText(text) ? "it is not a text file" : "none of its lines is a header, such as !Type:Bank, that says what its records are";
  return `This file could not be read as QIF: ${why}`;
}

/** Why a record without a readable date was skipped. */
function skippedRecord(section: string, date: string | undefined, empty: boolean): string {
  if (date !== undefined) return `Skipped record in ${section}: Bad date "${date}"`;
  return empty ? `Skipped empty record in ${section} ("^" with nothing before it)` : `Skipped record in ${section}: it has no date (no "D" line)`;
}

/** The text of a price line's field without one pair of surrounding quotes; undefined when a quote stands inside. */
function unquoted(field: string): string | undefined {
  const text = field.trim();
  const inner = text.slice(text.startsWith('"') ? 1 : 0, text.length > 1 && text.endsWith('"') ? -1 : undefined);
  return inner.includes('"') ? undefined : inner;
}

/**
 * A price line: the security, the price (digits and points) and the date, each field trimmed and
 * optionally quoted, commas between; what follows the date is ignored. Read field by field, since
 * a pattern over a whole line of blanks can take time quadratic in its length.
 */
function priceParts(line: string): { security: string; price: string; date: string } | undefined {
  const [first, second, third] = line.split(",", 3);
  if (third === undefined) return undefined;
  const security = unquoted(first);
  const price = second.trim();
  const date = third.trimStart().replace(/^"/, "").split('"', 1)[0];
  return security !== undefined && /^[\d.]+$/.test(price) ? { security, price, date } : undefined;
}

class QifReading {
  readonly out = newParsedImport("qif");
  private readonly warnings = new ImportWarnings(this.out.warnings);
  private section = "";
  /** The header line that opened the section, as written. */
  private sectionHeader = "";
  private readonly skipped = new SkippedRecords();
  private current: ParsedAccount | undefined;
  /** The current account was named by an account record, not made for a section. */
  private currentByRecord = false;
  /** The cash account the last investment section left, and whether an account record named it. */
  private cashBefore: [ParsedAccount | undefined, boolean] | undefined;
  private record = newRecord();
  /** The named accounts read so far, by lower-cased name. */
  private readonly named = new Map<string, ParsedAccount>();
  private lines = false;
  private headers = false;

  constructor(private readonly dateOrder: DateOrder) {}

  line(line: string): void {
    this.lines = true;
    if (line.startsWith("!")) {
      this.headers = true;
      return this.header(line);
    }
    if (line === "^") return this.endRecord();
    if (this.section === "prices") return this.price(line);
    const kept = cutLongLine(line, this.warnings);
    const code = kept[0];
    const text = kept.slice(1);
    if (qifBankTypes.includes(this.section)) {
      if (code === "S") {
        this.record.splits.push(new Map([["S", text]]));
        return;
      }
      const split = this.record.splits.at(-1);
      if (split && (code === "E" || code === "$")) {
        split.set(code, text);
        return;
      }
    }
    if (!this.record.fields.has(code)) this.record.fields.set(code, text);
  }

  /** The reading; throws the refusal of a text with lines but no header line. */
  finish(text: string): ParsedImport {
    if (this.lines && !this.headers) throw new Error(notQifText(text));
    if (this.record.fields.size > 0) this.endRecord();
    this.skipped.warn(this.warnings);
    this.warnings.finish();
    this.out.accounts = this.out.accounts.filter((a) => a.txns.length > 0 || a.inv.length > 0 || a.name !== undefined);
    return this.out;
  }

  private header(line: string): void {
    const lower = line.toLowerCase();
    if (lower.startsWith("!option") || lower.startsWith("!clear")) return;
    this.sectionHeader = line;
    if (lower.startsWith("!type:")) {
      this.section = lower.slice(6).trim();
      if (qifBankTypes.includes(this.section) || this.section === "invst") {
        // Investment records after a cash account's, with no account record between: an account of
        // their own, which the host's QIF road names alike. Bank records after investment records
        // that no account record named: the cash account before them, else a new unnamed one.
        const cashAccount = this.current?.type !== undefined && this.current.type !== "investment";
        if (this.section === "invst" && cashAccount) {
          this.cashBefore = [this.current, this.currentByRecord];
          [this.current, this.currentByRecord] = [this.namedAccount(importedInvestmentsName), false];
        } else if (this.section !== "invst" && this.current?.type === "investment" && !this.currentByRecord) {
          [this.current, this.currentByRecord] = this.cashBefore ?? [undefined, false];
        }
        const account = this.account();
        account.type ??= qifAccountTypes[this.section];
      }
    } else if (lower === "!account") {
      this.section = "account";
    } else {
      this.section = lower.slice(1);
    }
  }

  /** The account of that name (as the books compare names) read so far, or a new one. */
  private namedAccount(name: string): ParsedAccount {
    const key = nameKey(name);
    let account = this.named.get(key);
    if (!account) {
      account = newParsedAccount({ name });
      this.out.accounts.push(account);
      this.named.set(key, account);
    }
    return account;
  }

  /** The current account, or a new unnamed one that becomes current. */
  private account(): ParsedAccount {
    if (!this.current) {
      this.current = newParsedAccount();
      this.out.accounts.push(this.current);
    }
    return this.current;
  }

  private price(line: string): void {
    const parts = priceParts(line);
    if (!parts) return;
    const date = parseDate(parts.date, this.dateOrder);
    // "1.2.3" is digits and points but no number.
    if (date === null || !Number.isFinite(Number(parts.price))) return;
    const security = parts.security.trim();
    const price = unitPrice(parts.price, () => entryName(date, security), this.warnings);
    if (price !== null) this.out.prices.push({ security, price, date });
  }

  private endRecord(): void {
    const record = this.record;
    this.record = newRecord();
    this.output(record);
  }

  private output({ fields, splits }: QifRecord): void {
    const name = present(fields.get("N"));
    if (this.section === "account") {
      if (!name) return;
      this.current = this.namedAccount(name);
      this.currentByRecord = true;
      const type = qifAccountTypes[fields.get("T")?.trim().toLowerCase() ?? ""];
      if (type) this.current.type = type;
    } else if (qifBankTypes.includes(this.section)) {
      const date = this.date(fields);
      if (date !== null) this.account().txns.push(this.bankEntry(date, fields, splits));
    } else if (this.section === "invst") {
      const date = this.date(fields);
      if (date !== null) this.investment(date, fields);
    } else if (this.section === "cat") {
      if (name) this.out.categories.push({ path: name, income: fields.has("I") });
    } else if (this.section === "security") {
      if (name) this.out.securities.push({ name, symbol: present(fields.get("S")), type: present(fields.get("T")) });
    } else if (this.section !== "" && this.section !== "prices" && fields.size > 0) {
      this.skipped.count(this.section, this.sectionHeader);
    }
  }

  /** The record's date, or null and the warning that skips the record. */
  private date(fields: Map<string, string>): string | null {
    const text = fields.get("D");
    const date = text === undefined ? null : parseDate(text, this.dateOrder);
    if (date === null) this.warnings.add("date", () => skippedRecord(this.section, text, fields.size === 0));
    return date;
  }

  private bankEntry(date: string, fields: Map<string, string>, pending: Map<string, string>[]): ParsedTxn {
    const payee = present(fields.get("P"));
    const amounts = new EntryAmounts(() => entryName(date, payee), this.warnings);
    const total = fields.get("T") ?? fields.get("U");
    const txn: ParsedTxn = { date, amount: amounts.read(total) };
    const memo = present(fields.get("M"));
    const num = present(fields.get("N"));
    if (payee) txn.payee = payee;
    if (memo) txn.memo = memo;
    if (num) txn.num = num;
    txn.status = qifStatus(fields.get("C")?.trim());
    const { category, transfer, tag } = splitQifCategory(fields.get("L"));
    if (category) txn.category = category;
    if (transfer) txn.transfer = transfer;
    const tags = tag ? [tag] : [];
    if (pending.length > 0) {
      txn.splits = pending.map((s) => {
        const parts = splitQifCategory(s.get("S"));
        if (parts.tag && !tags.includes(parts.tag)) tags.push(parts.tag);
        const memo = present(s.get("E"));
        return {
          amount: amounts.read(s.get("$")),
          ...(memo && { memo }),
          ...(parts.category && { category: parts.category }),
          ...(parts.transfer && { transfer: parts.transfer }),
        };
      });
      balanceSplits(txn, present(total) !== undefined, this.warnings);
    }
    if (tags.length > 0) txn.tags = tags;
    return amounts.mark(txn);
  }

  private investment(date: string, fields: Map<string, string>): void {
    const read = (fields.get("N") ?? "").trim().toLowerCase();
    const xForm = read.endsWith("x") && read !== "xin" && read !== "xout";
    const action = xForm ? read.slice(0, -1) : read;
    const security = fields.get("Y")?.trim() ?? "";
    const amountText = fields.get("T") ?? fields.get("U");
    const entryText = () => entryName(date, present(fields.get("P")) ?? (security || undefined));
    const amounts = new EntryAmounts(entryText, this.warnings);
    const signed = amounts.read(amountText);
    const total = paysIn(action) ? paidInTotal(signed, amountText ?? "", amounts) : Math.abs(signed);
    const fee = Math.abs(amounts.read(fields.get("O")));
    const sharesText = fields.get("Q");
    const written = movesShares(action) ? tradeShares(sharesText, amounts) : parseNumber(sharesText);
    const price = unitPrice(fields.get("I"), entryText, this.warnings, "USD", movesShares(action) ? (written ?? 1) : 1);
    const worked = present(amountText) === undefined ? tradeAmount({ action, date, security, qty: written, price, fee }, this.warnings) : undefined;
    const amount = worked ?? total;
    const qty = movesShares(action) && writesNoShares(sharesText) ? sharesOfTotal({ action, amount, fee, price }, amounts) : written;
    const memo = present(fields.get("M"));
    const l = splitQifCategory(fields.get("L"));
    const moved = amounts.optional(fields.get("$"));
    const transferAmount = moved === null ? amount : Math.abs(moved);
    const account = this.account();

    const inv = (action: InvAction, extra: Partial<ParsedInv> = {}) => {
      const entry: ParsedInv = { date, action, security, amount };
      if (qty !== null) entry.qty = qty;
      if (price !== null) entry.price = price;
      if (fee !== 0) entry.fee = fee;
      if (memo) entry.memo = memo;
      account.inv.push(amounts.mark({ ...entry, ...extra }));
    };
    const cash = (amount: number, extra: Partial<ParsedTxn> = {}) => {
      const payee = present(fields.get("P")) ?? (security || undefined);
      const entry: ParsedTxn = { date, amount };
      if (payee) entry.payee = payee;
      if (memo) entry.memo = memo;
      account.txns.push(amounts.mark({ ...entry, ...extra }));
    };
    const withTransfer = l.transfer ? { transfer: l.transfer } : {};
    const xCash = (sign: number) => {
      if (xForm) cash(sign * transferAmount, withTransfer);
    };

    if (action === "buy") {
      xCash(1);
      inv("buy");
    } else if (action === "sell") {
      inv("sell");
      xCash(-1);
    } else if (action in qifIncomeCategories) {
      const incomeCategory = qifIncomeCategories[action];
      if (security) inv("div", { incomeCategory });
      else cash(amount, { category: incomeCategory });
      xCash(-1);
    } else if (action.startsWith("reinv")) {
      inv("reinv", { incomeCategory: reinvestCategories[action] ?? "Income:Dividends" });
    } else if (action === "stksplit") {
      const ratio = usableSplitRatio(qty === null ? 1 : qty / 10, security, date, this.out.warnings);
      inv("split", { qty: ratio, amount: 0 });
    } else if (action === "shrsin" || action === "shrsout") {
      inv(action);
    } else if (action === "rtrncap") {
      inv("retcap");
      xCash(-1);
    } else if (action === "xin" || action === "contrib") {
      cash(amount, withTransfer);
    } else if (action === "xout" || action === "withdrw") {
      cash(-amount, withTransfer);
    } else if (action === "cash") {
      cash(parseMoney(amountText) ?? 0, { ...withTransfer, ...(l.category && { category: l.category }) });
    } else if (action === "margint" || action === "miscexp") {
      cash(-amount, { category: l.category ?? "Investment Expense" });
    } else {
      this.warnings.add("other", () => `Unsupported investment action "${read}" on ${date}${security ? ` (${security})` : ""}`);
    }
  }
}

/** The lines of a QIF text, without a byte-order mark, trailing blanks and empty lines. */
function* qifLines(text: string): Generator<string> {
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  // LF, CR LF, or the lone CR of classic Mac files; a file of LF alone is cut the quicker way.
  for (const raw of body.includes("\r") ? body.split(/\r\n?|\n/) : body.split("\n")) {
    const line = raw.trimEnd();
    if (line !== "") yield line;
  }
}

/** Reads a QIF text: what it cannot use becomes a warning; only a text without any header line is refused. */
export function qifToParsedImport(text: string, dateOrder: DateOrder = "MDY"): ParsedImport {
  const reading = new QifReading(dateOrder);
  for (const line of qifLines(text)) reading.line(line);
  return reading.finish(text);
}

/** Reads a QIF text as qifToParsedImport does, giving the page its frames while it reads a large one. */
export async function readQifText(text: string, dateOrder: DateOrder, breaks: FrameBreaks): Promise<ParsedImport> {
  const reading = new QifReading(dateOrder);
  for (const line of qifLines(text)) {
    reading.line(line);
    if (breaks.due()) await breaks.give();
  }
  return reading.finish(text);
}
