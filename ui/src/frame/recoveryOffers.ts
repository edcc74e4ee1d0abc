// Which ways out the recovery screen offers for a refusal of a file that is not damaged, read from
// the host's words: a busy file or one the host could not check may be tried again; another
// program's database, a folder or a pipe is left for another file or a new one. Anything else is
// taken for damage, and only its backups are offered.

import { appName } from "../kit/appName";

export interface UndamagedFileOffers {
  retry: boolean;
  newFile: boolean;
}

// The host's refusal of a file whose lock another window holds.
const busyMessage = `This file is already open in another ${appName} window. Close the other window, or open a different file.`;
// The end of its refusal of a file that is not a data file of ours (another program's database, a
// folder, a pipe), after the file's name and what it is.
const notOursTail = `; nothing was changed. Open a ${appName} data file, or start a new one.`;
// Its refusal of a file it could not check for another program's database (no room to look).
const uncheckedPart = " could not be checked before opening, because ";

export function undamagedFileOffers(error: string): UndamagedFileOffers | null {
  if (error === busyMessage || error.includes(uncheckedPart)) return { retry: true, newFile: false };
  if (error.endsWith(notOursTail)) return { retry: false, newFile: true };
  return null;
}
