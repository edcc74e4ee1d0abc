// The frame's one toast. A newer notice replaces the shown one; each notice's timer removes the
// toast only while it still shows that notice, so a newer one stays for its own full time, even
// when it repeats the text of the one before.

import { useCallback, useState } from "preact/hooks";

const toastMillis = 6000;

interface Notice {
  text: string;
}

type SetNotice = (update: (shown: Notice | null) => Notice | null) => void;

/** Shows a text through setNotice and takes that very notice away after its time. */
export function noticeShower(setNotice: SetNotice): (text: string) => void {
  return (text) => {
    const notice = { text };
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
