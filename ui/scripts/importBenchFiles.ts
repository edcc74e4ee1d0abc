// The import benchmarks' input: one checking account's statement of n entries, the same entries
// written as OFX (with bank ids) and as QIF. Deterministic, so that every run reads the same file.

import { seededRandom } from "./seededRandom";

interface BenchEntry {
  date: string;
  cents: number;
  payee: string;
  memo?: string;
  fitid: string;
}

const payees = Array.from({ length: 200 }, (_, i) => (i % 7 === 0 ? `Café Nº ${i}` : `Payee ${i} & Sons`));

function entries(n: number): BenchEntry[] {
  const next = seededRandom(16);
  const start = Date.UTC(2015, 0, 1);
  return Array.from({ length: n }, (_, i) => ({
    // Ten years of dates, however many entries there are.
    date: new Date(start + Math.floor((i * 3650) / n) * 86_400_000).toISOString().slice(0, 10),
    cents: next() < 0.1 ? Math.floor(next() * 500_000) : -Math.floor(1 + next() * 25_000),
    payee: payees[Math.floor(next() * payees.length)],
    ...(next() < 0.3 && { memo: `ref ${Math.floor(next() * 100_000)}` }),
    fitid: `FIT${String(i).padStart(8, "0")}`,
  }));
}

const decimal = (cents: number) => `${cents < 0 ? "-" : ""}${Math.floor(Math.abs(cents) / 100)}.${String(Math.abs(cents) % 100).padStart(2, "0")}`;

export function benchOfx(n: number): string {
  const lines = ["OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "", "<OFX>", "<BANKMSGSRSV1>", "<STMTTRNRS>", "<STMTRS>", "<CURDEF>USD"];
  lines.push("<BANKACCTFROM>", "<BANKID>121000248", "<ACCTID>000123456789", "<ACCTTYPE>CHECKING", "</BANKACCTFROM>", "<BANKTRANLIST>");
  for (const e of entries(n)) {
    lines.push("<STMTTRN>", "<TRNTYPE>OTHER", `<DTPOSTED>${e.date.replace(/-/g, "")}120000`, `<TRNAMT>${decimal(e.cents)}`, `<FITID>${e.fitid}`);
    lines.push(`<NAME>${e.payee.replace(/&/g, "&amp;")}`, ...(e.memo ? [`<MEMO>${e.memo}`] : []), "</STMTTRN>");
  }
  lines.push("</BANKTRANLIST>", "</STMTRS>", "</STMTTRNRS>", "</BANKMSGSRSV1>", "</OFX>");
  return `${lines.join("\n")}\n`;
}

export function benchQif(n: number): string {
  const lines = ["!Account", "NAccount \u20266789", "TBank", "^", "!Type:Bank"];
  for (const e of entries(n)) {
    const [y, m, d] = e.date.split("-");
    lines.push(`D${Number(m)}/${Number(d)}/${y}`, `T${decimal(e.cents)}`, `P${e.payee}`, ...(e.memo ? [`M${e.memo}`] : []), "^");
  }
  return `${lines.join("\n")}\n`;
}

/**
 * A QIF file of n accounts, each named by an account record and holding one entry; every tenth
 * entry is a transfer to the next account, whose own entry is its other side.
 */
export function benchAccountsQif(n: number): string {
  const next = seededRandom(23);
  const name = (i: number) => `Account ${String(i).padStart(6, "0")}`;
  const lines: string[] = [];
  for (let i = 0; i < n; i++) {
    lines.push("!Account", `N${name(i)}`, "TBank", "^", "!Type:Bank", "D1/15/2024");
    if (i % 10 === 0 && i + 1 < n) lines.push("T-25.00", `L[${name(i + 1)}]`);
    else if (i % 10 === 1) lines.push("T25.00", `L[${name(i - 1)}]`);
    else lines.push(`T${decimal(-Math.floor(1 + next() * 25_000))}`, `P${payees[Math.floor(next() * payees.length)]}`);
    lines.push("^");
  }
  return `${lines.join("\n")}\n`;
}
