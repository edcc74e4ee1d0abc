import { defineConfig } from "vitest/config";
import preact from "@preact/preset-vite";

export default defineConfig({
  plugins: [preact()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    // The shell's script interface is loaded on demand by the bridge: keep it a chunk of its own.
    rollupOptions: { input: ["index.html", "src/platform/shellInterface.ts"], preserveEntrySignatures: "exports-only" },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx", "scripts/**/*.test.ts"],
    environment: "node",
    // Room for the long-history cases and the host road on a heavily loaded machine (ten times
    // slower than a quiet one); no test asserts speed, the limits only end a run that hangs.
    testTimeout: 300_000,
    hookTimeout: 300_000,
  },
});
