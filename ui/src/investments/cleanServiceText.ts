// Text that an online service sends (names, payees, memos, notices) is made plain before it is
// shown or stored: the views show it as text only, and a service never decides how much of the
// screen or the file it takes.

const longest = 300;

/** Tags removed, control characters as blanks, white space collapsed and trimmed, at most 300 characters. */
export function cleanServiceText(value: unknown): string {
  const text = value === null || value === undefined ? "" : String(value);
  return text
    .replace(/<[^>]*>/g, "")
    .replace(/[\u0000-\u001f\u007f]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, longest);
}
