// Random and mutated import files for the QIF, OFX and CSV readers: whatever the input, a reader
// fails only with its own error, and every figure it gives is usable (amounts safe integers,
// shares and prices finite, dates real). A short replay with a fixed seed runs with the tests; for
// a long search, with a new seed each time and the slowest input reported (and written to the file
// IMPORT_FUZZ_DUMP names, when set):
//   IMPORT_FUZZ_SECONDS=300 npx vitest run src/import/importReaders.fuzz.test.ts

import fc from "fast-check";
import { readdirSync, writeFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { isoDate } from "../core/dates";
import { csvToParsedImport, guessCsvMapping, type CsvMapping } from "./csvReader";
import { fixtureText } from "./importFixtures";
import { ofxToParsedImport } from "./ofxReader";
import type { ParsedImport } from "./parsedImport";
import { parseCsv } from "../core/parseCsv";
import { notQifText, qifToParsedImport } from "./qifReader";

const seconds = Number(process.env.IMPORT_FUZZ_SECONDS ?? 0);

const fixtures = readdirSync(new URL("../../../tests/fixtures/import/", import.meta.url)).map(fixtureText);

// Pieces that the readers treat specially, and some that no reader expects.
const tokens = [
  "<", ">", "</", "<OFX>", "</STMTTRN>", "<STMTTRN>", "<TRNAMT>", "<DTPOSTED>", "<SPLIT>", "<DENOMINATOR>0", "<UNITS>", "&amp;", "&lt;",
  "\n", "\r\n", "\r", "^\n", "!Type:Bank\n", "!Type:Invst\n", "!Account\n", "!Type:Prices\n", "D", "T", "U", "$", "S", "L[", "]", "/", "Q", "NStkSplit\n",
  ",", ";", "\t", '"', '""', "-", "(", ")", ".", "1.2.3", "9".repeat(400), "12345678901234567890", "1e308", "0", "31/12/2024", "2024-02-30",
  "é", "\uFEFF", "\u0000", "😀", " ",
];

const mutation = fc.oneof(
  fc.record({ kind: fc.constant("insert" as const), at: fc.nat(), text: fc.array(fc.constantFrom(...tokens), { maxLength: 8 }).map((t) => t.join("")) }),
  fc.record({ kind: fc.constant("delete" as const), at: fc.nat(), length: fc.nat(200) }),
  fc.record({ kind: fc.constant("repeat" as const), at: fc.nat(), length: fc.nat(400), times: fc.integer({ min: 2, max: 50 }) }),
);

type Mutation = typeof mutation extends fc.Arbitrary<infer M> ? M : never;

function mutate(text: string, m: Mutation): string {
  const at = text.length === 0 ? 0 : m.at % (text.length + 1);
  if (m.kind === "insert") return text.slice(0, at) + m.text + text.slice(at);
  if (m.kind === "delete") return text.slice(0, at) + text.slice(at + m.length);
  return text.slice(0, at) + text.slice(at, at + m.length).repeat(m.times) + text.slice(at);
}

const inputs = fc.oneof(
  fc.tuple(fc.constantFrom(...fixtures), fc.array(mutation, { maxLength: 12 })).map(([text, ms]) => ms.reduce(mutate, text)),
  fc.array(fc.constantFrom(...tokens), { maxLength: 300 }).map((t) => t.join("")),
  fc.string({ unit: "binary", maxLength: 2000 }),
);

const csvMappings = fc.record({
  date: fc.integer({ min: -1, max: 5 }),
  payee: fc.option(fc.nat(5), { nil: undefined }),
  amount: fc.option(fc.nat(5), { nil: undefined }),
  debit: fc.option(fc.nat(5), { nil: undefined }),
  credit: fc.option(fc.nat(5), { nil: undefined }),
  memo: fc.option(fc.nat(5), { nil: undefined }),
  dateOrder: fc.constantFrom("MDY", "DMY", "YMD"),
  hasHeader: fc.boolean(),
  invert: fc.boolean(),
}) as fc.Arbitrary<CsvMapping>;

/** Every figure of the record is one the books can hold. */
function checkUsable(parsed: ParsedImport): void {
  const money = (v: number | undefined) => v === undefined || Number.isSafeInteger(v);
  const real = (v: number | undefined) => v === undefined || Number.isFinite(v);
  const date = (d: string) => /^\d{4}-\d{2}-\d{2}$/.test(d) && isoDate(+d.slice(0, 4), +d.slice(5, 7), +d.slice(8)) === d;
  const bad: unknown[] = [];
  for (const a of parsed.accounts) {
    for (const t of a.txns) {
      if (!money(t.amount) || !money(t.transferAmount) || !date(t.date)) bad.push(t);
      for (const s of t.splits ?? []) if (!money(s.amount) || !money(s.transferAmount)) bad.push(s);
    }
    for (const i of a.inv) {
      if (!money(i.amount) || !money(i.fee) || !real(i.qty) || !real(i.price) || !date(i.date) || i.qty === 0 && i.action === "split") bad.push(i);
    }
    if (a.balance && (!money(a.balance.amount) || !date(a.balance.date))) bad.push(a.balance);
    for (const h of a.holdings ?? []) if (!real(h.qty)) bad.push(h);
  }
  for (const p of parsed.prices) if (!real(p.price) || !date(p.date)) bad.push(p);
  expect(bad).toEqual([]);
}

let slowest = { ms: 0, length: 0, text: "" };

function timed<T>(text: string, read: () => T): T {
  const started = performance.now();
  const result = read();
  const ms = performance.now() - started;
  if (ms > slowest.ms) slowest = { ms, length: text.length, text };
  return result;
}

const ownErrorsOnly = (read: () => ParsedImport, own: string[]) => {
  try {
    checkUsable(read());
  } catch (failure) {
    if (!own.includes((failure as Error).message)) throw failure;
  }
};

const run = <T>(arbitrary: fc.Arbitrary<T>, predicate: (value: T) => void) =>
  fc.assert(
    fc.property(arbitrary, predicate),
    seconds > 0 ? { numRuns: Number.MAX_SAFE_INTEGER, interruptAfterTimeLimit: seconds * 1000 } : { numRuns: 300, seed: 16 },
  );

describe("the import readers on random and mutated files", { timeout: Math.max(60, seconds * 4) * 1000 }, () => {
  it("QIF fails only when no line is a header, and gives usable figures", () => {
    run(fc.tuple(inputs, fc.constantFrom("MDY", "DMY", "YMD") as fc.Arbitrary<"MDY" | "DMY" | "YMD">), ([text, order]) =>
      ownErrorsOnly(() => timed(text, () => qifToParsedImport(text, order)), [notQifText(text)]),
    );
  });

  it("OFX fails only when it finds no OFX, and gives usable figures", () => {
    run(inputs, (text) => ownErrorsOnly(() => timed(text, () => ofxToParsedImport(text)), ["Not an OFX/QFX file"]));
  });

  it("CSV never fails and gives usable figures, guessed or mapped by hand", () => {
    run(fc.tuple(inputs, csvMappings), ([text, mapping]) => {
      const rows = timed(text, () => parseCsv(text));
      ownErrorsOnly(() => csvToParsedImport(rows, guessCsvMapping(rows)), []);
      ownErrorsOnly(() => csvToParsedImport(rows, mapping), []);
    });
    if (seconds > 0) console.log(`slowest input: ${slowest.ms.toFixed(1)} ms for ${slowest.length} characters`);
    if (process.env.IMPORT_FUZZ_DUMP) writeFileSync(process.env.IMPORT_FUZZ_DUMP, slowest.text);
  });
});
