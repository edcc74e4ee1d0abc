// The shell's script interface, loaded on demand as a module of its own: sends one command to
// the host through the window's message handler and answers the command's JSON result, or
// rejects with the host's plain error text; and subscribes to the host's window events.

import { hostJson } from "../core/hostJson";

interface Channel {
  postMessage(body: string): Promise<unknown>;
}

interface HostWindow {
  webkit: { messageHandlers: { bramloft: Channel } };
  __BRAMLOFT_INTERNALS__: { listen(event: string, handler: (payload: unknown) => void): () => void };
}

const host = () => window as unknown as HostWindow;

export async function invoke(cmd: string, args: object = {}): Promise<unknown> {
  let answer: unknown;
  try {
    answer = await host().webkit.messageHandlers.bramloft.postMessage(hostJson({ cmd, args }));
  } catch (e) {
    // The engine wraps the host's text in an Error; callers get the text itself.
    throw e instanceof Error ? e.message : String(e);
  }
  return JSON.parse(answer as string);
}

// Calls handler with each payload of the named event until the returned function is called.
export function listen(event: string, handler: (payload: unknown) => void): () => void {
  return host().__BRAMLOFT_INTERNALS__.listen(event, handler);
}
