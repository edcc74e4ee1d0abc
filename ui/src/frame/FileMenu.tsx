// The File menu of the sidebar's brand row: undo and redo with the labels of their steps, and in
// the desktop program the data-file commands and the recent files. Every data-file command ends in
// the host's switch and a reload, so the page never changes files while it runs.

import { useEffect, useRef, useState } from "preact/hooks";
import { redoLabel, undoLabel } from "../core/undoLog";
import { useApp } from "../kit/appContext";
import { isNative, recentFiles } from "../platform/bridge";
import { baseName } from "../platform/dataFiles";
import { runDataFileCommand } from "./dataFileCommand";
import type { FileMode } from "./dataFileDialog";
import { keyName } from "../kit/keyName";
import { asksFirst } from "../kit/useLeaveSavedField";

interface Position {
  top: number;
  left: number;
}

export function FileMenu({ onUndo, onRedo }: { onUndo: () => void; onRedo: () => void }) {
  const app = useApp();
  const [position, setPosition] = useState<Position | null>(null);
  const [recent, setRecent] = useState<string[]>([]);
  const [undo, setUndo] = useState<string | null>(null);
  const [redo, setRedo] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const isOpen = position !== null;
  const db = app?.db;

  useEffect(() => {
    if (!isOpen || !db) return;
    recentFiles().then(setRecent, () => setRecent([]));
    undoLabel(db).then(setUndo, () => setUndo(null));
    redoLabel(db).then(setRedo, () => setRedo(null));
  }, [isOpen, db, app?.version]);

  useEffect(() => {
    if (!isOpen) return;
    const onPress = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setPosition(null);
    };
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [isOpen]);

  if (!app) return null;
  const { dbPath, notify } = app;

  const toggle = (event: MouseEvent) => {
    const edge = (event.currentTarget as HTMLElement).getBoundingClientRect();
    setPosition(isOpen ? null : { top: edge.bottom + 4, left: edge.left });
  };

  const choose = (action: () => unknown) => () => {
    setPosition(null);
    void action();
  };

  const fileCommand = (mode: FileMode, path?: string) => (db ? runDataFileCommand(db, dbPath, mode, notify, path) : undefined);

  // Escape closes the open menu from its button or any entry, and leaves the focus on its button.
  const onKeyDown = (event: KeyboardEvent) => {
    if (keyName(event) !== "Escape" || !isOpen) return;
    event.preventDefault();
    setPosition(null);
    button.current?.focus();
  };

  const others = recent.filter((path) => path !== dbPath);
  return (
    <div class="menu" ref={box} onKeyDown={onKeyDown} {...asksFirst}>
      <button ref={button} class="ghost small" aria-label="File menu" aria-haspopup="menu" aria-expanded={isOpen} onClick={toggle}>
        File ▾
      </button>
      {position && (
        <div class="menu-pop" role="menu" style={{ top: `${position.top}px`, left: `${position.left}px` }}>
          <button role="menuitem" disabled={undo === null} onClick={choose(onUndo)}>
            <span>Undo {undo ?? ""}</span>
            <span class="kbd">Ctrl+Z</span>
          </button>
          <button role="menuitem" disabled={redo === null} onClick={choose(onRedo)}>
            <span>Redo {redo ?? ""}</span>
            <span class="kbd">Ctrl+Shift+Z</span>
          </button>
          <hr />
          {isNative ? (
            <>
              <button role="menuitem" onClick={choose(() => fileCommand("new"))}>
                New file…
              </button>
              <button role="menuitem" onClick={choose(() => fileCommand("open"))}>
                Open…
              </button>
              <button role="menuitem" onClick={choose(() => fileCommand("saveas"))}>
                Save a copy as…
              </button>
              {others.length > 0 && (
                <>
                  <hr />
                  <div class="menu-head">Recent</div>
                  {others.map((path) => (
                    <button key={path} role="menuitem" title={path} onClick={choose(() => fileCommand("open", path))}>
                      {baseName(path)}
                    </button>
                  ))}
                </>
              )}
            </>
          ) : (
            <div class="menu-head">File commands need the desktop app</div>
          )}
          <hr />
          <div class="menu-head" title={dbPath}>
            Current: {baseName(dbPath)}
          </div>
        </div>
      )}
    </div>
  );
}
