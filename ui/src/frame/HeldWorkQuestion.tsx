// The question asked before the data file changes or the window closes while the register's editor,
// a dialog, a form or a field holds typed work: Enter it, Discard it, or Cancel and keep the file and
// the work as they are. Enter is offered only when all of it can be entered as it stands; otherwise
// the question says why not. A logout asks nothing: it enters what can be entered.

import { useEffect, useState } from "preact/hooks";
import { enterHeldWork, workHeld } from "../kit/heldWork";
import { focusOnMount } from "../kit/focusOnMount";
import { Modal } from "../kit/Modal";
import { asksFirst } from "../kit/useLeaveSavedField";
import { whenWindowCloses } from "../platform/bridge";

type Answer = "enter" | "discard" | "cancel";

/** One held work as the question names it, with why it cannot be entered (null when it can). */
interface Asked {
  what: string;
  unready: string | null;
}

let asker: ((held: Asked[]) => Promise<Answer>) | null = null;

/** True when the file may change or the window close: nothing held, or the person's answer let it (after entering, when they chose Enter). */
export async function settleHeldWork(): Promise<boolean> {
  const held = workHeld();
  if (held.length === 0) return true;
  const answer = asker ? await asker(held.map((work) => ({ what: work.what, unready: work.unready() }))) : "cancel";
  if (answer === "cancel") return false;
  return answer === "discard" || (await enterHeldWork());
}

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The question's title: what is held when it is one thing, and what can be done with it. */
function questionTitle(held: readonly Asked[], enterable: boolean): string {
  const verb = enterable ? "Enter" : "Discard";
  return held.length === 1 ? `${verb} ${held[0].what}?` : `${verb} what you have typed?`;
}

/** What the question offers after naming the work. */
function offer(one: boolean, enterable: boolean): string {
  const it = one ? "it" : "them";
  return enterable ? `Enter ${it}, discard ${it}, or cancel and go on typing.` : `Discard ${it}, or cancel and go on typing.`;
}

/** Draws the question while one is asked, and answers the window's close; one per frame. */
export function HeldWorkQuestion() {
  const [pending, setPending] = useState<{ held: Asked[]; answer: (answer: Answer) => void } | null>(null);

  useEffect(() => {
    let open: Promise<Answer> | null = null;
    asker = (held) => {
      // Asked again while the question shows (the window's close during a file command): one question.
      open ??= new Promise<Answer>((resolve) => {
        const answer = (chosen: Answer) => {
          open = null;
          setPending(null);
          resolve(chosen);
        };
        setPending({ held, answer });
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
  const { held, answer } = pending;
  const enterable = held.every((work) => work.unready === null);
  return (
    <div {...asksFirst}>
      <Modal title={questionTitle(held, enterable)} onClose={() => answer("cancel")}>
        {held.length === 1 ? (
          <p>{["It is not in your books yet.", held[0].unready, offer(true, enterable)].filter(Boolean).join(" ")}</p>
        ) : (
          <>
            <p>These are not in your books yet:</p>
            <ul>
              {held.map((work, i) => (
                <li key={i}>
                  {capitalized(work.what)}
                  {work.unready && <div class="muted small">{work.unready}</div>}
                </li>
              ))}
            </ul>
            <p>{offer(false, enterable)}</p>
          </>
        )}
        <footer>
          <button ref={enterable ? undefined : focusOnMount} onClick={() => answer("cancel")}>
            Cancel
          </button>
          <button class="danger" onClick={() => answer("discard")}>
            Discard
          </button>
          {enterable && (
            <button class="primary" ref={focusOnMount} onClick={() => answer("enter")}>
              Enter
            </button>
          )}
        </footer>
      </Modal>
    </div>
  );
}
