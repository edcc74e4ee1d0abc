// The import previews' words for where an entry's money goes: its splits counted, the other
// account of a transfer in square brackets, else its category.

export function importCategoryText(splitCount: number, transfer: string | null | undefined, category: string | null | undefined): string {
  if (splitCount > 0) return `Split (${splitCount})`;
  if (transfer) return `[${transfer}]`;
  return category ?? "";
}
