// Runs an asynchronous loader whenever its inputs change and keeps the newest result; a result that
// arrives for inputs that have since changed, or after the component went away, is dropped. The
// loader starts as soon as the render is in the document, before it is painted, so that its
// reads travel while the frame is drawn.

import { useLayoutEffect, useState } from "preact/hooks";

export function useAsync<T>(loader: () => Promise<T>, deps: readonly unknown[]): T | undefined {
  const [result, setResult] = useState<T | undefined>(undefined);
  useLayoutEffect(() => {
    let current = true;
    loader().then(
      (value) => {
        if (current) setResult(() => value);
      },
      (failure) => console.error(failure),
    );
    return () => {
      current = false;
    };
  }, deps);
  return result;
}
