// After "Save a copy as…" the page reloads on the copy and the user works on in it: the page leaves
// itself a note across that reload, so the frame can say which file it now runs on. The note lives
// in this window's session storage; a storage failure only loses the notice.

import { baseName } from "../platform/dataFiles";

const copyNoteKey = "bramloft.copyMade";

/** Notes, before the reload, that the open file is now the copy at `copyPath`. */
export function noteCopyMade(copyPath: string): void {
  try {
    sessionStorage.setItem(copyNoteKey, copyPath);
  } catch {
    // No storage: the copy is still the open file, only unannounced.
  }
}

/** Takes the note; the notice when the page now runs on that copy. */
export function takeCopyNotice(openPath: string): string | undefined {
  try {
    const copyPath = sessionStorage.getItem(copyNoteKey);
    sessionStorage.removeItem(copyNoteKey);
    if (copyPath !== openPath) return undefined;
  } catch {
    return undefined;
  }
  return `Now working in ${baseName(openPath)}; the original stays as it was saved.`;
}
