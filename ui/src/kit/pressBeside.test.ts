import { describe, expect, it } from "vitest";
import { formChanged } from "./heldWork";
import { pressBeside } from "./pressBeside";

const backdrop = {};
const panel = {};

/** A press on `on` in the backdrop of a dialog whose work holds what `holdsWork` answers: whether it closed, and whether the focus was kept. */
function press(on: object, holdsWork: () => boolean): { closed: boolean; focusKept: boolean } {
  const seen = { closed: false, focusKept: false };
  const event = { target: on, currentTarget: backdrop, preventDefault: () => (seen.focusKept = true) } as unknown as Event;
  pressBeside(event, holdsWork, () => (seen.closed = true));
  return seen;
}

describe("a press beside a dialog", () => {
  const start = { name: "", type: "checking", balance: "", date: "2026-12-16", currency: "USD" };
  it.each([
    ["closes a dialog with nothing typed", backdrop, () => false, { closed: true, focusKept: false }],
    ["closes a form dialog left as it opened", backdrop, () => formChanged({ ...start }, start), { closed: true, focusKept: false }],
    ["keeps a form dialog with a name typed, and its focus", backdrop, () => formChanged({ ...start, name: "Holiday fund" }, start), { closed: false, focusKept: true }],
    ["keeps a dialog whose work holds, and its focus", backdrop, () => true, { closed: false, focusKept: true }],
    ["inside the dialog does neither", panel, () => false, { closed: false, focusKept: false }],
    ["inside a dialog with work typed does neither", panel, () => true, { closed: false, focusKept: false }],
  ])("%s", (_name, on, holdsWork, expected) => {
    expect(press(on, holdsWork)).toEqual(expected);
  });

  it("asks the work at the time of the press", () => {
    let typed = "123.45";
    const holdsWork = () => typed.trim() !== "";
    expect(press(backdrop, holdsWork).closed).toBe(false);
    typed = "";
    expect(press(backdrop, holdsWork).closed).toBe(true);
  });
});
