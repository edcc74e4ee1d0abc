// A dialog over a dimmed backdrop; a press on the backdrop itself or Escape closes it, and the
// keyboard stays in it while it is open (useKeptFocus). Enter in any of its fields presses its main
// ("primary") button when that can be pressed; a button or link with the focus presses itself.

import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { mainButtonOnEnter } from "./mainButtonOnEnter";
import { useKeptFocus } from "./useKeptFocus";

interface ModalProps {
  title: string;
  onClose: () => void;
  children?: ComponentChildren;
  wide?: boolean;
}

export function Modal({ title, onClose, children, wide }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const keepFocus = useKeptFocus(panel, onClose);
  return (
    <div
      class="modal-bg"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      {/* Focusable itself, so that a press on its text keeps the focus in the dialog. */}
      <div
        ref={panel}
        class={wide ? "modal wide" : "modal"}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        onKeyDown={(e) => {
          keepFocus(e);
          mainButtonOnEnter(e);
        }}
      >
        <header>
          <h2>{title}</h2>
          <button class="ghost" aria-label="Close" onClick={onClose}>
            ✕
          </button>
        </header>
        {children}
      </div>
    </div>
  );
}
