import { describe, expect, it } from "vitest";
import { undamagedFileOffers } from "./undamagedFileOffers";

describe("undamagedFileOffers", () => {
  it.each([
    ["This file is already open in another Bramloft window. Close the other window, or open a different file.", { retry: true, newFile: false }],
    [
      "hist.db could not be checked before opening, because there is no room in the temporary folder; nothing was changed. Make room in the temporary folder, or set TMPDIR to a folder with room, then open the file again.",
      { retry: true, newFile: false },
    ],
    ["other.db is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, newFile: true }],
    ["fifo is a named pipe, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, newFile: true }],
    ["Books is a folder, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, newFile: true }],
    ["That is not a Bramloft data file.", null],
    ["This data file is damaged (its first page cannot be read). Restore from the newest file in the .backups folder next to the data file.", null],
  ])("%s", (error, offers) => {
    expect(undamagedFileOffers(error)).toEqual(offers);
  });
});
