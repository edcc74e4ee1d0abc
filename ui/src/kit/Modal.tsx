// A dialog over a dimmed backdrop; a press on the backdrop itself or Escape inside it closes it.
// Enter in any of its fields presses its main ("primary") button when that can be pressed; a
// button or link with the focus presses itself.

import type { ComponentChildren } from "preact";
import { mainButtonOnEnter } from "./mainButtonOnEnter";

interface ModalProps {
  title: string;
  onClose: () => void;
  children?: ComponentChildren;
  wide?: boolean;
}

export function Modal({ title, onClose, children, wide }: ModalProps) {
  return (
    <div
      class="modal-bg"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        class={wide ? "modal wide" : "modal"}
        role="dialog"
        aria-label={title}
        onKeyDown={(e) => {
          if (e.key === "Escape") onClose();
          else mainButtonOnEnter(e);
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
