// The file dialogs of the data-file commands: which file to open, to create, or to copy the open one to.

import { pickPath } from "../platform/bridge";
import { baseName, copyName, dataFileExts } from "../platform/dataFiles";

export type FileMode = "new" | "open" | "saveas";

/** Asks for the path a data-file command works on; null when the dialog was cancelled. */
export function askForDataFile(mode: FileMode, dbPath: string): Promise<string | null> {
  if (mode === "open") return pickPath("open", "Open data file", dataFileExts);
  if (mode === "new") return pickPath("save", "New data file", dataFileExts, "Finances.sorvik");
  return pickPath("save", "Save a copy as", dataFileExts, copyName(baseName(dbPath)));
}
