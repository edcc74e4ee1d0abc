import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./shellInterface", () => ({ invoke }));

describe("performance marks", () => {
  beforeEach(() => {
    vi.resetModules();
    invoke.mockReset();
  });

  it("drops marks while off and sends nothing, also once switched on", async () => {
    const { enablePerfMarks, perfMark, flushPerfMarks } = await import("./perfMarks");
    perfMark("boot_start");
    await flushPerfMarks("boot");
    expect(invoke).not.toHaveBeenCalled();
    enablePerfMarks(true);
    await flushPerfMarks("boot");
    expect(invoke).not.toHaveBeenCalled();
    perfMark("db_open");
    await flushPerfMarks("boot");
    expect(JSON.parse(invoke.mock.calls[0][1].line).marks.map((m: { name: string }) => m.name)).toEqual(["db_open"]);
  });

  it("sends the pending marks as one compact line, detail left out when absent, then empties them", async () => {
    const { enablePerfMarks, perfMark, flushPerfMarks } = await import("./perfMarks");
    enablePerfMarks(true);
    perfMark("boot_start");
    perfMark("boot_failed", "bad\nstack");
    await flushPerfMarks("boot_failed");
    expect(invoke).toHaveBeenCalledTimes(1);
    const [cmd, { line }] = invoke.mock.calls[0];
    expect(cmd).toBe("perf_log");
    expect(line).not.toMatch(/[ \n]/);
    const parsed = JSON.parse(line);
    expect(Object.keys(parsed)).toEqual(["label", "marks", "at"]);
    expect(parsed.label).toBe("boot_failed");
    expect(parsed.marks.map((m: object) => Object.keys(m))).toEqual([["name", "t"], ["name", "t", "detail"]]);
    expect(parsed.marks[1].detail).toBe("bad\nstack");
    expect(parsed.at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    await flushPerfMarks("boot");
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("writes the line to the console when the host refuses it, and does not keep the marks", async () => {
    const { enablePerfMarks, perfMark, flushPerfMarks } = await import("./perfMarks");
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    invoke.mockRejectedValueOnce("no host");
    enablePerfMarks(true);
    perfMark("interactive");
    await expect(flushPerfMarks("boot")).resolves.toBeUndefined();
    expect(info).toHaveBeenCalledWith("[perf]", expect.stringContaining('"interactive"'));
    await flushPerfMarks("boot");
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
