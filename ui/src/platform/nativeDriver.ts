// The DbDriver of the desktop program: each method is one SQL command of the host.

import { commandDriver } from "../core/commandDriver";
import { callNative } from "./bridge";

export const nativeDriver = commandDriver(callNative);

/** The path of the open data file. */
export function dbPath(): Promise<string> {
  return callNative<string>("db_path");
}
