import { describe, expect, it } from "vitest";
import { parseCsv } from "./parseCsv";

describe("parseCsv", () => {
  it.each([
    ["a semicolon file with decimal commas", "Date;Amount\r\n01/02/2024;1.234,56\r\n", [["Date", "Amount"], ["01/02/2024", "1.234,56"]]],
    ["a first line with two commas and two semicolons splits on commas", "a,b;c,d;e\n", [["a", "b;c", "d;e"]]],
    ["tabs when they cut the first line most", "x\ty\t z \n1\t2\t3", [["x", "y", "z"], ["1", "2", "3"]]],
    ["a line with no delimiter at all", "one\ntwo", [["one"], ["two"]]],
    [
      "a quoted cell holding a delimiter, a doubled quote and a line break",
      'Memo,Amount\n"say ""hi"", then\r\nleave",5\n',
      [["Memo", "Amount"], ['say "hi", then\r\nleave', "5"]],
    ],
    ["text before a quote stays and blanks inside quotes at the ends go", 'ab"c,d"e,"  f  "\n', [["abc,de", "f"]]],
    ["a byte-order mark, blank lines and blank rows are dropped", "\uFEFFa,b\n\n , \r\r\n1,2", [["a", "b"], ["1", "2"]]],
    ["CR alone ends a row", "a,b\r1,2\r", [["a", "b"], ["1", "2"]]],
    ["no non-blank line gives no rows", " \n\n", []],
  ])("%s", (_, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });
});
