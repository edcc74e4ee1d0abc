// The question asked before the data file changes or the window closes while the register's editor,
// a dialog, a form or a field holds typed work: Enter it, Discard it, or Cancel and keep the file and
// the work as they are. A logout asks nothing: it enters what can be entered.

import { useEffect, useState } from "preact/hooks";
import { enterHeldWork, workHeld } from "../kit/heldWork";
import { focusOnMount } from "../kit/focusOnMount";
import { Modal } from "../kit/Modal";
import { whenWindowCloses } from "../platform/bridge";

type Answer = "enter" | "discard" | "cancel";

let asker: ((what: string[]) => Promise<Answer>) | null = null;

/** True when the file may change or the window close: nothing held, or the person's answer let it (after entering, when they chose Enter). */
export async function settleHeldWork(): Promise<boolean> {
  const held = workHeld();
  if (held.length === 0) return true;
  const answer = asker ? await asker(held.map((work) => work.what)) : "cancel";
  if (answer === "cancel") return false;
  return answer === "discard" || (await enterHeldWork());
}

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The question's title: what is held when it is one thing. */
function questionTitle(what: readonly string[]): string {
  return what.length === 1 ? `Enter ${what[0]}?` : "Enter what you have typed?";
}

/** Draws the question while one is asked, and answers the window's close; one per frame. */
export function HeldWorkQuestion() {
  const [pending, setPending] = useState<{ what: string[]; answer: (answer: Answer) => void } | null>(null);

  useEffect(() => {
    let open: Promise<Answer> | null = null;
    asker = (what) => {
      // Asked again while the question shows (the window's close during a file command): one question.
      open ??= new Promise<Answer>((resolve) => {
        const answer = (chosen: Answer) => {
          open = null;
          setPending(null);
          resolve(chosen);
        };
        setPending({ what, answer });
      });
      return open;
    };
    const stopClosing = whenWindowCloses((how) => {
      if (how === "holds") return workHeld().length > 0;
      if (how === "ask") return settleHeldWork();
      return enterHeldWork().then(() => true);
    });
    return () => {
      asker = null;
      stopClosing();
    };
  }, []);

  if (!pending) return null;
  return (
    <Modal title={questionTitle(pending.what)} onClose={() => pending.answer("cancel")}>
      {pending.what.length === 1 ? (
        <p>It is not in your books yet. Enter it, discard it, or cancel and go on typing.</p>
      ) : (
        <>
          <p>These are not in your books yet:</p>
          <ul>
            {pending.what.map((what, i) => (
              <li key={i}>{capitalized(what)}</li>
            ))}
          </ul>
          <p>Enter them, discard them, or cancel and go on typing.</p>
        </>
      )}
      <footer>
        <button onClick={() => pending.answer("cancel")}>Cancel</button>
        <button class="danger" onClick={() => pending.answer("discard")}>
          Discard
        </button>
        <button class="primary" ref={focusOnMount} onClick={() => pending.answer("enter")}>
          Enter
        </button>
      </footer>
    </Modal>
  );
}
