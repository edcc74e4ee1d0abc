// The element tree of an OFX or QFX text, SGML or XML alike, built by one tolerant tag scanner: a
// value element needs no closing tag, a stray closing tag is passed over, a CDATA section is part of
// its element's value, and nothing in the markup makes it fail. An aggregate still open where the
// text ends is marked: SGML leaves out the closing tags of values, never of aggregates, so the file
// was cut inside it. The scan is linear in the text, however the angle brackets fall.

export interface OfxNode {
  tag: string;
  children: OfxNode[];
  /** The element's value; only value elements have one. */
  text?: string;
  /** A CDATA section in the value never ended: the value stops at the next tag. */
  unclosedCdata?: true;
  /** The text ends inside this aggregate: what it holds may be cut short. */
  unended?: true;
}

const entities: readonly [RegExp, string][] = [
  [/&lt;/g, "<"],
  [/&gt;/g, ">"],
  [/&quot;/g, '"'],
  [/&apos;/g, "'"],
  // Last, so that an escaped entity such as &amp;lt; reads as the text &lt;.
  [/&amp;/g, "&"],
];

function unescape(text: string): string {
  let out = text;
  for (const [pattern, char] of entities) if (out.includes("&")) out = out.replace(pattern, char);
  return out;
}

function isNameChar(code: number): boolean {
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 46;
}

const cdataOpen = "<![CDATA[";
const cdataClose = "]]>";

/** The first place of a text at or after a position, searched for again only once the position passes it: a forward scan finds each in linear time. */
class NextFind {
  private found: number | undefined;

  constructor(
    private readonly text: string,
    private readonly needle: string,
  ) {}

  /** The first place at or after `pos`, or -1. */
  from(pos: number): number {
    if (this.found === undefined || (this.found >= 0 && this.found < pos)) this.found = this.text.indexOf(this.needle, pos);
    return this.found;
  }
}

/**
 * The value after a tag, up to the next tag: its text with the entities read, and the content of
 * each CDATA section in it as it stands (banks write payees and memos in them, in SGML and XML
 * alike, markup included). A CDATA section is unclosed when no "]]>" follows it, or when another
 * section opens, or an element still open (its own included) closes, before its "]]>": it then
 * ends at the next tag, so that it never takes the entries after it.
 */
class ValueScanner {
  private readonly cdataEnds: NextFind;
  private readonly cdataStarts: NextFind;
  private readonly closingTags: NextFind;

  constructor(
    private readonly text: string,
    private readonly isOpen: (tag: string) => boolean,
  ) {
    this.cdataEnds = new NextFind(text, cdataClose);
    this.cdataStarts = new NextFind(text, cdataOpen);
    this.closingTags = new NextFind(text, "</");
  }

  /** The value of the element `tag` from `from` on and where it stops: at the next "<" that opens no CDATA section, or at the end. */
  read(from: number, tag: string): { value: string; stop: number; unclosed: boolean } {
    const text = this.text;
    let value = "";
    let unclosed = false;
    for (let pos = from; ; ) {
      const next = text.indexOf("<", pos);
      const stop = next < 0 ? text.length : next;
      value += unescape(text.slice(pos, stop));
      if (next < 0 || !text.startsWith(cdataOpen, next)) return { value, stop, unclosed };
      const content = next + cdataOpen.length;
      const end = this.closeOf(content, tag);
      if (end < 0) {
        unclosed = true;
        pos = this.nextTag(content);
        value += text.slice(content, pos);
      } else {
        value += text.slice(content, end);
        pos = end + cdataClose.length;
      }
    }
  }

  /** Where the section whose content starts at `content` ends, or -1 when it is unclosed. */
  private closeOf(content: number, tag: string): number {
    const text = this.text;
    const end = this.cdataEnds.from(content);
    const start = this.cdataStarts.from(content);
    if (end < 0 || (start >= 0 && start < end)) return -1;
    for (let at = this.closingTags.from(content); at >= 0 && at < end; at = this.closingTags.from(at + 2)) {
      let name = at + 2;
      while (name < end && isNameChar(text.charCodeAt(name))) name++;
      const closed = text.slice(at + 2, name).toUpperCase();
      if (closed !== "" && (closed === tag || this.isOpen(closed))) return -1;
    }
    return end;
  }

  /** The next tag, or CDATA section, at or after `from`; the end of the text when there is none. */
  private nextTag(from: number): number {
    const text = this.text;
    for (let at = text.indexOf("<", from); at >= 0; at = text.indexOf("<", at + 1)) {
      const name = text.charCodeAt(at + 1) === 47 ? at + 2 : at + 1;
      if (isNameChar(text.charCodeAt(name)) || text.startsWith(cdataOpen, at)) return at;
    }
    return text.length;
  }
}

/** The tree of the text from its first <OFX> on (from its start when there is none); the root's tag is "ROOT". */
export function parseOfxTree(text: string): OfxNode {
  const root: OfxNode = { tag: "ROOT", children: [] };
  const stack: OfxNode[] = [root];
  // Where each tag stands on the stack, so that a closing tag finds its node at once.
  const places = new Map<string, number[]>();
  const ofx = text.search(/<OFX>/i);
  let pos = ofx < 0 ? 0 : ofx;
  // The first ">" at or after the last place looked from: never searched for twice.
  let nextClose = -1;
  const values = new ValueScanner(text, (tag) => (places.get(tag)?.length ?? 0) > 0);
  for (;;) {
    const open = text.indexOf("<", pos);
    if (open < 0) break;
    let end = open + 1;
    const closing = text.charCodeAt(end) === 47;
    if (closing) end++;
    const nameStart = end;
    while (end < text.length && isNameChar(text.charCodeAt(end))) end++;
    if (end === nameStart) {
      pos = open + 1;
      continue;
    }
    if (nextClose < end) nextClose = text.indexOf(">", end);
    if (nextClose < 0) break;
    const tag = text.slice(nameStart, end).toUpperCase();
    const { value: raw, stop: valueStop, unclosed } = values.read(nextClose + 1, tag);
    if (closing) {
      const at = places.get(tag)?.at(-1);
      while (at !== undefined && stack.length > at) places.get(stack.pop()!.tag)!.pop();
    } else {
      const node: OfxNode = { tag, children: [] };
      if (unclosed) node.unclosedCdata = true;
      stack[stack.length - 1].children.push(node);
      const value = raw.trim();
      if (value !== "") {
        node.text = value;
      } else {
        const list = places.get(tag) ?? [];
        list.push(stack.length);
        places.set(tag, list);
        stack.push(node);
      }
    }
    pos = valueStop;
  }
  for (const node of stack.slice(1)) node.unended = true;
  return root;
}

/**
 * Visits the descendants of a node in document order until `visit` answers true; iterative, since
 * markup may nest very deep. An element of the node's own kind inside it, and all below that, is
 * passed over: no OFX element holds one of its own kind, so it can only be the next entry or
 * statement left unclosed, whose fields are not this one's (and reading them again for every
 * enclosing entry would make the reading quadratic).
 */
function walk(node: OfxNode, visit: (n: OfxNode) => boolean): void {
  const pending: OfxNode[] = [];
  const push = (children: readonly OfxNode[]) => {
    for (let i = children.length - 1; i >= 0; i--) if (children[i].tag !== node.tag) pending.push(children[i]);
  };
  push(node.children);
  while (pending.length > 0) {
    const next = pending.pop()!;
    if (visit(next)) return;
    push(next.children);
  }
}

/** Every descendant that passes the test, in document order at any depth (within the node's own kind). */
export function ofxWhere(node: OfxNode, test: (n: OfxNode) => boolean): OfxNode[] {
  const found: OfxNode[] = [];
  walk(node, (n) => {
    if (test(n)) found.push(n);
    return false;
  });
  return found;
}

/** Every descendant with the tag, in document order at any depth (within the node's own kind). */
export function ofxAll(node: OfxNode, tag: string): OfxNode[] {
  return ofxWhere(node, (n) => n.tag === tag);
}

/** The first descendant with the tag, depth first. */
export function ofxFirst(node: OfxNode | undefined, tag: string): OfxNode | undefined {
  let found: OfxNode | undefined;
  if (node) walk(node, (n) => (n.tag === tag ? ((found = n), true) : false));
  return found;
}

/** The value of the first descendant with the tag. */
export function ofxText(node: OfxNode | undefined, tag: string): string | undefined {
  return ofxFirst(node, tag)?.text;
}

/** The first descendant whose value holds a CDATA section that never ended. */
export function ofxUnclosedCdata(node: OfxNode): OfxNode | undefined {
  let found: OfxNode | undefined;
  walk(node, (n) => (n.unclosedCdata ? ((found = n), true) : false));
  return found;
}
