// How the import screens name the duplicate statuses of the preview and of the host's stage.

import type { EntryStatus } from "./importPreview";

export const importStatusLabels: Readonly<Record<EntryStatus, string>> = {
  new: "New",
  duplicate: "Duplicate",
  possible: "Possible duplicate",
  counterpart: "Transfer (other side)",
  changed: "Changed",
};
