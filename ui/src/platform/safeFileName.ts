// A file name offered in a save dialog, made from names the user typed (an account's, say): a
// "/" or "\" would name a folder, and control characters have no place in a name.

const unsafe = /[/\\\u0000-\u001f\u007f]/g;

export function safeFileName(name: string, fallback = "export"): string {
  const safe = name.replace(unsafe, "-").trim();
  return safe === "" || /^\.+$/.test(safe) ? fallback : safe;
}
