// Catches display errors below it: records them in the crash log and shows a fallback panel until
// the user tries again or reloads. The data file is never touched by a display error.

import { Component, type ComponentChildren, type ErrorInfo } from "preact";
import { logCrash } from "../platform/crashLog";
import { errorMessage } from "../core/errorMessage";

interface State {
  failure: { error: unknown } | null;
}

export class ErrorBoundary extends Component<{ children?: ComponentChildren }, State> {
  state: State = { failure: null };

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    this.setState({ failure: { error } });
    logCrash(error, info);
    console.error("Bramloft UI error", error, info);
  }

  render() {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    return (
      <div class="page" style={{ padding: "24px", maxWidth: "520px" }}>
        <h2>Something went wrong in the UI</h2>
        <p>Your data file was not modified by this display error. You can keep working from the sidebar or reload.</p>
        <pre style={{ whiteSpace: "pre-wrap" }}>{errorMessage(failure.error)}</pre>
        <div class="row-flex">
          <button onClick={() => this.setState({ failure: null })}>Try again</button>
          <button class="ghost" onClick={() => location.reload()}>
            Reload
          </button>
        </div>
      </div>
    );
  }
}
