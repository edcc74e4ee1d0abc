// The name of the key a key event is for, as every key handler of the page reads it. `key` names
// the key as the keyboard layout gives it; where the engine gives no name there (WebKitGTK reports
// Shift+Tab, which X sends as ISO_Left_Tab, as "Unidentified"), `code`, the key's place on the
// keyboard, names it, but only for keys whose place is the same on every layout.

/** Keys that sit in the same place on every layout, by their `code`. */
const namedByPlace: Readonly<Record<string, string>> = {
  Tab: "Tab",
  Enter: "Enter",
  NumpadEnter: "Enter",
  Escape: "Escape",
  ArrowUp: "ArrowUp",
  ArrowDown: "ArrowDown",
  ArrowLeft: "ArrowLeft",
  ArrowRight: "ArrowRight",
  PageUp: "PageUp",
  PageDown: "PageDown",
  Home: "Home",
  End: "End",
  Delete: "Delete",
  Backspace: "Backspace",
  Space: " ",
};

export function keyName(event: { readonly key: string; readonly code?: string }): string {
  if (event.key !== "Unidentified" && event.key !== "") return event.key;
  return namedByPlace[event.code ?? ""] ?? event.key;
}
