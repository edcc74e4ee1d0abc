import { describe, expect, it } from "vitest";
import { csvFields, csvToParsedImport, datesTellOrder, everyAmountPositive, everyAmountZero, guessCsvMapping } from "./csvReader";
import { fixtureText } from "./importFixtures";
import { keptCharacters } from "./longText";
import { parseCsv } from "../core/parseCsv";
import type { RegisterRow } from "../core/register";
import { registerCsv } from "../register/registerCsv";

const rows = (text: string) => parseCsv(text);

describe("guessCsvMapping", () => {
  it.each([
    ["Date,Description,Debit,Credit", { date: 0, payee: 1, debit: 2, credit: 3, hasHeader: true }],
    ["Date,Debit Amount,Memo", { date: 0, amount: 1, memo: 2, hasHeader: true }],
    ["Posted Date,Narrative,Debit/Credit,Balance", { date: 0, payee: 1, amount: 2, hasHeader: true }],
    ["Type,Details,Paid out,Paid in,Ref,Categ", { date: 0, payee: 1, debit: 2, credit: 3, num: 4, category: 5, hasHeader: true }],
    ["Date;Payee;Debit;Credit;Notes", { date: 0, payee: 1, debit: 2, credit: 3, memo: 4, hasHeader: true }],
    ["Date,Description,Debit Amount,Credit Amount,Balance", { date: 0, payee: 1, debit: 2, credit: 3, hasHeader: true }],
    ["Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #", { date: 1, payee: 2, amount: 3, num: 6, hasHeader: true }],
    ["Date,Narrative,Name,Amount", { date: 0, payee: 2, amount: 3, hasHeader: true }],
    ["Date,Payee,Memo,Outflow,Inflow", { date: 0, payee: 1, debit: 3, credit: 4, memo: 2, hasHeader: true }],
    ["Date,Description,Money out,Money in", { date: 0, payee: 1, debit: 2, credit: 3, hasHeader: true }],
    ["Date,Description,Money In,Money Out", { date: 0, payee: 1, debit: 3, credit: 2, hasHeader: true }],
    ["Date,Details,Paid Out,Paid In", { date: 0, payee: 1, debit: 2, credit: 3, hasHeader: true }],
    ["Date,Payee,Inflows,Outflows", { date: 0, payee: 1, debit: 3, credit: 2, hasHeader: true }],
    ["Date,Description,Paid out,Balance,Received", { date: 0, payee: 1, debit: 2, credit: 4, hasHeader: true }],
    ["01/02/2024,Shop,-5.00", { date: 0, hasHeader: false }],
    ["", { date: 0, hasHeader: false }],
  ])("maps %j", (header, mapping) => {
    expect(guessCsvMapping(rows(header))).toEqual({ dateOrder: "MDY", ...mapping });
  });

  it.each([
    [
      "a payment service's always empty transfer column beside its debit and credit",
      "Date,Time,Name,Type,Transfer Amount,Debit Amount,Credit Amount,Balance\n01/05/2025,10:00,Acme,Payment,,12.00,,88.00\n01/06/2025,11:00,Bob,Refund,,,5.00,93.00",
      { date: 0, payee: 2, debit: 5, credit: 6 },
    ],
    [
      "a card processor's always empty dispute date and notes before the columns that hold them",
      "id,dispute_date,transaction_date,note,description,memo,amount\nch_1,,2025-01-05,,Coffee,espresso,-4.50\nch_2,,2025-01-06,,Books,,-20.00",
      { date: 2, payee: 4, memo: 5, amount: 6, dateOrder: "YMD" },
    ],
    [
      "an amount column that holds no amount, so the debit and credit columns",
      "Date,Description,Amount,Debit,Credit\n31/01/2024,Shop,n/a,12.00,\n01/02/2024,Pay,n/a,,5.00",
      { date: 0, payee: 1, debit: 3, credit: 4, dateOrder: "DMY" },
    ],
  ])("passes over %s", (_, text, mapping) => {
    const cells = rows(text);
    const guessed = guessCsvMapping(cells);
    expect(guessed).toEqual({ dateOrder: "MDY", hasHeader: true, ...mapping });
    expect(csvToParsedImport(cells, guessed).warnings).toEqual([]);
  });

  it.each([
    [["2024-01-31"], "YMD", true],
    [["01/02/2024", "31/01/2024"], "DMY", true],
    [["01/02/2024", "01/31/2024"], "MDY", true],
    [["01.02.2024", "12.02.2024"], "DMY", true],
    [["01.03.2024", "04.03.2024", "11.03.2024"], "DMY", true],
    [["01/01/2024", "02/02/2024"], "MDY", true],
    [["01/03/2026", "01/04/2026"], "MDY", false],
    [["1-3-26", "5-4-26"], "MDY", false],
  ])("guesses the date order of %j as %s, told by the dates: %s", (dates, order, told) => {
    const cells = rows(`Date,Amount\n${dates.map((d) => `${d},1`).join("\n")}`);
    const mapping = guessCsvMapping(cells);
    expect(mapping.dateOrder).toBe(order);
    expect(datesTellOrder(cells, mapping)).toBe(told);
  });

  it("lists the mappable fields in picker order", () => {
    expect(csvFields).toEqual(["date", "payee", "amount", "debit", "credit", "sign", "memo", "category", "num"]);
  });
});

describe("csvToParsedImport", () => {
  it("reads an amount whose commas group no thousands as written, with a warning naming the entry", () => {
    const cells = rows('Date,Payee,Debit,Credit\n01/05/2025,Acme,"1,2,3",\n01/06/2025,Shop,"1,234.50",\n01/07/2025,Pay,,"4,5,6"');
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual([-12300, -123450, 45600]);
    expect(parsed.warnings).toEqual(['Amount "1,2,3" on 2025-01-05 (Acme) read as 123.00', 'Amount "4,5,6" on 2025-01-07 (Pay) read as 456.00']);
  });

  it("reads a comma file with quotes, thousands and a bracketed category as written", () => {
    const cells = rows(fixtureText("comma.csv"));
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.warnings).toEqual(["Row 4: could not read date/amount"]);
    expect(parsed.accounts).toEqual([
      {
        txns: [
          { date: "2024-01-05", amount: -1250, payee: "Joe's Café, Downtown", memo: 'said "hi"', category: "Food:Dining" },
          { date: "2024-01-09", amount: 250000, payee: "Employer Payroll", category: "Salary" },
          { date: "2024-01-12", amount: -4000, payee: "City Water Dept", category: "[Utilities]", num: "1043" },
        ],
        inv: [],
      },
    ]);
  });

  it("reads debit and credit columns of a semicolon file with comma decimals, debits out whatever their sign", () => {
    const cells = rows(fixtureText("semicolon.csv"));
    const mapping = guessCsvMapping(cells);
    expect(mapping).toEqual({ date: 0, payee: 1, debit: 2, credit: 3, memo: 4, dateOrder: "DMY", hasHeader: true });
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => [t.date, t.amount, t.payee])).toEqual([
      ["2024-01-31", -1240, "Bäckerei Müller"],
      ["2024-02-01", 123456, "Gehalt"],
      ["2024-02-02", -300, "Rückbuchung"],
    ]);
    expect(parsed.warnings).toEqual(["Row 4: could not read date/amount"]);
  });

  it("reads one signed Debit/Credit column as the amount", () => {
    const cells = rows(fixtureText("debit-credit.csv"));
    expect(csvToParsedImport(cells, guessCsvMapping(cells)).accounts[0].txns.map((t) => t.amount)).toEqual([-2000, 150000, -2000]);
  });

  it("reads a Debit column as money out and a Credit column as money in, whichever sign they are written with", () => {
    const cells = rows("Status,Date,Description,Debit,Credit\nCleared,03/01/2026,Grocer,45.10,\nCleared,03/02/2026,Refund,,-89.90\nCleared,03/05/2026,Payment,,-500.00\nCleared,03/06/2026,Fee,-2.00,");
    const mapping = guessCsvMapping(cells);
    expect(mapping).toMatchObject({ date: 1, payee: 2, debit: 3, credit: 4 });
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => [t.payee, t.amount])).toEqual([["Grocer", -4510], ["Refund", 8990], ["Payment", 50000], ["Fee", -200]]);
    expect(parsed.warnings).toEqual([]);
  });

  it("reads each amount by the decimal mark of its whole column, and dotted dates day first", () => {
    const cells = rows("Date;Payee;Amount\n01.03.2024;Grocer;-45,10\n04.03.2024;Salary;2.345,67\n05.03.2024;Rent;-123,45\n11.03.2024;Bike;-1.500");
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.accounts[0].txns.map((t) => [t.date, t.amount])).toEqual([["2024-03-01", -4510], ["2024-03-04", 234567], ["2024-03-05", -12345], ["2024-03-11", -150000]]);
    expect(parsed.warnings).toEqual([]);
  });

  it("inverts a card export and leaves unmapped rows' dates and amounts to the warning", () => {
    const cells = rows(fixtureText("card-noheader.tsv"));
    const guessed = guessCsvMapping(cells);
    expect(csvToParsedImport(cells, guessed).warnings).toEqual(["Row 1: could not read date/amount", "Row 2: could not read date/amount"]);
    const parsed = csvToParsedImport(cells, { ...guessed, payee: 1, amount: 2, invert: true });
    expect(parsed.accounts[0].txns).toEqual([
      { date: "2024-03-04", amount: -1999, payee: "AMZN Mktp US*2K3" },
      { date: "2024-03-05", amount: 500, payee: "Refund" },
    ]);
    expect(csvToParsedImport(cells, { ...guessed, date: -1, amount: 2 }).warnings).toHaveLength(2);
  });

  it.each([
    ["a budgeting service's Transaction Type of debit or credit", "Date,Description,Amount,Transaction Type\n01/05/2024,Coffee,4.50,debit\n01/06/2024,Paycheck,1000.00,credit", { amount: 2, sign: 3 }],
    ["a bank's signed amounts and DR or CR", "Date,Description,Amount,Dr/Cr\n01/05/2024,Coffee,-4.50,DR\n01/06/2024,Paycheck,1000.00,CR", { amount: 2, sign: 3 }],
    ["a bank's Paid out and Received columns", "Date,Description,Paid out,Balance,Received\n01/05/2024,Coffee,4.50,95.50,\n01/06/2024,Paycheck,,1095.50,1000.00", { debit: 2, credit: 4 }],
  ])("reads the way each amount goes from %s", (_, text, columns) => {
    const cells = rows(text);
    const mapping = guessCsvMapping(cells);
    expect(mapping).toEqual({ date: 0, payee: 1, dateOrder: "MDY", hasHeader: true, ...columns });
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => [t.payee, t.amount])).toEqual([["Coffee", -450], ["Paycheck", 100000]]);
    expect(parsed.warnings).toEqual([]);
  });

  it.each([
    ["a card's amounts, all above 0", "Date,Description,Amount\n01/05/2024,Coffee,4.50\n01/06/2024,Books,20.00", true],
    ["amounts of both signs", "Date,Description,Amount\n01/05/2024,Coffee,-4.50\n01/06/2024,Refund,20.00", false],
    ["amounts a sign column turns", "Date,Description,Amount,Transaction Type\n01/05/2024,Coffee,4.50,debit\n01/06/2024,Paycheck,10.00,credit", false],
    ["debit and credit columns", "Date,Description,Debit,Credit\n01/05/2024,Coffee,4.50,\n01/06/2024,Paycheck,,10.00", false],
  ])("says whether every amount is positive for %s", (_, text, positive) => {
    const cells = rows(text);
    expect(everyAmountPositive(cells, guessCsvMapping(cells))).toBe(positive);
  });

  describe("a payment service's export whose amount column comes before a column of nothing but zeros headed as an amount", () => {
    const cells = rows("Date,Name,Type,Gross,Fee,Net,Shipping and Handling Amount\n01/05/2026,Grocer,Payment,-45.10,0.00,-45.10,0.00\n01/06/2026,Client,Payment,500.00,-14.80,485.20,0.00");

    it("takes no column of zeros for the amount", () => {
      expect(guessCsvMapping(cells).amount).toBeUndefined();
    });

    it.each([
      ["the column of zeros as the amount", { amount: 6 }, true],
      ["the column of zeros as the debit", { debit: 6 }, true],
      ["the gross amounts", { amount: 3 }, false],
      ["no amount column", {}, false],
    ])("says whether every amount read is 0, mapped with %s", (_, columns, zero) => {
      expect(everyAmountZero(cells, { ...guessCsvMapping(cells), ...columns })).toBe(zero);
    });
  });

  it("reads money in from an Inflow column beside an Outflow column", () => {
    const cells = rows('Date,Payee,Memo,Outflow,Inflow\n03/03/2025,Bakery,bread,$20.00,$0.00\n03/05/2025,Payroll,,$0.00,"$1,000.00"');
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.accounts[0].txns.map((t) => [t.payee, t.amount])).toEqual([["Bakery", -2000], ["Payroll", 100000]]);
    expect(parsed.warnings).toEqual([]);
  });

  it.each([
    ["Date,Payee,Outflow,Received\n03/03/2025,Bakery,$20.00,$0.00\n03/05/2025,Payroll,$0.00,\"$1,000.00\"", { date: 0, payee: 1, debit: 2, dateOrder: "MDY", hasHeader: true }, "“Received”"],
    ["03/03/2025,Bakery,20.00,\n03/05/2025,Payroll,0.00,1000.00", { date: 0, payee: 1, debit: 2, dateOrder: "MDY", hasHeader: false }, "4"],
  ] as const)("warns when a debit column alone is mapped and another column holds money in rows read as 0", (text, mapping, column) => {
    const cells = rows(text);
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => t.amount).filter((a) => a === 0).length).toBeGreaterThan(0);
    expect(parsed.warnings).toEqual([`Column ${column} is not mapped, yet holds an amount in rows read as 0.00 (row 2 first): map it to credit if it holds money in`]);
    expect(csvToParsedImport(cells, { ...mapping, credit: mapping.debit + 1 }).warnings).toEqual([]);
  });

  it.each([
    ["an amount that cannot be read", `Date,Payee,Amount\n1/5/24,Acme,${"9".repeat(400)}\n1/6/24,Shop,-5.00`, `${"9".repeat(40)}\u2026`],
    ["a debit that cannot be read beside a credit", "Date,Payee,Debit,Credit\n1/5/24,Acme,twelve,1.00\n1/6/24,Shop,5.00,", "twelve"],
    ["a credit that cannot be read beside a debit", "Date,Payee,Debit,Credit\n1/5/24,Acme,1.00,twelve\n1/6/24,Shop,5.00,0.00", "twelve"],
  ])("reads a row with %s as 0, marked to start unticked, with a warning naming it", (_, text, quoted) => {
    const cells = rows(text);
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.accounts[0].txns).toEqual([
      { date: "2024-01-05", amount: 0, payee: "Acme", unreadableAmount: true },
      { date: "2024-01-06", amount: -500, payee: "Shop" },
    ]);
    expect(parsed.warnings).toEqual([`Unreadable amount "${quoted}" on 2024-01-05 (Acme): left unticked (imported as 0 if ticked)`]);
  });
});

describe("csvToParsedImport: words that say which way an amount goes", () => {
  const card = "Date,Description,Amount,Card\n01/05/2024,Grocer,-45.10,Credit\n01/06/2024,Refund,12.00,Credit\n01/07/2024,Rent,-60.00,Debit";
  const register = (amount: number, tags: string | null, balance: number): RegisterRow => ({
    id: 1, account_id: 1, date: "2024-03-01", num: null, payee: "Shop", memo: null, amount, status: "", inv_id: null, tags, balance, splits: [],
  });
  // The program's own register export: a payment tagged "Deposit", and no other tag.
  const exported = registerCsv([register(100000, null, 100000), register(-2000, "Deposit", 98000), register(-3000, null, 95000)], () => "");

  it.each([
    ["a card column of signed amounts", card, [-4510, 1200, -6000]],
    ["the program's register export read back", exported, [100000, -2000, -3000]],
    ["a column of tags that names a few rows", "Date,Description,Amount,Tags\n01/05/2024,Pay,100.00,Deposit\n01/06/2024,Gift,20.00,\n01/07/2024,Refund,5.00,", [10000, 2000, 500]],
    [
      "a card processor's card_funding column beside its charges",
      "id,Created date,Amount,Currency,Description,card_funding\nch_1,2016-01-05 10:00,45.00,usd,Widget,credit\nch_2,2016-01-06 11:00,27.50,usd,Gadget,debit\nch_3,2016-01-07 12:00,10.00,usd,Gizmo,credit",
      [4500, 2750, 1000],
    ],
  ])("takes no column of words for the sign column that names a card's kind, or would turn signed amounts or leave most amounts without a word: %s", (_, text, amounts) => {
    const cells = rows(text);
    const mapping = guessCsvMapping(cells);
    expect(mapping.sign).toBeUndefined();
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual(amounts);
    expect(parsed.warnings).toEqual([]);
  });

  it.each([["Débit", "Crédit"], ["Soll", "Haben"], ["Withdrawals", "Deposits"], ["DR", "CR"], ["debit", "credit"], ["DBIT", "CRDT"]])(
    "signs amounts written without a sign by the words %s and %s",
    (out, into) => {
      const cells = rows(`Date,Description,Amount,Kind\n01/05/2024,Coffee,4.50,${out}\n01/06/2024,Pay,10.00,${into}\n01/07/2024,Refund,-1.00,${out}`);
      const mapping = guessCsvMapping(cells);
      expect(mapping.sign).toBe(3);
      const parsed = csvToParsedImport(cells, mapping);
      expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual([-450, 1000, -100]);
      expect(parsed.warnings).toEqual([]);
    },
  );

  it.each([
    ["S", "H", "Soll/Haben"],
    ["S", "H", "S/H"],
    ["D", "C", "Debit/Credit"],
  ])("signs amounts by the letters %s and %s in a column mapped to signs, and guesses such a column only under a header such as %s", (out, into, heading) => {
    const text = (header: string) => `Date,Description,Amount,${header}\n01/05/2024,Coffee,4.50,${out}\n01/06/2024,Pay,10.00,${into}\n01/07/2024,Refund,-1.00,${out}`;
    const classes = rows(text("Class"));
    const headed = rows(text(heading));
    expect([guessCsvMapping(classes).sign, guessCsvMapping(headed).sign]).toEqual([undefined, 3]);
    for (const cells of [classes, headed]) {
      const parsed = csvToParsedImport(cells, { ...guessCsvMapping(cells), sign: 3 });
      expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual([-450, 1000, -100]);
      expect(parsed.warnings).toEqual([]);
    }
  });

  it.each([
    [
      "a bank's Type column beside one signed amount it says the other way of",
      "Date,Description,Amount,Type\n01/03/2026,Grocer,45.10,Debit\n01/04/2026,Salary,2000.00,Credit\n01/08/2026,Odd,-7.25,Credit",
      3,
      [-4510, 200000, -725],
      ['Row 3: "Credit" says money in, but the amount "-7.25" on 2026-01-08 (Odd) is written as money out: read as -7.25'],
    ],
    [
      "a budgeting service's Transaction Type in an export whose last line repeats its header",
      "Date,Description,Original Description,Amount,Transaction Type,Category,Account Name\n1/07/2015,Rent,RENT,1000.00,debit,Housing,Checking\n1/08/2015,Pay,PAYROLL,3000.00,credit,Income,Checking\n1/09/2015,Car,AUTO,1500.00,debit,Auto,Checking\n1/10/2015,Tax,IRS,2500.00,debit,Taxes,Checking\nDate,Description,Original Description,Amount,Transaction Type,Category,Account Name",
      4,
      [-100000, 300000, -150000, -250000],
      [],
    ],
  ])("takes for the sign column %s, and passes over the odd row", (_, text, sign, amounts, warnings) => {
    const cells = rows(text);
    const mapping = guessCsvMapping(cells);
    expect(mapping.sign).toBe(sign);
    expect(everyAmountPositive(cells, mapping)).toBe(false);
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual(amounts);
    expect(parsed.warnings).toEqual(warnings);
  });

  it("keeps the sign an amount carries and tells where its word says the other way, naming the row", () => {
    const cells = rows(card);
    const parsed = csvToParsedImport(cells, { ...guessCsvMapping(cells), sign: 3 });
    expect(parsed.accounts[0].txns.map((t) => t.amount)).toEqual([-4510, 1200, -6000]);
    expect(parsed.warnings).toEqual(['Row 1: "Credit" says money in, but the amount "-45.10" on 2024-01-05 (Grocer) is written as money out: read as -45.10']);
  });

  it("takes a bank's column of words with a blank cell for the sign column, and leaves that row unticked", () => {
    const cells = rows("Date,Description,Amount,Type\n01/05/2024,Coffee,4.50,Debit\n01/06/2024,Shop,60.00,\n01/07/2024,Pay,10.00,Credit");
    const mapping = guessCsvMapping(cells);
    expect(mapping.sign).toBe(3);
    expect(everyAmountPositive(cells, mapping)).toBe(false);
    const parsed = csvToParsedImport(cells, mapping);
    expect(parsed.accounts[0].txns.map((t) => [t.amount, t.unreadableAmount])).toEqual([[-450, undefined], [0, true], [1000, undefined]]);
    expect(parsed.warnings).toEqual(['Row 2: the amount "60.00" on 2024-01-06 (Shop) has no sign and no debit or credit word beside it: left unticked (imported as 0 if ticked)']);
  });

  it("leaves a row unticked, with a warning naming it, where an amount without a sign has a blank or unknown word", () => {
    const cells = rows("Date,Description,Amount,Type\n01/05/2024,Coffee,4.50,Debit\n01/06/2024,Shop,60.00,\n01/07/2024,Pay,10.00,Pending\n01/08/2024,Fee,-1.00,");
    const parsed = csvToParsedImport(cells, { ...guessCsvMapping(cells), sign: 3 });
    expect(parsed.accounts[0].txns.map((t) => [t.amount, t.unreadableAmount])).toEqual([[-450, undefined], [0, true], [0, true], [-100, undefined]]);
    expect(parsed.warnings).toEqual([
      'Row 2: the amount "60.00" on 2024-01-06 (Shop) has no sign and no debit or credit word beside it: left unticked (imported as 0 if ticked)',
      'Row 3: the amount "10.00" on 2024-01-07 (Pay) has no sign and "Pending" says neither debit nor credit: left unticked (imported as 0 if ticked)',
    ]);
  });

  it("cuts a cell longer than a reader keeps, with a warning naming the row", () => {
    const memo = "n".repeat(keptCharacters + 1);
    const cells = rows(`Date,Description,Amount,Memo\n01/05/2024,Shop,-1.00,${memo}`);
    const parsed = csvToParsedImport(cells, guessCsvMapping(cells));
    expect(parsed.accounts[0].txns.map((t) => t.memo)).toEqual([memo.slice(0, keptCharacters)]);
    expect(parsed.warnings).toEqual([`Row 1: memo "${"n".repeat(40)}\u2026" cut to its first 10,000 characters`]);
  });
});
