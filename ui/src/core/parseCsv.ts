// Cuts CSV text into rows of trimmed cells: the first step of every CSV import (bank files and price
// files). The delimiter is guessed from the first line; quoted stretches may hold delimiters, doubled
// quotes and line breaks. Rows whose cells are all blank are dropped.

const delimiters = [",", ";", "\t"] as const;

/** Of comma, semicolon and tab, the one that cuts the first line into the most pieces (earlier wins ties). */
function chooseDelimiter(text: string): string {
  const end = text.indexOf("\n");
  const firstLine = (end < 0 ? text : text.slice(0, end)).replace(/\r$/, "");
  let best: string = delimiters[0];
  let most = 0;
  for (const d of delimiters) {
    const pieces = firstLine.split(d).length;
    if (pieces > most) {
      best = d;
      most = pieces;
    }
  }
  return best;
}

export function parseCsv(input: string): string[][] {
  const text = input.startsWith("\uFEFF") ? input.slice(1) : input;
  const delimiter = chooseDelimiter(text);
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;

  const endRow = () => {
    row.push(cell);
    const cells = row.map((c) => c.trim());
    if (cells.some((c) => c !== "")) rows.push(cells);
    row = [];
    cell = "";
  };

  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch !== '"') cell += ch;
      else if (text[i + 1] === '"') {
        cell += '"';
        i++;
      } else quoted = false;
    } else if (ch === '"') {
      quoted = true;
    } else if (ch === delimiter) {
      row.push(cell);
      cell = "";
    } else if (ch === "\n" || ch === "\r") {
      if (ch === "\r" && text[i + 1] === "\n") i++;
      endRow();
    } else {
      cell += ch;
    }
  }
  endRow();
  return rows;
}
