// Drives the shell from its test page through the real script interface. The window "main"
// runs the cases and reports each verdict to the test program; the window "other", which has
// no grant, leaves the answer to its call in local storage for the main window to judge.
const shell = await import("/assets/shellInterface.js");

const outcome = async (cmd, args) => {
  try {
    return { ok: await shell.invoke(cmd, args) };
  } catch (e) {
    return { err: e };
  }
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const canonical = (v) =>
  Array.isArray(v) ? v.map(canonical)
  : v && typeof v === "object" ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, canonical(v[k])]))
  : v;
const same = (a, b) => JSON.stringify(canonical(a)) === JSON.stringify(canonical(b));
const verdict = (name, ok, detail) => shell.invoke("verdict", { name, ok, detail: JSON.stringify(detail) });

function otherWindowAnswer() {
  const stored = () => localStorage.getItem("other-window");
  return new Promise((resolve) => {
    if (stored()) return resolve(JSON.parse(stored()));
    addEventListener("storage", () => stored() && resolve(JSON.parse(stored())));
  });
}

const cases = {
  async "the page sees the internals global"() {
    return ["__BRAMLOFT_INTERNALS__" in window, typeof window.__BRAMLOFT_INTERNALS__];
  },
  async "the content-security policy refuses an inline script"() {
    const script = document.createElement("script");
    script.textContent = "window.inlineRan = true";
    document.head.append(script);
    await sleep(50);
    return [window.inlineRan === undefined, String(window.inlineRan)];
  },
  async "a JSON answer arrives as the value sent"() {
    const sent = { n: 1.5, big: 2 ** 53, text: "é \" \\ \u0000 ✓", list: [null, true, { a: [] }] };
    const got = await outcome("echo", sent);
    return [same(got.ok, sent), got];
  },
  async "a failure arrives as the plain error text"() {
    const got = await outcome("fail", { text: "SQL rejected: no" });
    return [got.err === "SQL rejected: no" && typeof got.err === "string", got];
  },
  async "a name the handler does not take is answered as unknown"() {
    const got = await outcome("unplugged", {});
    return [got.err === "command `unplugged` not found", got];
  },
  async "a command without a grant is refused before the handler"() {
    const got = await outcome("not_granted", {});
    return [got.err === "command `not_granted` is not allowed here", got];
  },
  async "another window's call is refused"() {
    const got = await otherWindowAnswer();
    return [got.err === "command `echo` is not allowed here", got];
  },
  async "a task answers from a worker while the window thread stays free"() {
    const held = outcome("task_hold", {});
    const released = await outcome("task_release", {});
    const got = await held;
    return [released.ok === null && got.ok?.offWindowThread === true, { released, got }];
  },
  async "an event emitted from a worker reaches the page"() {
    let stop;
    const heard = new Promise((resolve) => (stop = shell.listen("test-event", resolve)));
    const got = await outcome("emit", { payload: { frac: 0.25, stage: "parse" } });
    // An event that never comes ends the whole run at the test program's time limit.
    const seen = await heard;
    stop();
    return [got.ok === null && same(seen, { frac: 0.25, stage: "parse" }), { got, seen }];
  },
  async "navigation away from our pages is refused"() {
    location.href = "https://example.com/";
    await sleep(500);
    return [location.href === "bramloft://app/index.html", location.href];
  },
  async "alert returns at once and confirm answers with a promise"() {
    const alerted = alert("shell test");
    const asked = confirm("shell test");
    return [alerted === undefined && asked instanceof Promise, { alerted: String(alerted), asked: String(asked) }];
  },
};

const first = await outcome("echo", {});
if ("err" in first) {
  localStorage.setItem("other-window", JSON.stringify(first));
} else {
  for (const [name, run] of Object.entries(cases)) {
    try {
      const [ok, detail] = await run();
      await verdict(name, ok, detail);
    } catch (e) {
      await verdict(name, false, String(e));
    }
  }
  await shell.invoke("done");
}
