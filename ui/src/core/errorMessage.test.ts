import { describe, expect, it } from "vitest";
import { errorMessage } from "./errorMessage";

describe("errorMessage", () => {
  it.each([
    ["an error's message", new Error("Name is required"), "Name is required"],
    ["the host's plain text", "SQL rejected: schema changes only while migrating", "SQL rejected: schema changes only while migrating"],
    [
      "SQLite's text for a removed row, in plain words",
      new Error("FOREIGN KEY constraint failed"),
      "This change names an account, category or entry that no longer exists (an undo may have removed it). Nothing was saved.",
    ],
    [
      "the host's text for a removed row, in plain words",
      "db_batch: FOREIGN KEY constraint failed",
      "This change names an account, category or entry that no longer exists (an undo may have removed it). Nothing was saved.",
    ],
  ])("shows %s", (_, failure, shown) => {
    expect(errorMessage(failure)).toBe(shown);
  });
});
