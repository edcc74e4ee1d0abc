// Whether a file's text is no text at all: it holds control characters that no text file of a bank
// or a finance program holds (a picture, a spreadsheet, an archive given a bank file's name).

const binary = /[\u0000-\u0008\u000e-\u001a\u001c-\u001f]/;

export const isBinaryText = (text: string): boolean => binary.test(text);
