// The large QIF screen and the staging calls as one module object, for the benchmark page.

import { staging } from "../staging";
import { LargeQifImport } from "./LargeQifImport";

export const stagedImportModule = Object.freeze({ LargeQifImport, staging });
