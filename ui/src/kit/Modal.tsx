// A dialog over a dimmed backdrop; Escape closes it, and so does a press on the backdrop itself
// while the dialog holds no typed work (pressBeside); the keyboard stays in it while it is open
// (useKeptFocus). Enter in any of its fields presses its main ("primary") button when that can be
// pressed; a button or link with the focus presses itself.

import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { mainButtonOnEnter } from "./mainButtonOnEnter";
import { pressBeside } from "./pressBeside";
import { useKeptFocus } from "./useKeptFocus";

interface ModalProps {
  title: string;
  onClose: () => void;
  children?: ComponentChildren;
  wide?: boolean;
  /** Whether the dialog holds typed work now (what its useHeldWork answers); a press beside it then keeps it open. */
  holdsWork?: () => boolean;
}

const holdsNothing = () => false;

export function Modal({ title, onClose, children, wide, holdsWork = holdsNothing }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const keepFocus = useKeptFocus(panel, onClose);
  return (
    <div class="modal-bg" onMouseDown={(e) => pressBeside(e, holdsWork, onClose)}>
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
