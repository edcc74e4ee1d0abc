// A text field with a list of suggestions that the page draws itself, so that it knows when the list
// shows: its keys (suggestionKeys) stop at the field, the first Escape closes the list while the
// dialog or row around it keeps what was typed, and Enter takes the highlighted entry without saving.
// The list opens as the user types or presses Down, never on focus alone, and closes when the field
// loses the focus, when the page scrolls under it or the window changes size.

import type { JSX, Ref } from "preact";
import { createPortal } from "preact/compat";
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { keyName } from "./keyName";
import { closedList, suggestionKey, type SuggestionList } from "./suggestionKeys";
import { suggestionMatches, type Suggestion } from "./suggestionMatches";

type FieldProps = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, "value" | "list" | "onInput" | "onKeyDown" | "ref" | "role">;

interface SuggestionInputProps extends FieldProps {
  value: string;
  suggestions: readonly Suggestion[];
  /** The text typed, or the entry taken from the list. */
  onText: (text: string) => void;
  inputRef?: Ref<HTMLInputElement>;
}

/** Where the list shows: under the field, or over it when the window has more room there. */
interface Place {
  left: number;
  width: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
}

const tallestList = 240;
const gap = 2;

function placeBy(field: HTMLElement): Place {
  const box = field.getBoundingClientRect();
  const below = window.innerHeight - box.bottom - gap;
  const above = box.top - gap;
  const place = { left: box.left, width: box.width };
  if (below >= tallestList || below >= above) return { ...place, top: box.bottom + gap, maxHeight: Math.min(tallestList, below) };
  return { ...place, bottom: window.innerHeight - box.top + gap, maxHeight: Math.min(tallestList, above) };
}

export function SuggestionInput({ value, suggestions, onText, inputRef, onBlur, ...field }: SuggestionInputProps) {
  const [list, setList] = useState<SuggestionList>(closedList);
  // The list as the last key left it: a key may come before the page has drawn what the one before did.
  const listNow = useRef(closedList);
  const [place, setPlace] = useState<Place | null>(null);
  const id = useId();
  const matches = useMemo(() => (list.shown ? suggestionMatches(suggestions, value) : []), [list.shown, suggestions, value]);
  const shown = list.shown && matches.length > 0 && place !== null;

  const update = (next: SuggestionList) => {
    listNow.current = next;
    setList(next);
  };

  useEffect(() => {
    if (!shown) return;
    const close = (event: Event) => {
      if (!(event.target instanceof Node && document.getElementById(id)?.contains(event.target))) update(closedList);
    };
    window.addEventListener("scroll", close, true);
    window.addEventListener("resize", close);
    return () => {
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("resize", close);
    };
  }, [shown, id]);

  useLayoutEffect(() => {
    if (shown && list.active >= 0) document.getElementById(`${id}-${list.active}`)?.scrollIntoView({ block: "nearest" });
  }, [shown, list.active, id]);

  const open = (target: HTMLInputElement) => {
    setPlace(placeBy(target));
    update({ shown: true, active: -1 });
  };
  const take = (entry: Suggestion) => {
    onText(entry.value);
    update(closedList);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.currentTarget as HTMLInputElement;
    const entries = suggestionMatches(suggestions, target.value);
    const showing = listNow.current.shown && entries.length > 0;
    const result = suggestionKey(showing ? listNow.current : closedList, keyName(event), entries.length);
    if (!result) return;
    event.preventDefault();
    event.stopPropagation();
    if (result.pick !== undefined) take(entries[result.pick]);
    else if (result.list.shown && !showing) open(target);
    else update(result.list);
  };

  return (
    <>
      <input
        {...field}
        ref={inputRef}
        value={value}
        role="combobox"
        autoComplete="off"
        aria-autocomplete="list"
        aria-expanded={shown}
        aria-controls={shown ? id : undefined}
        aria-activedescendant={shown && list.active >= 0 ? `${id}-${list.active}` : undefined}
        onInput={(e) => {
          onText(e.currentTarget.value);
          open(e.currentTarget);
        }}
        onKeyDown={onKeyDown}
        onBlur={(e) => {
          update(closedList);
          onBlur?.(e);
        }}
      />
      {shown &&
        createPortal(
          // A press anywhere in the list, its scroll bar too, leaves the focus in the field.
          <ul id={id} role="listbox" class="suggest-list" style={{ ...place }} onMouseDown={(e) => e.preventDefault()}>
            {matches.map((entry, i) => (
              <li
                key={entry.value}
                id={`${id}-${i}`}
                role="option"
                aria-selected={i === list.active}
                class={i === list.active ? "active" : undefined}
                onMouseDown={() => take(entry)}
              >
                <span>{entry.value}</span>
                {entry.note && <span class="note">{entry.note}</span>}
              </li>
            ))}
          </ul>,
          document.body,
        )}
    </>
  );
}
