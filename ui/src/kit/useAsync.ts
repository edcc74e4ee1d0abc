// Runs an asynchronous loader whenever its inputs change and keeps the newest result; a result that
// arrives for inputs that have since changed, or after the component went away, is dropped. A
// failed load is told in words, as the frame tells a failed change (say the host's text for a
// statement it stopped); a loader outside the frame tells `tellFailure`, else the console.
//
// The loader starts once the render has been painted: in the desktop program the host answers on
// the window's own thread, and a long read there holds the frame back. A view that draws nothing
// until its data is there starts it before the paint instead (`beforePaint`), so that its reads
// travel while the frame around it is drawn.

import { useEffect, useLayoutEffect, useState } from "preact/hooks";
import { errorMessage } from "../core/errorMessage";
import { useApp } from "./appContext";
import { countedLoad } from "./loadsInFlight";

export function useAsync<T>(
  loader: () => Promise<T>,
  deps: readonly unknown[],
  beforePaint = false,
  tellFailure?: (text: string) => void,
): T | undefined {
  const [result, setResult] = useState<T | undefined>(undefined);
  const app = useApp();
  const tell = tellFailure ?? app?.notify;
  (beforePaint ? useLayoutEffect : useEffect)(() => {
    let current = true;
    countedLoad(loader).then(
      (value) => {
        if (current) setResult(() => value);
      },
      (failure) => (tell ? tell(errorMessage(failure)) : console.error(failure)),
    );
    return () => {
      current = false;
    };
  }, deps);
  return result;
}
