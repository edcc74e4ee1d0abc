// How the import screens name the duplicate statuses of the preview and of the host's stage.

import type { PreviewStatus } from "./importPreview";

export const importStatusLabels: Readonly<Record<PreviewStatus, string>> = {
  new: "New",
  duplicate: "Duplicate",
  possible: "Possible duplicate",
  counterpart: "Transfer (other side)",
};
