import { describe, expect, it } from "vitest";
import type { Db } from "../core/db";
import { openDb } from "../core/openDb";
import { loadHoldings } from "../investments/holdings";
import { driverFactories } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { matchImportAccounts, previewImport } from "./importPreview";
import { ofxToParsedImport } from "./ofxReader";
import { qifToParsedImport } from "./qifReader";

const huge = "1000000000000";

/** A brokerage statement of the trades given, with Acme's price of 2024-01-31. */
const statement = (trades: string, price: string) =>
  `<OFX><SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>ACME</SECID><SECNAME>Acme<TICKER>ACME<UNITPRICE>${price}<DTASOF>20240131</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1>` +
  `<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>${trades}</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>`;

const buy = (day: string, units: number) =>
  `<BUYSTOCK><INVBUY><INVTRAN><FITID>b${day}<DTTRADE>202401${day}</INVTRAN><SECID><UNIQUEID>ACME</SECID><UNITS>${units}<UNITPRICE>10<TOTAL>-${units * 10}</INVBUY></BUYSTOCK>`;
const split = (day: string, ratio: number) =>
  `<SPLIT><INVTRAN><FITID>s${day}<DTTRADE>202401${day}</INVTRAN><SECID><UNIQUEID>ACME</SECID><NUMERATOR>${ratio}<DENOMINATOR>1</SPLIT>`;

const leftOut = (shares: string) =>
  `Price "${huge}" of Acme on 2024-01-31 left out: the ${shares} held after the import would be worth more than the largest amount kept (90,071,992,547,409.91)`;

async function importText(db: Db, text: string) {
  const parsed = ofxToParsedImport(text);
  const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
  await db.tx((t) => commitImportPreview(t, preview), "Import");
  return preview;
}

describe.each(driverFactories)("a file's price weighed against the shares held after the import, on the $name road", ({ open }) => {
  it.each<[string, string[], string[], number]>([
    ["a buy of the same file", [buy("05", 1000)], [leftOut("1,000 shares")], 1000],
    ["the largest holding a sale later lowers", [buy("05", 1000), buy("06", 1000), `<SELLSTOCK><INVSELL><INVTRAN><FITID>x<DTTRADE>20240107</INVTRAN><SECID><UNIQUEID>ACME</SECID><UNITS>-1999<TOTAL>19990</INVSELL></SELLSTOCK>`], [leftOut("2,000 shares")], 1],
    ["a split of the same file", [buy("05", 100), split("06", 10)], [leftOut("1,000 shares")], 1000],
    ["shares worth an amount kept", [buy("05", 9)], [], 9],
  ])("weighs the price against %s, leaving it out with a warning where it does not fit", async (_, trades, warnings, shares) => {
    const db = await openDb(await open());
    const preview = await importText(db, statement(trades.join(""), huge));
    expect(preview.parsed.warnings).toEqual(warnings);
    expect(preview.parsed.prices).toHaveLength(warnings.length === 0 ? 1 : 0);
    expect(preview.names.prices).toBe(preview.parsed.prices.length);
    const [holding] = await loadHoldings(db);
    expect(holding.qty).toBe(shares);
    expect(Number.isSafeInteger(holding.value) && holding.value > 0).toBe(true);
  });

  it("leaves out a trade's own price its shares cannot be worth, and values them at the price their total gives", async () => {
    const db = await openDb(await open());
    const parsed = qifToParsedImport("!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD1/5/24\nNBuy\nYAcme\nI1000000000000\nQ1000\nT-10000.00\n^\n");
    const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
    await db.tx((t) => commitImportPreview(t, preview), "Import");
    const [holding] = await loadHoldings(db);
    expect([holding.qty, holding.price, holding.value]).toEqual([1000, 10, 1000000]);
    expect(await db.query("SELECT balance_cached AS b FROM accounts")).toEqual([{ b: -1000000 }]);
  });

  it("weighs a file of prices alone against the shares the books hold", async () => {
    const db = await openDb(await open());
    await importText(db, statement(buy("05", 1000), "11"));
    const preview = await importText(db, statement("", huge));
    expect(preview.parsed.warnings).toEqual([leftOut("1,000 shares")]);
    const [holding] = await loadHoldings(db);
    expect([holding.qty, holding.price]).toEqual([1000, 11]);
  });
});
