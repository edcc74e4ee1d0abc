// A ref callback that focuses its element when it appears. Being one stable function, it is called
// only when the element mounts, not on every render, so it never steals the focus back later.

export function focusOnMount(element: HTMLElement | null): void {
  element?.focus();
}
