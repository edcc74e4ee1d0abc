import { it } from "vitest";
import { parseOfxTree } from "./ofxTree";
it("t", () => {
  const N = 1 << 18;
  for (const [name, t] of [
    ["closes", "<OFX><A><![CDATA[" + "</B>".repeat(N) + "]]>"],
    ["opens", "<OFX>" + "<A><![CDATA[x".repeat(N) + "]]>"],
    ["open close", "<OFX><S>" + "<A><![CDATA[x</S>".repeat(N) + "]]>"],
    ["tags", "<OFX><A><![CDATA[" + "<x>".repeat(N)],
    ["ends", "<OFX>" + "<A><![CDATA[x]]>".repeat(N)],
  ] as const) { const s = performance.now(); parseOfxTree(t); console.log(name, t.length, Math.round(performance.now() - s)); }
});
