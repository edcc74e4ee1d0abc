import { describe, expect, it } from "vitest";
import { recoveryOffers } from "./recoveryOffers";

describe("recoveryOffers", () => {
  it.each([
    ["This file is already open in another Bramloft window. Close the other window, or open a different file.", { retry: true, damaged: false }],
    [
      "hist.db could not be checked before opening, because there is no room in the temporary folder; nothing was changed. Make room in the temporary folder, or set TMPDIR to a folder with room, then open the file again.",
      { retry: true, damaged: false },
    ],
    [
      "This data file cannot be changed: you do not have permission to change it. Copy it to a folder where you can change files and open the copy, or restore a backup to a new file.",
      { retry: true, damaged: false },
    ],
    [
      "This data file cannot be opened where it is: it is on a disk or share that is read-only. Bramloft keeps a lock file and SQLite's journal beside the data file. Copy it to a folder where you can change files and open the copy.",
      { retry: true, damaged: false },
    ],
    ["The disk this data file is on is full, so it cannot be opened. Free some space on that disk, then open the file again.", { retry: true, damaged: false }],
    ["other.db is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, damaged: false }],
    ["fifo is a named pipe, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, damaged: false }],
    ["Books is a folder, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or start a new one.", { retry: false, damaged: false }],
    ["That is not a Bramloft data file.", { retry: false, damaged: true }],
    ["This data file is damaged (its header cannot be read). Restore from the newest file in the .backups folder next to the data file.", { retry: false, damaged: true }],
    [
      "This data file failed SQLite quick_check (*** in database main ***). Restore from the newest file in the .backups folder next to the data file.",
      { retry: false, damaged: true },
    ],
  ])("%s", (error, offers) => {
    expect(recoveryOffers(error)).toEqual(offers);
  });
});
