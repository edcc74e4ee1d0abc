// Text that an online service sends (names, payees, memos, notices) is made plain before it is
// shown or stored: the views show it as text only, and a service never decides how much of the
// screen or the file it takes, nor which way its text or the text after it runs: the bidirectional
// controls go (after a U+202E a payee, and what follows it on the line, shows backwards).

import { withoutDirectionControls } from "../core/directionControls";

const longest = 300;

/** Tags and bidirectional controls removed, control characters as blanks, white space collapsed and trimmed, at most 300 UTF-16 units cut between characters. */
export function cleanServiceText(value: unknown): string {
  const text = value === null || value === undefined ? "" : String(value);
  const plain = withoutDirectionControls(text.replace(/<[^>]*>/g, ""))
    .replace(/[\u0000-\u001f\u007f]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
  // Never half of a surrogate pair: the host refuses such a text.
  const last = plain.charCodeAt(longest - 1);
  return plain.slice(0, last >= 0xd800 && last <= 0xdbff ? longest - 1 : longest);
}
