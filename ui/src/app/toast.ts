// The frame's one toast. A newer text replaces the shown one; each text's timer removes the toast
// only while it still shows that text, so a newer text stays for its own full time.

import { useCallback, useState } from "preact/hooks";

const toastMillis = 6000;

export function useToast(): { toast: string | null; notify: (text: string) => void; dismiss: () => void } {
  const [toast, setToast] = useState<string | null>(null);
  const notify = useCallback((text: string) => {
    setToast(text);
    setTimeout(() => setToast((shown) => (shown === text ? null : shown)), toastMillis);
  }, []);
  const dismiss = useCallback(() => setToast(null), []);
  return { toast, notify, dismiss };
}
