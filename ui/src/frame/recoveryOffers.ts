// Which ways out the recovery screen offers, read from the host's words. Every refusal offers
// another file and a new one. A file that is only busy, could not be checked, cannot be changed or
// opened where it is, or met a full disk is not damaged and may be tried again once that is put
// right; another program's database, a folder or a pipe is not ours, and trying it again would
// only say so again. A file the host calls damaged (its words end in the restore hint), or one
// that is no data file at all, may be one whose first page is gone: its backups are what to offer.

import { appName } from "../kit/appName";

export interface RecoveryOffers {
  retry: boolean;
  damaged: boolean;
}

// The end of the host's refusal of a file that is not a data file of ours (another program's
// database, a folder, a pipe), after the file's name and what it is.
const notOursTail = `; nothing was changed. Open a ${appName} data file, or start a new one.`;
// What the host's words for a damaged file point to.
const restoreHint = "Restore from the newest file in the .backups folder next to the data file.";
const notADataFile = `That is not a ${appName} data file.`;

/** The offers for the host's refusal `error` of the file it was to open at start-up. */
export function recoveryOffers(error: string): RecoveryOffers {
  if (error.endsWith(notOursTail)) return { retry: false, damaged: false };
  if (error.includes(restoreHint) || error === notADataFile) return { retry: false, damaged: true };
  return { retry: true, damaged: false };
}
