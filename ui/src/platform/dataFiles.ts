// Data-file names as the File menu shows and proposes them.

/** The extensions the data-file dialogs offer, in order. */
export const dataFileExts = ["sorvik", "sqlite3", "sqlite", "db"];

/** The text after the last "/" or "\" of a path; the whole path when it holds neither. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The name proposed for a copy: " copy" before the last extension, or at the end without one. */
export function copyName(name: string): string {
  // Any script's letters and digits make an extension, as in "Bücher.dätei".
  return name.replace(/(\.[\p{L}\p{M}\p{Nd}_]+)?$/u, " copy$1");
}
