// An amount with more decimals than its currency keeps, from every reader of a file or download:
// it is rounded as before, and a warning names the entry and what it became. Trailing zeros lose
// nothing and are not warned of.

import { describe, expect, it } from "vitest";
import { parseCsv } from "../core/parseCsv";
import { simplefinToParsedImport } from "./bankSync/simplefinImport";
import { csvToParsedImport, guessCsvMapping } from "./csvReader";
import { ofxToParsedImport } from "./ofxReader";
import type { ParsedImport } from "./parsedImport";
import { qifToParsedImport } from "./qifReader";
import { readQuickenMacBytes } from "./quickenMac";
import { QuickenMacStore } from "./quickenMacFixtures";

const bank = (cur: string, list: string, balance = "1.00") =>
  `<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>${cur}<BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>${list}</BANKTRANLIST>` +
  `<LEDGERBAL><BALAMT>${balance}<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>`;
const ofxEntry = (date: string, amount: string, name: string) => `<STMTTRN><DTPOSTED>${date}<TRNAMT>${amount}<NAME>${name}</STMTTRN>`;
const brokerage = (trades: string) =>
  `<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>${trades}</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>`;
const day = (date: string) => Date.parse(`${date}T12:00:00Z`) / 1000;
const download = (currency: string, balance: string, amounts: string[]) =>
  simplefinToParsedImport({
    accounts: [
      {
        id: "w",
        name: "Wallet",
        currency,
        balance,
        "balance-date": day("2024-01-31"),
        transactions: amounts.map((amount, i) => ({ id: `t${i}`, posted: day(`2024-01-0${i + 5}`), amount, payee: `Payee ${i}` })),
      },
    ],
  });
const csv = (text: string) => {
  const rows = parseCsv(text);
  return csvToParsedImport(rows, guessCsvMapping(rows));
};

async function quickenStore(): Promise<ParsedImport> {
  const s = new QuickenMacStore();
  const checking = s.account("Checking", "CHECKING", "USD");
  const yen = s.account("Yen", "CHECKING", "JPY");
  const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
  const position = s.position(brokerage, s.security("Acme Corp", "ACME"));
  s.txn(checking, { entered: "2024-01-05", payee: s.payee("Acme") }, [{ amount: 0.001 }]);
  s.txn(checking, { entered: "2024-01-06" }, [{ amount: -12.5 }, { amount: -0.125 }]);
  s.txn(yen, { entered: "2024-01-07" }, [{ amount: -1234.5 }]);
  s.txn(brokerage, { kind: "investment", entered: "2024-01-08", position, units: 2, amount: -20, commission: 0.0051 });
  return readQuickenMacBytes(await s.bytes());
}

const amounts = (parsed: ParsedImport) =>
  parsed.accounts.flatMap((a) => [...a.txns.flatMap((t) => [t.amount, ...(t.splits ?? []).map((s) => s.amount)]), ...a.inv.flatMap((i) => [i.amount, i.fee ?? 0]), ...(a.balance ? [a.balance.amount] : [])]);

const rounded = (text: string, entry: string, to: string, kept = "2 decimals") => `Amount "${text}" on ${entry} rounded to ${to} (${kept} kept)`;

describe("an amount with more decimals than its currency keeps", () => {
  it.each<[string, () => ParsedImport | Promise<ParsedImport>, number[], string[]]>([
    [
      "QIF bank entries and split lines",
      () => qifToParsedImport("!Type:Bank\nD1/5/24\nT-12.345\nPAcme\n^\nD1/6/24\nT-12.3400\nPZeros\n^\nD1/7/24\nT-10\nSFood\n$-4.9999\nSFuel\n$-5.0001\n^\n"),
      [-1235, -1234, -1000, -500, -500],
      [rounded("-12.345", "2024-01-05 (Acme)", "-12.35"), rounded("-4.9999", "2024-01-07", "-5.00"), rounded("-5.0001", "2024-01-07", "-5.00")],
    ],
    [
      "QIF investment records and the cash they move",
      () => qifToParsedImport("!Type:Invst\nD1/5/24\nNBuyX\nYAcme\nQ1\nT10.001\nO0.50\nL[Checking]\n$10.009\n^\n"),
      [1001, 1000, 50],
      [rounded("10.001", "2024-01-05 (Acme)", "10.00"), rounded("10.009", "2024-01-05 (Acme)", "10.01")],
    ],
    [
      "OFX entries and the booked balance",
      () => ofxToParsedImport(bank("USD", ofxEntry("20240105", "115.8331", "Shop") + ofxEntry("20240106", "-2.500", "Zeros"), "1000.004")),
      [11583, -250, 100000],
      [rounded("115.8331", "2024-01-05 (Shop)", "115.83"), rounded("1000.004", "the balance of 2024-01-31", "1000.00")],
    ],
    [
      "OFX entries of a yen statement",
      () => ofxToParsedImport(bank("JPY", ofxEntry("20240105", "-1234.5", "Shop"), "100")),
      [-1235, 100],
      [rounded("-1234.5", "2024-01-05 (Shop)", "-1235", "0 decimals")],
    ],
    [
      "OFX trades and their commissions",
      () => ofxToParsedImport(brokerage("<BUYSTOCK><DTTRADE>20240105<UNIQUEID>ACME<UNITS>1<UNITPRICE>10<TOTAL>-10.0049<COMMISSION>0.0051</BUYSTOCK>")),
      [1000, 1],
      [rounded("-10.0049", "2024-01-05 (ACME)", "-10.00"), rounded("0.0051", "2024-01-05 (ACME)", "0.01")],
    ],
    [
      "CSV rows",
      () => csv("Date,Description,Amount\n01/05/2024,Acme,-3.14159\n01/06/2024,Shop,-5.00\n"),
      [-314, -500],
      [rounded("-3.14159", "2024-01-05 (Acme)", "-3.14")],
    ],
    [
      "a bank download in a currency kept with two decimals",
      () => download("BTC", "0.00012345", ["0.00012345", "-1.5000", "2"]),
      [0, -150, 200, 0],
      [`Wallet: ${rounded("0.00012345", "the balance of 2024-01-31", "0.00")}`, `Wallet: ${rounded("0.00012345", "2024-01-05 (Payee 0)", "0.00")}`],
    ],
    [
      "Quicken for Mac entries, their lines and a trade's commission",
      quickenStore,
      [2000, 1, 0, -1263, -1250, -13, -1235],
      [
        rounded("0.001", "2024-01-05 (Acme)", "0.00"),
        rounded("-0.125", "2024-01-06", "-0.13"),
        rounded("-1234.5", "2024-01-07", "-1235", "0 decimals"),
        rounded("0.0051", "2024-01-08 (Acme Corp)", "0.01"),
      ],
    ],
  ])("is rounded with a warning naming the entry: %s", async (_, read, minor, warnings) => {
    const parsed = await read();
    expect(amounts(parsed)).toEqual(minor);
    expect(parsed.warnings).toEqual(warnings);
  });
});
