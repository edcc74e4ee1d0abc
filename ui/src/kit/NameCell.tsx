// A table cell holding a name, which nothing limits in length: it takes only the room the other
// columns leave and ends in "…", with the whole name on hover.

import type { ComponentChildren } from "preact";

interface NameCellProps {
  name: string;
  /** Shown in place of the name, which stays the hover text. */
  children?: ComponentChildren;
  class?: string;
  indent?: number;
}

const levelIndentPx = 18;

export function NameCell({ name, children, class: extra, indent = 0 }: NameCellProps) {
  return (
    <td class={extra ? `cut ${extra}` : "cut"} title={name} style={indent ? { paddingLeft: `${8 + levelIndentPx * indent}px` } : undefined}>
      {children ?? name}
    </td>
  );
}
