// The frame's one toast. A newer notice replaces the shown one; each notice's timer removes the
// toast only while it still shows that notice, so a newer one stays for its own full time, even
// when it repeats the text of the one before.
// Every notice is also kept in a short record on the window (`bramloftNotices`), numbered in order,
// so a driver of the window can read a notice that was already gone from the screen when it looked.

import { useCallback, useState } from "preact/hooks";

const toastMillis = 6000;
const recordLength = 100;

interface Notice {
  text: string;
}

interface RecordedNotice {
  seq: number;
  text: string;
}

type SetNotice = (update: (shown: Notice | null) => Notice | null) => void;

const record: RecordedNotice[] = [];
let lastSeq = 0;
(globalThis as { bramloftNotices?: readonly RecordedNotice[] }).bramloftNotices = record;

function keep(text: string): void {
  record.push({ seq: ++lastSeq, text });
  if (record.length > recordLength) record.shift();
}

/** Shows a text through setNotice and takes that very notice away after its time. */
export function noticeShower(setNotice: SetNotice): (text: string) => void {
  return (text) => {
    const notice = { text };
    keep(text);
    setNotice(() => notice);
    setTimeout(() => setNotice((shown) => (shown === notice ? null : shown)), toastMillis);
  };
}

export function useToast(): { toast: string | null; notify: (text: string) => void; dismiss: () => void } {
  const [notice, setNotice] = useState<Notice | null>(null);
  const notify = useCallback(noticeShower(setNotice), []);
  const dismiss = useCallback(() => setNotice(null), []);
  return { toast: notice?.text ?? null, notify, dismiss };
}
