import { describe, expect, it } from "vitest";
import { uiBenchRequest } from "./uiBenchRequest";

describe("the interface benchmark's request", () => {
  it.each([
    ["ui", { count: 10, filter: "" }],
    ["ui:25", { count: 25, filter: "" }],
    ["ui:5:edit", { count: 5, filter: "edit" }],
    ["ui:0", { count: 10, filter: "" }],
    ["ui:x", { count: 10, filter: "" }],
    ["ui::edit", { count: 10, filter: "edit" }],
    ["ui:-1:edit", { count: -1, filter: "edit" }],
    ["uix", { count: 10, filter: "" }],
  ])("%s asks for %o", (mode, request) => {
    expect(uiBenchRequest(mode)).toEqual(request);
  });

  it.each([null, "staged", "UI", "", 3])("%o asks for none", (mode) => {
    expect(uiBenchRequest(mode)).toBeNull();
  });
});
