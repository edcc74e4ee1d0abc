// Test support: scripts run in the page of the real program through WebKitGTK's remote inspector,
// which the engine serves when the program is started with WEBKIT_INSPECTOR_HTTP_SERVER set. The
// program itself is unchanged; only a test sets that variable, on a loopback port.
// Needs Node's WebSocket (node --experimental-websocket on Node 20).

import { patience } from "./pageSteps";

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

/** A call the program could not answer: its inspector's connection closed first (say the program ended). */
export class InspectorClosed extends Error {}

export interface InspectedPage {
  /** Runs the function in the page with the arguments and answers its (awaited) value. */
  run<T>(fn: string, ...args: unknown[]): Promise<T>;
  close(): void;
}

export async function inspectPage(port: number): Promise<InspectedPage> {
  const socket = new WebSocket(`ws://127.0.0.1:${port}/socket/1/1/WebPage`);
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let target: ((id: string) => void) | null = null;
  const targetId = new Promise<string>((resolve) => (target = resolve));

  socket.onmessage = (event) => {
    const message = JSON.parse(String(event.data));
    if (message.method === "Target.targetCreated") target?.(message.params.targetInfo.targetId);
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const answer = JSON.parse(message.params.message);
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.error) call.reject(new Error(answer.error.message));
    else call.resolve(answer.result);
  };
  // A call the program can no longer answer fails in words, rather than leaving the script waiting on nothing.
  socket.onclose = () => {
    for (const call of pending.values()) call.reject(new InspectorClosed(`the inspector's connection on port ${port} closed before an answer`));
    pending.clear();
  };
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`no inspector on port ${port}`));
  });
  // A connection made while the page is being loaded again may never be told of its page: given up
  // after a while, so that the caller can connect anew.
  let timer: ReturnType<typeof setTimeout> | undefined;
  const announced = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no page announced on port ${port}`)), 5000);
  });
  const page = await Promise.race([targetId, announced])
    .catch((failure: Error) => {
      socket.close();
      throw failure;
    })
    .finally(() => clearTimeout(timer));

  const send = (method: string, params: object) =>
    new Promise<Record<string, any>>((resolve, reject) => {
      if (socket.readyState !== WebSocket.OPEN) return reject(new InspectorClosed(`the inspector's connection on port ${port} is closed`));
      const id = nextId++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId: page, message: JSON.stringify({ id, method, params }) } }));
    });

  return {
    async run<T>(fn: string, ...args: unknown[]) {
      const expression = `Promise.resolve((${fn})(...${JSON.stringify(args)}))`;
      const evaluated = await send("Runtime.evaluate", { expression, returnByValue: false });
      if (evaluated.wasThrown) throw new Error(`page script failed: ${JSON.stringify(evaluated.result)}`);
      const settled = await send("Runtime.awaitPromise", { promiseObjectId: evaluated.result.objectId, returnByValue: true });
      if (settled.wasThrown) throw new Error(`page script failed: ${settled.result.description ?? JSON.stringify(settled.result)}`);
      return settled.result.value as T;
    },
    close: () => socket.close(),
  };
}

/** The page once the program serves its inspector: retried for up to `patience`. */
export async function inspectPageWhenReady(port: number): Promise<InspectedPage> {
  for (const until = Date.now() + patience; ; ) {
    try {
      return await inspectPage(port);
    } catch (failure) {
      if (Date.now() > until) throw failure;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

/** Waits for the first frame that shows an element holding the text, up to `patience`. */
export function shown(page: InspectedPage, selector: string, text = ""): Promise<void> {
  return page.run(
    `(selector, text, patience) => new Promise((resolve, reject) => {
      const until = performance.now() + patience;
      const look = () => {
        if ([...document.querySelectorAll(selector)].some((e) => e.textContent.includes(text))) return requestAnimationFrame(() => resolve());
        if (performance.now() > until) return reject(new Error("not shown: " + selector + " " + text));
        requestAnimationFrame(look);
      };
      look();
    })`,
    selector,
    text,
    patience,
  );
}
