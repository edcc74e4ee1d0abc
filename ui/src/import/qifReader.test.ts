import { describe, expect, it } from "vitest";
import { qifStatus, qifToParsedImport, splitQifCategory } from "./qifReader";

const qif = (...lines: string[]) => qifToParsedImport(lines.join("\r\n"));

describe("qifToParsedImport: accounts", () => {
  it("puts a bare bank section into one unnamed checking account", () => {
    const parsed = qif("\uFEFF!Type:Bank", "D1/5/24", "T-12.50", "PShop", "^");
    expect(parsed.accounts).toEqual([{ type: "checking", txns: [{ date: "2024-01-05", amount: -1250, payee: "Shop", status: "" }], inv: [] }]);
    expect(parsed.format).toBe("qif");
  });

  it("files each block under the account named last, names matched in any case, types kept", () => {
    const parsed = qif(
      "!Account", "NBroker", "TInvst", "^",
      "!Type:Invst", "D1/2/24", "NShrsIn", "YACME", "Q5", "^",
      "!Type:Bank", "D1/3/24", "T1", "^",
      "!Account", "Nchecking", "TBank", "^", "!Account", "NCHECKING", "^",
      "!Type:Bank", "D1/4/24", "T2", "^",
      "!Account", "NEmpty", "^",
    );
    expect(parsed.accounts.map((a) => [a.name, a.type, a.txns.length, a.inv.length])).toEqual([
      ["Broker", "investment", 1, 1],
      ["checking", "checking", 1, 0],
      ["Empty", undefined, 0, 0],
    ]);
  });

  // The host's QIF road files them alike (qif_parse_test.cpp).
  it("gives investment records after a cash account's, with no account record between, an investment account of their own", () => {
    const parsed = qif(
      "!Type:Bank", "D1/2/24", "T-5", "^", "!Type:Invst", "D1/3/24", "NBuy", "^",
      "!Account", "NChecking", "TBank", "^", "!Type:Bank", "D1/4/24", "T-6", "^", "!Type:Invst", "D1/5/24", "NSell", "^",
      "!Account", "NBroker", "TInvst", "^", "!Type:Invst", "D1/6/24", "NBuy", "^", "!Type:Bank", "D1/7/24", "T7", "^",
      "!Type:Invst", "D1/8/24", "NBuy", "^",
    );
    expect(parsed.accounts.map((a) => [a.name, a.type, a.txns.length, a.inv.length])).toEqual([
      [undefined, "checking", 1, 0],
      ["Imported investments", "investment", 0, 2],
      ["Checking", "checking", 1, 0],
      ["Broker", "investment", 1, 2],
    ]);
  });

  it("gives bank records after investment records that no account record named the cash account before them, else one of their own", () => {
    const after = (...lines: string[]) => qif(...lines).accounts.map((a) => [a.name, a.type, a.txns.length, a.inv.length]);
    expect(after("!Type:Invst", "D1/2/24", "NBuy", "YAAPL", "Q376", "T12042", "^", "!Type:Bank", "D1/3/24", "T-5", "PCoffee", "^")).toEqual([
      [undefined, "investment", 0, 1],
      [undefined, "checking", 1, 0],
    ]);
    expect(after("!Type:Bank", "D1/2/24", "T-5", "^", "!Type:Invst", "D1/3/24", "NBuy", "^", "!Type:Cash", "D1/4/24", "T-6", "^")).toEqual([
      [undefined, "checking", 2, 0],
      ["Imported investments", "investment", 0, 1],
    ]);
    expect(after("!Account", "NSpend", "TBank", "^", "!Type:Invst", "D1/3/24", "NBuy", "^", "!Type:Bank", "D1/4/24", "T-6", "^")).toEqual([
      ["Spend", "checking", 1, 0],
      ["Imported investments", "investment", 0, 1],
    ]);
  });

  it("reads categories, securities and price lines, skipping the malformed ones", () => {
    const parsed = qif(
      "!Type:Cat", "NSalary", "I", "^", "NFood", "E", "^",
      "!Type:Security", "NAcme Corp", "SACME", "TStock", "^", "NPlain", "^",
      "!Type:Prices", '"ACME",12.50,"1/15\'24"', "ACME , 3 , 2/1/24 extra", "ACME,12 1/2,1/15/24", '"ACME",1.2.3,"1/16/24"', '"ACME",5,"13/45/24"', "^",
      "!Type:Memorized", "PNothing", "^", "!Type:Class", "NWork", "^",
    );
    expect(parsed.categories).toEqual([{ path: "Salary", income: true }, { path: "Food", income: false }]);
    expect(parsed.securities).toEqual([{ name: "Acme Corp", symbol: "ACME", type: "Stock" }, { name: "Plain" }]);
    expect(parsed.prices).toEqual([{ security: "ACME", price: 12.5, date: "2024-01-15" }]);
    expect([parsed.accounts, parsed.warnings]).toEqual([[], []]);
  });

  it("leaves out a price no share can be worth, with a warning", () => {
    const parsed = qif("!Type:Prices", `"VTI",1${"0".repeat(308)},"1/15/24"`, '"VTI",250.5,"1/16/24"', "^");
    expect(parsed.prices).toEqual([{ security: "VTI", price: 250.5, date: "2024-01-16" }]);
    expect(parsed.warnings).toEqual([
      `Unit price "1${"0".repeat(39)}\u2026" on 2024-01-15 (VTI) left out: one share would be worth more than the largest amount kept (90,071,992,547,409.91)`,
    ]);
  });

  // The host's QIF road counts them alike (qif_parse_test.cpp).
  it("counts the records of sections it does not read by the header that opened them, after its other warnings", () => {
    const parsed = qif(
      "!Type:Cardname", "NVisa", "^", "NAmex", "!Option:AutoSwitch", "^", "^",
      "!Type:AccounType", "NBank", "^",
      "!Type:Bank", "D1/2/24", "T-5", "^", "D13/45/24", "^",
      "!TYPE: CARDNAME ", "NMore", "^", "!Type:Memorized", "PQuiet", "^", "!Foo", "Nbar",
    );
    expect(parsed.accounts[0].txns).toHaveLength(1);
    expect(parsed.warnings).toEqual([
      'Skipped record in bank: Bad date "13/45/24"',
      'Skipped 3 records under "!Type:Cardname", a section this program does not read',
      'Skipped 1 record under "!Type:AccounType", a section this program does not read',
      'Skipped 1 record under "!Foo", a section this program does not read',
    ]);
  });
});

describe("qifToParsedImport: bank entries", () => {
  it("reads splits, classes as tags, the first of a repeated field and the last split memo", () => {
    const [txn] = qif(
      "!Type:Bank", "D1/5/2024", "T-100.00", "PStore", "MFirst", "MSecond", "N12", "CX", "LFood/Trip",
      "SFood:Groceries/Work", "Eone", "Etwo", "$-60.00", "S[Savings]/Trip", "$-40", "^",
    ).accounts[0].txns;
    expect(txn).toEqual({
      date: "2024-01-05",
      amount: -10000,
      payee: "Store",
      memo: "First",
      num: "12",
      status: "R",
      category: "Food",
      splits: [
        { amount: -6000, memo: "two", category: "Food:Groceries" },
        { amount: -4000, transfer: "Savings" },
      ],
      tags: ["Trip", "Work"],
    });
  });

  // The host's QIF road balances the same entries alike (qif_parse_test.cpp).
  it.each([
    ["lines short of the total", ["T-60.00", "PHARDWARE", "SHome:Repairs", "$-40.00", "SHome:Garden", "$-25.00"], -6000, [-4000, -2500, 500],
      "Split lines of HARDWARE on 2024-03-08 add up to -65.00, its total is -60.00: the difference, 5.00, is left uncategorised"],
    ["lines adding up to the total", ["T-60.00", "SHome", "$-40.00", "SGarden", "$-20.00"], -6000, [-4000, -2000], undefined],
    ["a U total and no payee", ["U10", "SPay", "$12.50"], 1000, [1250, -250],
      "Split lines of an entry on 2024-03-08 add up to 12.50, its total is 10.00: the difference, -2.50, is left uncategorised"],
    ["no total", ["PNo total", "SFood", "$-12.50", "SFuel", "$-7.50"], -2000, [-1250, -750], undefined],
    ["a blank total", ["T ", "SFood", "$-3"], -300, [-300], undefined],
    ["lines beyond the amounts held exactly", ["T1", "SBig", "$50000000000000", "SBig", "$50000000000000"], 100, [5e15, 5e15], undefined],
  ])("keeps the total of an entry with %s and balances its lines", (_, lines, amount, splits, warning) => {
    const parsed = qif("!Type:Bank", "D03/08/2024", ...lines, "^");
    const [txn] = parsed.accounts[0].txns;
    expect([txn.amount, txn.splits?.map((s) => s.amount)]).toEqual([amount, splits]);
    // The file's lines all name a category: only the difference's line has none.
    const uncategorised = txn.splits?.filter((s) => s.category === undefined) ?? [];
    expect(uncategorised).toEqual(warning ? [{ amount: splits.at(-1) }] : []);
    expect(parsed.warnings).toEqual(warning ? [warning] : []);
  });

  it("warns of a bad or missing date and of an empty record and goes on; reads a last record without ^", () => {
    const parsed = qif("!Type:Bank", "D13/45/2020", "T1", "^", "T2", "^", "^", "D2/1/24", "U3.5");
    expect(parsed.warnings).toEqual([
      'Skipped record in bank: Bad date "13/45/2020"',
      'Skipped record in bank: it has no date (no "D" line)',
      'Skipped empty record in bank ("^" with nothing before it)',
    ]);
    expect(parsed.accounts[0].txns).toEqual([{ date: "2024-02-01", amount: 350, status: "" }]);
  });

  it("reads an amount that is no safe integer as unreadable, marks its entry to start unticked, and warns of it and of commas that group no thousands", () => {
    const parsed = qif(
      "!Type:Bank", "D1/1/24", `T${"9".repeat(400)}`, "PAcme", "^",
      "D1/2/24", "T123456789012345678.90", "S", "$1,2,3", "S", "$1,234.5", "^",
      "D1/3/24", "T-1,23,4", "^", "D1/4/24", "T ", "^", "D1/5/24", "T-5", "S", "$-5", "S", "$five", "^",
    );
    expect(parsed.accounts[0].txns.map((t) => [t.amount, t.splits?.map((s) => s.amount), t.unreadableAmount])).toEqual([
      [0, undefined, true], [0, [12300, 123450, -135750], true], [-123400, undefined, undefined], [0, undefined, undefined], [-500, [-500, 0], true],
    ]);
    expect(parsed.warnings).toEqual([
      `Unreadable amount "${"9".repeat(40)}…" on 2024-01-01 (Acme): left unticked (imported as 0 if ticked)`,
      'Unreadable amount "123456789012345678.90" on 2024-01-02: left unticked (imported as 0 if ticked)',
      'Amount "1,2,3" on 2024-01-02 read as 123.00',
      "Split lines of an entry on 2024-01-02 add up to 1357.50, its total is 0.00: the difference, -1357.50, is left uncategorised",
      'Amount "-1,23,4" on 2024-01-03 read as -1234.00',
      'Unreadable amount "five" on 2024-01-05: left unticked (imported as 0 if ticked)',
    ]);
  });

  it("keeps the first 200 warnings and counts the rest by kind", () => {
    const loose = Array.from({ length: 150 }, (_, i) => `D1/1/24\nT1,2,3\nP${i}\n^`);
    const parsed = qifToParsedImport(["!Type:Bank", ...loose, "^\n".repeat(99_999), ...loose].join("\n"));
    expect(parsed.warnings).toHaveLength(202);
    expect(parsed.warnings.slice(149, 151)).toEqual(['Amount "1,2,3" on 2024-01-01 (149) read as 123.00', 'Skipped empty record in bank ("^" with nothing before it)']);
    expect(parsed.warnings.slice(200)).toEqual(["… and 99,949 more records without a date", "… and 150 more doubtful amounts"]);
    expect(parsed.accounts[0].txns).toHaveLength(300);
  });

  it("reads no date before the year 100 and trims the script's white space", () => {
    const parsed = qif(
      "!Type:Bank", "D0001-01-01", "T1", "^", "D1/1/0001", "T2", "^", "D0099/12/31", "T3", "^",
      "D\uFEFF1/1/0100", "T4", "PEnds in next line\u0085", "M\u00A0spaced\u3000\uFEFF", "^",
    );
    expect(parsed.warnings).toEqual([
      'Skipped record in bank: Bad date "0001-01-01"',
      'Skipped record in bank: Bad date "1/1/0001"',
      'Skipped record in bank: Bad date "0099/12/31"',
    ]);
    expect(parsed.accounts[0].txns).toEqual([{ date: "0100-01-01", amount: 400, payee: "Ends in next line\u0085", memo: "spaced", status: "" }]);
  });

  it.each([
    ["Auto:Fuel/Trip", { category: "Auto:Fuel", tag: "Trip" }],
    ["[Savings]", { transfer: "Savings" }],
    [" [ Checking ] / Work ", { transfer: "Checking", tag: "Work" }],
    ["/Work", { tag: "Work" }],
    ["[]", {}],
    [undefined, {}],
  ])("splitQifCategory(%j)", (text, parts) => {
    expect(splitQifCategory(text)).toEqual(parts);
  });

  it.each([["*", "c"], ["c", "c"], ["C", "c"], ["X", "R"], ["R", "R"], ["x", ""], ["r", ""], [undefined, ""]])("qifStatus(%j) is %j", (c, s) => {
    expect(qifStatus(c)).toBe(s);
  });
});

describe("qifToParsedImport: investment entries", () => {
  const invst = (...lines: string[]) => qif("!Account", "NBroker", "TInvst", "^", "!Type:Invst", ...lines).accounts[0];

  it("gives BuyX a cash entry from the other account, then the buy", () => {
    const account = invst("D1/2/24", "NBuyX", "YACME", "I10", "Q5", "T50.00", "O1.00", "L[Checking]", "$1,000.00", "MNote", "^");
    expect(account.txns).toEqual([{ date: "2024-01-02", amount: 100000, payee: "ACME", memo: "Note", transfer: "Checking" }]);
    expect(account.inv).toEqual([{ date: "2024-01-02", action: "buy", security: "ACME", qty: 5, price: 10, amount: 5000, fee: 100, memo: "Note" }]);
  });

  it.each([
    ["a buy (a public parser's record)", ["D2/14'2020", "NBuy", "YAAPL", "I32.00", "Q376", "O10"], 1204200, undefined],
    ["a sale, less its commission", ["D2/14'2020", "NSell", "YAAPL", "I20", "Q10", "O5"], 19500, undefined],
    ["a reinvestment", ["D2/14'2020", "NReinvDiv", "YAAPL", "I12.5", "Q2"], 2500, undefined],
    ["shares moved in", ["D2/14'2020", "NShrsIn", "YAAPL", "I10", "Q5"], 5000, undefined],
    // Shares × price rounded exactly, halves up, as by hand (not the double 2296.2749999999996).
    ["a buy of 5.1 at 450.25", ["D2/14'2020", "NBuy", "YAAPL", "I450.25", "Q5.1"], 229628, undefined],
    ["a sale of 5.1 at 450.25", ["D2/14'2020", "NSell", "YAAPL", "I450.25", "Q5.1"], 229628, undefined],
    ["a buy of 3 at 1.005", ["D2/14'2020", "NBuy", "YAAPL", "I1.005", "Q3"], 302, undefined],
    ["a sale of 3 at 1.005", ["D2/14'2020", "NSell", "YAAPL", "I1.005", "Q3"], 302, undefined],
    ["a buy whose total is 0", ["D2/14'2020", "NBuy", "YAAPL", "I10", "Q5", "T0"], 0, undefined],
    ["a buy without a price", ["D2/14'2020", "NBuy", "YAAPL", "Q5"], 0,
      "Buy AAPL on 2020-02-14: no total, and no shares and price to work one out from, so its amount is 0.00"],
    ["a buy of a negative price", ["D2/14'2020", "NBuy", "YAAPL", "I-10", "Q5"], 5000, 'Negative unit price "-10" on 2020-02-14 (AAPL) read as 10'],
    ["a sale of negative shares", ["D2/14'2020", "NSell", "YAAPL", "I12", "Q-3"], 3600, 'Negative shares "-3" on 2020-02-14 (AAPL) read as 3'],
    ["a buy of negative shares", ["D2/14'2020", "NBuy", "YAAPL", "I12", "Q-3"], 3600, 'Negative shares "-3" on 2020-02-14 (AAPL) read as 3'],
    ["shares moved in, negative", ["D2/14'2020", "NShrsIn", "YAAPL", "I10", "Q-5"], 5000, 'Negative shares "-5" on 2020-02-14 (AAPL) read as 5'],
  ])("works out the amount of %s that gives no total as a trade typed by hand", (_, lines, amount, warning) => {
    const parsed = qif("!Account", "NBroker", "TInvst", "^", "!Type:Invst", ...lines, "^");
    expect(parsed.accounts[0].inv.map((i) => i.amount)).toEqual([amount]);
    expect(parsed.warnings).toEqual(warning ? [warning] : []);
  });

  const leftOutPrice = (price: string, held: string) =>
    `Unit price "${price}" on 2024-01-05 (Acme) left out: ${held} would be worth more than the largest amount kept (90,071,992,547,409.91)`;
  const unticked = (what: string) => `${what}: left unticked (imported as 0 if ticked)`;

  it.each<[string, string[], [string, number | undefined, number | undefined, number, true | undefined][], string[]]>([
    ["a price its shares cannot be worth, left out for the one its total gives", ["NBuy", "I1000000000000", "Q1000", "T-10000.00"],
      [["buy", 1000, undefined, 1000000, undefined]], [leftOutPrice("1000000000000", "1,000 shares")]],
    ["a price its shares can be worth, kept", ["NBuy", "I90000000000", "Q1000", "T-10000.00"], [["buy", 1000, 90000000000, 1000000, undefined]], []],
    ["a negative dividend, read as its size", ["NDiv", "T-7.50"], [["div", undefined, undefined, 750, undefined]], ['Negative total "-7.50" on 2024-01-05 (Acme) read as 7.50']],
    ["a negative return of capital moved out, read as its size", ["NRtrnCapX", "T-3", "L[Checking]"], [["retcap", undefined, undefined, 300, undefined]],
      ['Negative total "-3" on 2024-01-05 (Acme) read as 3.00']],
    ["shares too few to keep, left unticked", ["NBuy", "Q1e-300", "T5"], [["buy", 0, undefined, 500, true]], [unticked('Shares "1e-300" on 2024-01-05 (Acme) round to 0 (6 decimals kept)')]],
    ["shares that cannot be read, left unticked", ["NSell", "Qmany", "T5"], [["sell", undefined, undefined, 500, true]], [unticked('Unreadable shares "many" on 2024-01-05 (Acme)')]],
    ["a split of a ratio too small to keep a share, read as 1", ["NStkSplit", "Q1e-300"], [["split", 1, undefined, 0, undefined]],
      ["Split of Acme on 2024-01-05 has a ratio of less than 1 to 1,000,000; read as 1"]],
    ["a split of a ratio no security has had, read as 1", ["NStkSplit", "Q1e300"], [["split", 1, undefined, 0, undefined]],
      ["Split of Acme on 2024-01-05 has a ratio of more than 1,000,000 to 1; read as 1"]],
    ["a split of a million to one, kept", ["NStkSplit", "Q10000000"], [["split", 1000000, undefined, 0, undefined]], []],
    ["a buy of no shares, left unticked", ["NBuy", "Q0", "T25.00"], [["buy", 0, undefined, 2500, true]], [unticked("No shares on 2024-01-05 (Acme)")]],
    ["a buy that writes no shares, left unticked", ["NBuy", "T25.00"], [["buy", 0, undefined, 2500, true]], [unticked("No shares on 2024-01-05 (Acme)")]],
    ["a sale of no shares, left unticked", ["NSell", "Q0", "T40.00"], [["sell", 0, undefined, 4000, true]], [unticked("No shares on 2024-01-05 (Acme)")]],
    ["a reinvestment that writes no shares, left unticked", ["NReinvDiv", "T7"], [["reinv", 0, undefined, 700, true]], [unticked("No shares on 2024-01-05 (Acme)")]],
    ["a buy whose total pays for no shares at its price, left unticked", ["NBuy", "I10", "T5", "O5"], [["buy", 0, 10, 500, true]],
      [unticked("No shares on 2024-01-05 (Acme)")]],
    ["a buy that writes no shares buys what its total pays at its price", ["NBuy", "I10", "T1000.00", "O5"], [["buy", 99.5, 10, 100000, undefined]], []],
    ["a sale of no shares sells what its total and commission come to at its price", ["NSell", "Q0", "I20", "T195", "O5"], [["sell", 10, 20, 19500, undefined]], []],
  ])("tells of a trade's figures it cannot use, or reads otherwise than written: %s", (_, lines, entries, warnings) => {
    const parsed = qif("!Account", "NBroker", "TInvst", "^", "!Type:Invst", "D1/5/24", "YAcme", ...lines, "^");
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.qty, i.price, i.amount, i.unreadableAmount])).toEqual(entries);
    expect(parsed.warnings).toEqual(warnings);
  });

  it("books a negative dividend without a security as money in, and says so", () => {
    const parsed = qif("!Type:Invst", "D1/5/24", "NDiv", "T-7.50", "^");
    expect(parsed.accounts[0].txns.map((t) => [t.amount, t.category])).toEqual([[750, "Income:Dividends"]]);
    expect(parsed.warnings).toEqual(['Negative total "-7.50" on 2024-01-05 read as 7.50']);
  });

  it("sells the size of negative shares and moves the cash of a SellX the right way", () => {
    const parsed = qif("!Account", "NNegBroker", "TInvst", "^", "!Type:Invst",
      "D1/2/24", "NBuy", "YACME", "Q10", "I10", "T100", "^",
      "D1/3/24", "NSell", "YACME", "Q-3", "I12", "^",
      "D1/4/24", "NSellX", "YACME", "Q-2", "I12", "L[Checking]", "^",
      "D1/5/24", "NShrsOut", "YACME", "Q-1", "^");
    const [account] = parsed.accounts;
    expect(account.inv.map((i) => [i.action, i.qty, i.amount])).toEqual([["buy", 10, 10000], ["sell", 3, 3600], ["sell", 2, 2400], ["shrsout", 1, 0]]);
    expect(account.txns.map((t) => [t.amount, t.transfer])).toEqual([[-2400, "Checking"]]);
    expect(parsed.warnings).toEqual([
      'Negative shares "-3" on 2024-01-03 (ACME) read as 3',
      'Negative shares "-2" on 2024-01-04 (ACME) read as 2',
      'Negative shares "-1" on 2024-01-05 (ACME) read as 1',
    ]);
  });

  it("moves the worked-out amount of a BuyX without a total from the other account", () => {
    const account = invst("D1/2/24", "NBuyX", "YACME", "I10", "Q5", "O1.00", "L[Checking]", "^");
    expect(account.txns.map((t) => [t.amount, t.transfer])).toEqual([[5100, "Checking"]]);
    expect(account.inv.map((i) => [i.action, i.amount, i.fee])).toEqual([["buy", 5100, 100]]);
  });

  it("marks every entry of a record whose amount or fee cannot be read to start unticked", () => {
    const account = invst("D1/2/24", "NBuyX", "YACME", "Q5", `T${"9".repeat(400)}`, "L[Checking]", "$50", "^", "D1/3/24", "NSell", "YACME", "Q1", "T9", "Oabc", "^", "D1/4/24", "NDiv", "YACME", "T1", "^");
    expect(account.txns.map((t) => [t.amount, t.unreadableAmount])).toEqual([[5000, true]]);
    expect(account.inv.map((i) => [i.action, i.amount, i.fee, i.unreadableAmount])).toEqual([["buy", 0, undefined, true], ["sell", 900, undefined, true], ["div", 100, undefined, undefined]]);
  });

  it("books income with a security as a dividend, without one as cash, and moves DivX cash out", () => {
    const account = invst(
      "D1/3/24", "NDiv", "T12.00", "^",
      "D1/4/24", "NDivX", "YACME", "T5.00", "L[Checking]", "^",
      "D1/5/24", "NIntInc", "YBond", "T1", "^",
      "D1/6/24", "NReinvLg", "YACME", "Q1", "T7", "^",
    );
    expect(account.txns).toEqual([
      { date: "2024-01-03", amount: 1200, category: "Income:Dividends" },
      { date: "2024-01-04", amount: -500, payee: "ACME", transfer: "Checking" },
    ]);
    expect(account.inv.map((i) => [i.action, i.amount, i.incomeCategory])).toEqual([
      ["div", 500, "Income:Dividends"],
      ["div", 100, "Income:Interest"],
      ["reinv", 700, "Income:Capital Gains Distrib"],
    ]);
  });

  it("warns of income and a return of capital that give no total", () => {
    const parsed = qif("!Type:Invst", "D1/3/24", "NDiv", "YACME", "^", "D1/4/24", "NDiv", "^", "D1/5/24", "NIntIncX", "YBond", "L[Checking]", "^", "D1/6/24", "NRtrnCap", "YACME", "^", "D1/7/24", "NDiv", "YACME", "T0", "^");
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.amount])).toEqual([["div", 0], ["div", 0], ["retcap", 0], ["div", 0]]);
    expect(parsed.warnings).toEqual([
      "Dividend ACME on 2024-01-03: no total, so its amount is 0.00",
      "Dividend on 2024-01-04: no total, so its amount is 0.00",
      "Dividend Bond on 2024-01-05: no total, so its amount is 0.00",
      "Return of capital ACME on 2024-01-06: no total, so its amount is 0.00",
    ]);
  });

  it("reads split ratios, a ratio of 0 as 1 and a negative one as its size, with a warning", () => {
    const parsed = qif(
      "!Type:Invst", "D1/2/24", "NStkSplit", "YACME", "Q20", "^", "D1/3/24", "NStkSplit", "YACME", "Q0", "^", "D1/4/24", "NStkSplit", "^",
      "D1/5/24", "NStkSplit", "YACME", "Q-2", "^",
    );
    expect(parsed.accounts[0].inv.map((i) => [i.action, i.qty, i.amount])).toEqual([["split", 2, 0], ["split", 1, 0], ["split", 1, 0], ["split", 0.2, 0]]);
    expect(parsed.warnings).toEqual([
      "Split of ACME on 2024-01-03 has no usable ratio; read as 1",
      "Split of ACME on 2024-01-05 has a negative ratio -0.2; read as 0.2",
    ]);
  });

  it("turns cash actions into bank entries and warns of the unknown ones", () => {
    const parsed = qif(
      "!Type:Invst",
      "D1/2/24", "NContribX", "T100", "L[Checking]", "^",
      "D1/3/24", "NXOut", "T40", "L[Checking]", "^",
      "D1/4/24", "NCash", "T-3", "LFees", "^",
      "D1/5/24", "NMargInt", "T2", "^",
      "D1/6/24", "NRtrnCapX", "YACME", "T9", "^",
      "D1/7/24", "NGrant", "YACME", "^",
      "D1/8/24", "NWeird", "^",
      "NBuy", "DNever", "^",
    );
    expect(parsed.accounts[0].txns.map((t) => [t.amount, t.transfer, t.category])).toEqual([
      [10000, "Checking", undefined],
      [-4000, "Checking", undefined],
      [-300, undefined, "Fees"],
      [-200, undefined, "Investment Expense"],
      [-900, undefined, undefined],
    ]);
    expect(parsed.accounts[0].inv.map((i) => i.action)).toEqual(["retcap"]);
    expect(parsed.warnings).toEqual([
      'Unsupported investment action "grant" on 2024-01-07 (ACME)',
      'Unsupported investment action "weird" on 2024-01-08',
      'Skipped record in invst: Bad date "Never"',
    ]);
  });
});
