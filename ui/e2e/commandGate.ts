// A gate the page's commands wait at while it is shut (a journey's `hold`): how a journey looks at
// the page between an action and the answers to what it reads.

export interface CommandGate {
  /** What each command waits for before the host receives it. */
  pass(): Promise<void>;
  shut(): void;
  open(): void;
}

export function commandGate(): CommandGate {
  let shut: Promise<void> | null = null;
  let release: () => void = () => undefined;
  return {
    pass: () => shut ?? Promise.resolve(),
    shut: () => {
      shut ??= new Promise<void>((resolve) => (release = resolve));
    },
    open: () => {
      shut = null;
      release();
    },
  };
}
