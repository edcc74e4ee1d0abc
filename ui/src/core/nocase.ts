// Names compared as the books' NOCASE columns compare them: SQLite folds only the ASCII letters.

export const nocase = (text: string): string => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
