import { describe, expect, it } from "vitest";
import { hostJson } from "./hostJson";

describe("hostJson", () => {
  it.each([
    ["a lone high half", "Caf\uD83D", "Caf\uFFFD"],
    ["a lone low half", "\uDE00x", "\uFFFDx"],
    ["halves in the wrong order", "\uDE00\uD83D", "\uFFFD\uFFFD"],
    ["a whole pair", "Caf\uD83D\uDE00", "Caf\uD83D\uDE00"],
    ["a backslash before text that looks like an escape", "\\ud83d", "\\ud83d"],
    ["a backslash before a lone half", "\\\uD83D", "\\\uFFFD"],
  ])("sends %s as well-formed text", (_, text, sent) => {
    const line = hostJson({ cmd: "import_rows", args: { names: [text] } });
    expect(JSON.parse(line).args.names[0]).toBe(sent);
  });
});
