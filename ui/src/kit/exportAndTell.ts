// An export from a view: the file saved (or downloaded), then a notice that it was, or the failure's
// text; a cancelled save says nothing. The text is made inside, so a failure to make it shows too.

import { exportFile } from "../platform/bridge";
import { errorMessage } from "../core/errorMessage";

export async function exportAndTell(notify: (text: string) => void, done: string, fileName: string, text: () => string | Promise<string>): Promise<void> {
  try {
    if (await exportFile(fileName, await text())) notify(done);
  } catch (failure) {
    notify(errorMessage(failure));
  }
}
