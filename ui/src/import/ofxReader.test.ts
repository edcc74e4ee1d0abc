import { describe, expect, it } from "vitest";
import { fixtureText } from "./importFixtures";
import { keptCharacters } from "./longText";
import { ofxToParsedImport } from "./ofxReader";
import { parseOfxTree } from "./ofxTree";
import type { ParsedInv } from "./parsedImport";

const statement = (inner: string, cur = "") =>
  `<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>${cur}<BANKACCTFROM><ACCTID>${"123"}</BANKACCTFROM><BANKTRANLIST>${inner}</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>`;

describe("parseOfxTree", () => {
  it("closes SGML value elements by themselves, ignores stray closing tags and reads entities once", () => {
    const root = parseOfxTree("header <junk>\n<OFX><A><V>x &amp;lt; &lt;y&gt;</V></Q><E></E><B>1<C>2</A><D>3</OFX>");
    expect(root).toEqual({
      tag: "ROOT",
      children: [
        {
          tag: "OFX",
          children: [
            { tag: "A", children: [{ tag: "V", children: [], text: "x &lt; <y>" }, { tag: "E", children: [] }, { tag: "B", children: [], text: "1" }, { tag: "C", children: [], text: "2" }] },
            { tag: "D", children: [], text: "3" },
          ],
        },
      ],
    });
  });

  // Each of these made a backtracking scan quadratic or a recursive walk overflow; the speed itself is
  // measured by the import benchmark.
  it("reads markup made of brackets without nesting limits", () => {
    expect(parseOfxTree("<".repeat(1 << 20)).children).toEqual([]);
    expect(parseOfxTree("<A".repeat(1 << 19)).children).toEqual([]);
    const deep = "<A>".repeat(1 << 18) + "</B>".repeat(1 << 18);
    let depth = 0;
    for (let node = parseOfxTree(deep); node.children.length > 0; node = node.children[0]) depth++;
    expect(depth).toBe(1 << 18);
    expect(() => ofxToParsedImport(deep)).toThrow("Not an OFX/QFX file");
    expect(parseOfxTree("<A></A".repeat(1 << 17)).children).toHaveLength(1);
    expect(parseOfxTree("<A><![CDATA[x]]>".repeat(1 << 17)).children).toHaveLength(1 << 17);
    expect(parseOfxTree(`<S>${"<A><![CDATA[x</S>".repeat(1 << 17)}]]>`).children).toHaveLength(1 << 17);
  });
});

describe("ofxToParsedImport", () => {
  it("reads SGML with its header and the same statements in XML alike", () => {
    const sgml = ofxToParsedImport(fixtureText("bank.ofx"));
    expect(ofxToParsedImport(fixtureText("bank-xml.ofx"))).toEqual(sgml);
    expect(sgml.warnings).toEqual(["Skipped transaction: Bad DTPOSTED"]);
    expect(sgml.accounts).toEqual([
      {
        name: "Account \u20266789",
        type: "checking",
        currency: "USD",
        externalId: "000123456789",
        txns: [
          { date: "2024-01-31", amount: -1234, fitid: "2024013101", payee: "Joe's Café & Bar", memo: "POS purchase" },
          { date: "2024-02-02", amount: -15000, fitid: "2024020201", payee: "City Water Dept", num: "1042" },
          { date: "2024-02-05", amount: 250000, fitid: "2024020501", payee: "EMPLOYER PAYROLL" },
        ],
        inv: [],
        balance: { amount: 333766, date: "2024-02-15" },
      },
      {
        name: "Card \u202642",
        type: "credit",
        currency: "USD",
        externalId: "42",
        txns: [{ date: "2024-02-10", amount: -4567, fitid: "CC1", payee: "Delta Air Lines" }],
        inv: [],
        balance: { amount: -4567, date: "2024-02-15" },
      },
    ]);
  });

  it("reads an investment statement of a QFX: entries, positions, securities and their prices", () => {
    const parsed = ofxToParsedImport(fixtureText("brokerage.qfx"));
    expect(parsed.securities).toEqual([{ name: "Acme Corp & Sons", symbol: "ACME" }, { name: "Total Market Fund", symbol: "TMF" }]);
    expect(parsed.prices).toEqual([
      { security: "Acme Corp & Sons", date: "2024-03-01", price: 56 },
      { security: "Total Market Fund", date: "2024-03-01", price: 25 },
    ]);
    const [account] = parsed.accounts;
    expect(account).toMatchObject({ name: "Brokerage \u20268765", type: "investment", currency: "USD", externalId: "X99-8765" });
    expect(account.balance).toBeUndefined();
    const acme = { security: "Acme Corp & Sons", symbol: "ACME" };
    const fund = { security: "Total Market Fund", symbol: "TMF" };
    expect(account.inv).toEqual([
      { action: "buy", date: "2024-01-05", ...acme, qty: 100, price: 50, amount: 500495, fee: 495, fitid: "B1", memo: "Opening buy" },
      { action: "sell", date: "2024-02-10", ...acme, qty: 40, price: 55, amount: 219500, fee: 500, fitid: "S1" },
      { action: "div", date: "2024-02-15", ...acme, amount: 3000, fitid: "D1", incomeCategory: "Income:Dividends" },
      { action: "reinv", date: "2024-02-20", ...fund, qty: 0.5, price: 25, amount: 1250, fitid: "R1", incomeCategory: "Income:Capital Gains Distrib" },
      { action: "split", date: "2024-02-25", ...acme, qty: 1.5, amount: 0, fitid: "SP1" },
      { action: "split", date: "2024-02-26", ...fund, qty: 1, amount: 0, fitid: "SP2" },
      { action: "shrsout", date: "2024-02-27", ...fund, qty: 0.25, amount: 0, fitid: "T1" },
    ]);
    expect(account.txns).toEqual([{ date: "2024-02-28", amount: 100000, fitid: "CASH1", payee: "Deposit" }]);
    expect(account.holdings).toEqual([{ ...{ security: "Acme Corp & Sons", symbol: "ACME" }, qty: 90 }, { security: "Total Market Fund", symbol: "TMF", qty: -100 }]);
    expect(parsed.warnings).toEqual([
      "Split of Total Market Fund on 2024-02-26 has no usable ratio; read as 1",
      "Unsupported investment transaction MARGININTEREST",
      "Skipped BUYMF: Bad DTTRADE",
    ]);
  });

  it("takes the prices a 401(k) statement gives its positions and transfers, and a negative security price as its size", () => {
    const parsed = ofxToParsedImport(fixtureText("401k.ofx"));
    expect(parsed.prices).toEqual([
      { security: "Foo Index Fund", date: "2024-01-31", price: 281.3371623586104 },
      { security: "Bar Target 2045 Fund", date: "2024-01-10", price: 29.214856 },
      { security: "Bar Target 2045 Fund", date: "2024-01-31", price: 29.214855 },
    ]);
    expect(parsed.warnings).toEqual(['Negative unit price "-281.3371623586104" on 2024-01-31 (Foo Index Fund) read as 281.3371623586104']);
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.security, i.qty, i.price, i.amount])).toEqual([
      ["shrsin", "Bar Target 2045 Fund", 6.801, 29.214856, 19869],
      ["buy", "Foo Index Fund", 2, 280, 56000],
    ]);
  });

  it("reads amounts in the statement's currency", () => {
    const entry = "<STMTTRN><DTPOSTED>20240105<TRNAMT>-1234</STMTTRN><STMTTRN><DTPOSTED>20240106<TRNAMT>-12,34</STMTTRN>";
    expect(ofxToParsedImport(statement(entry)).accounts[0].txns.map((t) => t.amount)).toEqual([-123400, -1234]);
    expect(ofxToParsedImport(statement(entry, "<CURDEF>jpy")).accounts[0]).toMatchObject({ currency: "JPY", txns: [{ amount: -1234 }, { amount: -12 }] });
    const unreadable = ofxToParsedImport(statement(`<STMTTRN><DTPOSTED>20240105<TRNAMT>${"9".repeat(400)}<NAME>Acme</STMTTRN><STMTTRN><DTPOSTED>20240106<TRNAMT>1,2,3</STMTTRN>`));
    expect(unreadable.accounts[0].txns.map((t) => [t.amount, t.unreadableAmount])).toEqual([[0, true], [12300, undefined]]);
    expect(unreadable.warnings).toEqual([
      `Unreadable amount "${"9".repeat(40)}\u2026" on 2024-01-05 (Acme): left unticked (imported as 0 if ticked)`,
      'Amount "1,2,3" on 2024-01-06 read as 123.00',
    ]);
  });

  it("reads CDATA sections as the element's text, in SGML and XML alike", () => {
    const sgml = fixtureText("cdata.ofx");
    const xml = `<?xml version="1.0"?><?OFX OFXHEADER="200" VERSION="220"?>\n${sgml
      .slice(sgml.indexOf("<OFX>"))
      .replace(/^<([A-Z.]+)>(.+?)\r?$/gm, "<$1>$2</$1>")}`;
    for (const text of [sgml, xml]) {
      const parsed = ofxToParsedImport(text);
      expect(parsed.warnings).toEqual([]);
      expect(parsed.accounts[0].txns).toEqual([
        { date: "2013-06-18", amount: -1685, fitid: "5281", payee: "EFTPOS WDL HANDYWAY ALDI STORE", memo: "EFTPOS WDL HANDYWAY ALDI STORE   GEELONG WEST VICAU" },
        { date: "2013-06-19", amount: -450, fitid: "5282", payee: "Fish & Chips <Bar> &amp; Grill Pty" },
      ]);
    }
  });

  const entry = (day: number, name: string, end = "") => `<STMTTRN><DTPOSTED>2024010${day}<TRNAMT>-${day}<FITID>F${day}<NAME>${name}${end}</STMTTRN>\n`;
  const never = (what: string) => `A CDATA section in NAME of ${what} never ends: read up to the next tag`;
  it.each<[string, string, string[], string[]]>([
    ["SGML, with a later section that ends", entry(1, "<![CDATA[Broken payee") + entry(2, "Plain") + entry(3, "<![CDATA[Fine]]>") + entry(4, "Last"),
      ["Broken payee", "Plain", "Fine", "Last"], [never("2024-01-01 (Broken payee)")]],
    ["XML, ended at the element's end", entry(1, "<![CDATA[Broken payee", "</NAME>") + entry(2, "Plain", "</NAME>") + entry(3, "<![CDATA[Fine]]>", "</NAME>") + entry(4, "Last", "</NAME>"),
      ["Broken payee", "Plain", "Fine", "Last"], [never("2024-01-01 (Broken payee)")]],
    ["a later ]]> outside any section", entry(1, "<![CDATA[Broken payee") + entry(2, "Plain ]]&gt;") + entry(3, "x ]]> y"),
      ["Broken payee", "Plain ]]>", "x ]]> y"], [never("2024-01-01 (Broken payee)")]],
    ["no ]]> after it, and text before it", entry(1, "Shop <![CDATA[Cafe") + entry(2, "Plain"), ["Shop Cafe", "Plain"], [never("2024-01-01 (Shop Cafe)")]],
    ["two unclosed in a row", entry(1, "<![CDATA[One") + entry(2, "<![CDATA[Two") + entry(3, "<![CDATA[Three]]>"),
      ["One", "Two", "Three"], [never("2024-01-01 (One)"), never("2024-01-02 (Two)")]],
    ["markup inside a section that ends", entry(1, "<![CDATA[Fish <b>&</b> Chips]]>") + entry(2, "Plain"), ["Fish <b>&</b> Chips", "Plain"], []],
  ])("never lets an unclosed CDATA section take the entries after it: %s", (_, entries, payees, warnings) => {
    const parsed = ofxToParsedImport(statement(entries));
    expect(parsed.accounts[0].txns.map((t) => t.payee)).toEqual(payees);
    expect(parsed.accounts[0].txns.map((t) => t.fitid)).toEqual(payees.map((_, i) => `F${i + 1}`));
    expect(parsed.warnings).toEqual(warnings);
  });

  const trade = (tag: string, fields: string, cur = "USD") =>
    ofxToParsedImport(
      `<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>${cur}<INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>` +
        `<${tag}><INVTRAN><FITID>t1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>ACME</SECID>${fields}</${tag}></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>`,
    );
  const noTotal = (what: string, zero = "0.00") => `${what} on 2024-01-05: no total, and no shares and price to work one out from, so its amount is ${zero}`;
  const negative = (text: string, read: string) => `Negative unit price "${text}" on 2024-01-05 (ACME) read as ${read}`;
  const noShares = "No shares on 2024-01-05 (ACME): left unticked (imported as 0 if ticked)";

  it.each<[string, string, string, Partial<ParsedInv>, string[], string?]>([
    ["a transfer in without a TOTAL is worth its units at their price", "TRANSFER", "<UNITS>25<TFERACTION>IN<AVGCOSTBASIS>40.00<UNITPRICE>44.00", { action: "shrsin", qty: 25, price: 44, amount: 110000 }, []],
    ["a transfer in keeps its TOTAL", "TRANSFER", "<UNITS>25<TFERACTION>IN<UNITPRICE>44.00<TOTAL>1000.00", { action: "shrsin", amount: 100000 }, []],
    ["a buy without a TOTAL costs its units at their price and its commission", "BUYSTOCK", "<UNITS>10<UNITPRICE>12.5<COMMISSION>4.95", { action: "buy", amount: 12995, fee: 495 }, []],
    ["a sale without a TOTAL brings in its units at their price less its fees", "SELLSTOCK", "<UNITS>-10<UNITPRICE>20<FEES>5", { action: "sell", qty: 10, amount: 19500, fee: 500 }, []],
    ["a reinvestment without a TOTAL is worth its units at their price", "REINVEST", "<UNITS>2<UNITPRICE>12.5", { action: "reinv", amount: 2500 }, []],
    ["a yen transfer in without a TOTAL is worth whole yen", "TRANSFER", "<UNITS>3<TFERACTION>IN<UNITPRICE>1000.5", { action: "shrsin", amount: 3002 }, [], "JPY"],
    ["a buy without a TOTAL or a price is 0, and said", "BUYSTOCK", "<UNITS>10", { action: "buy", amount: 0 }, [noTotal("Buy ACME")]],
    ["a transfer in without a TOTAL or units is 0 and left unticked, and said", "TRANSFER", "<TFERACTION>IN<UNITPRICE>44", { action: "shrsin", qty: 0, amount: 0, unreadableAmount: true },
      [noShares, noTotal("Shares in ACME", "0")], "JPY"],
    ["a transfer out without a TOTAL stays 0", "TRANSFER", "<UNITS>5<TFERACTION>OUT<UNITPRICE>44", { action: "shrsout", amount: 0 }, []],
    ["a negative unit price is read as its size, and said", "SELLSTOCK", "<UNITS>-2<UNITPRICE>-1511.65<TOTAL>3023.30", { action: "sell", price: 1511.65, amount: 302330 }, [negative("-1511.65", "1511.65")]],
    ["a negative unit price of a transfer in without a TOTAL", "TRANSFER", "<UNITS>25<TFERACTION>IN<UNITPRICE>-44", { action: "shrsin", price: 44, amount: 110000 }, [negative("-44", "44")]],
    ["an income without a TOTAL is 0, and said", "INCOME", "<INCOMETYPE>DIV", { action: "div", amount: 0 }, ["Dividend ACME on 2024-01-05: no total, so its amount is 0.00"]],
    ["a return of capital without a TOTAL is 0, and said", "RETOFCAP", "", { action: "retcap", amount: 0 }, ["Return of capital ACME on 2024-01-05: no total, so its amount is 0.00"]],
    ["an income with a TOTAL", "INCOME", "<INCOMETYPE>DIV<TOTAL>12.5", { action: "div", amount: 1250 }, []],
    ["an income with a negative TOTAL is read as its size, and said", "INCOME", "<INCOMETYPE>DIV<TOTAL>-7.50", { action: "div", amount: 750 }, ['Negative total "-7.50" on 2024-01-05 (ACME) read as 7.50']],
    ["a return of capital with a negative TOTAL is read as its size, and said", "RETOFCAP", "<TOTAL>-3", { action: "retcap", amount: 300 }, ['Negative total "-3" on 2024-01-05 (ACME) read as 3.00']],
    ["a reinvestment of negative units is read as their size, and said", "REINVEST", "<UNITS>-2<UNITPRICE>12.5<TOTAL>-25", { action: "reinv", qty: 2, amount: 2500 }, ['Negative shares "-2" on 2024-01-05 (ACME) read as 2']],
    ["a fund bought with negative units is read as their size, and said", "BUYMF", "<UNITS>-861.01<UNITPRICE>1<TOTAL>-861.01", { action: "buy", qty: 861.01, amount: 86101 }, ['Negative shares "-861.01" on 2024-01-05 (ACME) read as 861.01']],
    ["a split of a negative ratio is read as its size, and said", "SPLIT", "<NUMERATOR>-2<DENOMINATOR>1", { action: "split", qty: 2, amount: 0 }, ["Split of ACME on 2024-01-05 has a negative ratio -2; read as 2"]],
    ["a unit price no share can be worth is left out, and said", "BUYSTOCK", `<UNITS>1<UNITPRICE>1${"0".repeat(308)}<TOTAL>100`, { action: "buy", amount: 10000 },
      [`Unit price "1${"0".repeat(39)}\u2026" on 2024-01-05 (ACME) left out: one share would be worth more than the largest amount kept (90,071,992,547,409.91)`]],
    ["a unit price its units cannot be worth is left out, and said", "BUYSTOCK", "<UNITS>1000<UNITPRICE>1000000000000<TOTAL>-10000", { action: "buy", qty: 1000, amount: 1000000 },
      ['Unit price "1000000000000" on 2024-01-05 (ACME) left out: 1,000 shares would be worth more than the largest amount kept (90,071,992,547,409.91)']],
    ["a sale of units too few to keep is left unticked, and said", "SELLSTOCK", "<UNITS>-1e-300<TOTAL>5", { action: "sell", qty: 0, amount: 500, unreadableAmount: true },
      ['Shares "-1e-300" on 2024-01-05 (ACME) round to 0 (6 decimals kept): left unticked (imported as 0 if ticked)']],
    ["a buy of units that cannot be read is left unticked, and said", "BUYSTOCK", "<UNITS>ten<TOTAL>-5", { action: "buy", qty: 0, amount: 500, unreadableAmount: true },
      ['Unreadable shares "ten" on 2024-01-05 (ACME): left unticked (imported as 0 if ticked)']],
    ["a buy that writes no units buys what its total pays at its price", "BUYSTOCK", "<UNITPRICE>10<COMMISSION>5<TOTAL>-105", { action: "buy", qty: 10, amount: 10500 }, []],
    ["a sale of 0 units sells what its total brings at its price", "SELLSTOCK", "<UNITS>0<UNITPRICE>20<FEES>5<TOTAL>195", { action: "sell", qty: 10, amount: 19500 }, []],
    ["a buy of 0 units without a price is left unticked, and said", "BUYSTOCK", "<UNITS>0<TOTAL>-25", { action: "buy", qty: 0, amount: 2500, unreadableAmount: true }, [noShares]],
    ["a sale that writes no units and no price is left unticked, and said", "SELLMF", "<TOTAL>40", { action: "sell", qty: 0, amount: 4000, unreadableAmount: true }, [noShares]],
  ])("%s", (_, tag, fields, inv, warnings, cur = "USD") => {
    const parsed = trade(tag, fields, cur);
    expect(parsed.accounts[0].inv).toEqual([expect.objectContaining({ date: "2024-01-05", security: "ACME", fitid: "t1", ...inv })]);
    expect(parsed.warnings).toEqual(warnings);
  });

  it("cuts a value longer than a reader keeps, with a warning naming its element", () => {
    const memo = "m".repeat(keptCharacters + 1);
    const parsed = ofxToParsedImport(statement(`<STMTTRN><DTPOSTED>20240105<TRNAMT>-1<NAME>Shop<MEMO>${memo}</STMTTRN>`));
    expect(parsed.accounts[0].txns.map((t) => [t.payee, t.memo])).toEqual([["Shop", memo.slice(0, keptCharacters)]]);
    expect(parsed.warnings).toEqual([`MEMO "${"m".repeat(40)}\u2026" cut to its first 10,000 characters`]);
  });

  it("keeps the fields of an entry left unclosed apart from the entry after it", () => {
    const entries = "<STMTTRN><DTPOSTED>20240105<TRNAMT>-1<STMTTRN><DTPOSTED>20240106<TRNAMT>-2<NAME>Second<MEMO>m</STMTTRN>";
    expect(ofxToParsedImport(statement(entries)).accounts[0].txns).toEqual([
      { date: "2024-01-05", amount: -100 },
      { date: "2024-01-06", amount: -200, payee: "Second", memo: "m" },
    ]);
  });

  it("gives two statements of one account two accounts with one external id", () => {
    const parsed = ofxToParsedImport(fixtureText("twice.ofx"));
    expect(parsed.accounts.map((a) => [a.name, a.type, a.externalId, a.txns.length])).toEqual([
      ["Account \u20261111", "savings", "5550001111", 2],
      ["Account \u20261111", "savings", "5550001111", 3],
    ]);
  });

  it("refuses a text without an OFX element", () => {
    expect(() => ofxToParsedImport("<HTML><BODY>no</BODY></HTML>")).toThrow("Not an OFX/QFX file");
  });
});

describe("a download cut short", () => {
  /** The SGML file in XML: each value element closed on its line. */
  const asXml = (sgml: string) => `<?xml version="1.0"?><?OFX OFXHEADER="200" VERSION="220"?>\n${sgml.slice(sgml.indexOf("<OFX>")).replace(/^<([A-Z.]+)>(.+?)\r?$/gm, "<$1>$2</$1>")}`;
  /** The text up to and with the first `marker`; whole without one. */
  const cutAfter = (text: string, marker: string | null) => (marker === null ? text : text.slice(0, text.indexOf(marker) + marker.length));
  const cutStatement = (account: string) => `The file ends before the statement of ${account} does: entries after the cut may be missing`;
  const inside = (entry: string) => `The file ends inside the entry of ${entry}: left unticked, as its figures may be cut short`;
  const noDate = "Skipped transaction: Bad DTPOSTED";
  const whole = [[-1234, false], [-15000, false], [250000, false]];

  // Each account as [name, [amount, unticked] of each entry, booked balance].
  it.each<[string, string | null, [string, (number | boolean)[][], number | null][], string[]]>([
    ["whole", null, [["Account \u20266789", whole, 333766], ["Card \u202642", [[-4567, false]], -4567]], [noDate]],
    ["cut inside an entry's amount", "<TRNAMT>-15", [["Account \u20266789", [[-1234, false], [-1500, true]], null]], [cutStatement("Account \u20266789"), inside("2024-02-02")]],
    ["cut inside an entry's payee", "<NAME>EMPLOYER", [["Account \u20266789", [...whole.slice(0, 2), [250000, true]], null]],
      [cutStatement("Account \u20266789"), inside("2024-02-05 (EMPLOYER)")]],
    ["cut between two entries", "</STMTTRN>", [["Account \u20266789", whole.slice(0, 1), null]], [cutStatement("Account \u20266789")]],
    ["cut inside the booked balance", "<BALAMT>3337", [["Account \u20266789", whole, null]], [cutStatement("Account \u20266789"), noDate]],
    ["cut after the booked balance", "</LEDGERBAL>", [["Account \u20266789", whole, 333766]], [cutStatement("Account \u20266789"), noDate]],
    ["cut inside the second statement's entry", "<TRNAMT>-45", [["Account \u20266789", whole, 333766], ["Card \u202642", [[-4500, true]], null]],
      [cutStatement("Card \u202642"), noDate, inside("2024-02-10")]],
  ])("reads a bank file %s in SGML and XML alike: every entry before a cut kept, the cut said", (_, marker, accounts, warnings) => {
    for (const text of [fixtureText("bank.ofx"), fixtureText("bank-xml.ofx")]) {
      const parsed = ofxToParsedImport(cutAfter(text, marker));
      expect(parsed.accounts.map((a) => [a.name, a.txns.map((t) => [t.amount, t.unreadableAmount === true]), a.balance?.amount ?? null])).toEqual(accounts);
      expect(parsed.warnings).toEqual(warnings);
    }
  });

  const cutBrokerage = cutStatement("Brokerage \u20268765");
  it.each<[string, string | null, string[], boolean, string[]]>([
    ["whole", null, ["buy", "sell", "div", "reinv", "split", "split", "shrsout"], true, []],
    ["cut inside a sale", "<UNITS>-4", ["buy", "sell unticked"], false, [cutBrokerage, inside("2024-02-10 (111111111)")]],
    ["cut inside its positions", "<UNITS>9", ["buy", "sell", "div", "reinv", "split", "split", "shrsout"], false, [cutBrokerage]],
  ])("reads a brokerage file %s in SGML and XML alike: no positions read that a cut falls among, the cut said", (_, marker, entries, holdings, warnings) => {
    const sgml = fixtureText("brokerage.qfx");
    for (const text of [sgml, asXml(sgml)]) {
      const parsed = ofxToParsedImport(cutAfter(text, marker));
      const [account] = parsed.accounts;
      expect(account.inv.map((i) => `${i.action}${i.unreadableAmount ? " unticked" : ""}`)).toEqual(entries);
      expect(account.holdings !== undefined).toBe(holdings);
      expect(parsed.warnings.filter((w) => w.startsWith("The file ends"))).toEqual(warnings);
    }
  });
});
