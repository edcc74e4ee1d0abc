// Which of the register's rows are drawn: those in view plus an overscan on each side, so the
// number drawn stays small whatever the number of rows.

export const rowHeight = 26;
export const overscanRows = 10;

/**
 * The drawn rows [first, end). An offset past the end of a list that has since shrunk counts as
 * its last screenful, so the rows never vanish behind a spacer while the browser catches up.
 */
export function visibleRange(top: number, height: number, count: number): { first: number; end: number } {
  const offset = Math.max(0, Math.min(top, count * rowHeight - height));
  return {
    first: Math.max(0, Math.floor(offset / rowHeight) - overscanRows),
    end: Math.min(count, Math.ceil((offset + height) / rowHeight) + overscanRows),
  };
}
