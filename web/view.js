// The view: a window over the whole output that reads back only the lines
// on screen, from the marks of where lines start; the search, the line box
// and the switch to annotated lines only.

// Of the lines whose start the module marks (line_marks.h), all but the
// last before the next mark end within this many bytes of the mark.
const markSpanBytes = 65536;

const asText = new TextDecoder("utf-8", { ignoreBOM: true });
const shownLineBytes = 1000;

function popcount(x) {
  x -= (x >>> 1) & 0x55555555;
  x = (x & 0x33333333) + ((x >>> 2) & 0x33333333);
  return (((x + (x >>> 4)) & 0x0f0f0f0f) * 0x01010101) >>> 24;
}

// The annotated lines as a bit per line, with the count before each
// group of words, to find the n-th.
class LineBits {
  constructor(bits, lines) {
    this.bits = bits;
    this.lines = lines;
    this.group = 16;
    this.before = new Float64Array(Math.ceil(bits.length / this.group) + 1);
    let total = 0;
    for (let w = 0; w < bits.length; w++) {
      if (w % this.group === 0) this.before[w / this.group] = total;
      total += popcount(bits[w]);
    }
    this.count = total;
  }
  has(line) {
    const bit = line - 1;
    const word = Math.floor(bit / 32);
    return word < this.bits.length && ((this.bits[word] >>> (bit % 32)) & 1) === 1;
  }
  // The line of the n-th annotated line, from 0.
  select(n) {
    let low = 0;
    let high = this.before.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.before[mid] <= n && mid * this.group < this.bits.length) low = mid;
      else high = mid - 1;
    }
    let left = n - this.before[low];
    for (let w = low * this.group; w < this.bits.length; w++) {
      const c = popcount(this.bits[w]);
      if (left < c) {
        let word = this.bits[w];
        for (; left > 0; left--) word &= word - 1;
        return w * 32 + (31 - Math.clz32(word & -word)) + 1;
      }
      left -= c;
    }
    return this.lines;
  }
  // How many annotated lines come before `line`.
  rank(line) {
    const bit = line - 1;
    const word = Math.floor(bit / 32);
    const group = Math.floor(word / this.group);
    let n = this.before[Math.min(group, this.before.length - 1)];
    for (let w = group * this.group; w < Math.min(word, this.bits.length); w++) n += popcount(this.bits[w]);
    if (word < this.bits.length && bit % 32) n += popcount(this.bits[word] & ((1 << (bit % 32)) - 1) >>> 0);
    return n;
  }
}

// A row's height in the view, from the style alone, taken once while the
// page is small.
const viewRowHeight = (() => {
  const probe = element("div", { className: "line" }, "0");
  $("view-window").append(probe);
  const height = parseFloat(getComputedStyle(probe).lineHeight) || 18;
  probe.remove();
  return height;
})();
const maxSpacer = 8e6; // pixels: below every browser's limit on a box's height

// The view keeps its own position, `top`: the row at its top, in rows (with
// a fraction, for the wheel). The box's scroll bar follows it; above about
// 444,000 rows the bar's range is compressed (its box cannot be higher
// than maxSpacer), so the keys and the wheel move `top` by rows and lines
// themselves, the same at any size: one row per arrow, a screen per page.
// Dragging the bar sets `top` from where it is dragged to.
class ListingView {
  constructor(readable, got) {
    this.readable = readable;
    this.size = got.outputBytes;
    this.lines = got.lines;
    this.marks = got.marks;
    this.markCount = got.marks.length / 2;
    this.bits = new LineBits(got.bits, got.lines);
    this.onlyAnnotated = false;
    this.chunks = new Map();
    this.box = $("view");
    this.spacer = $("view-spacer");
    this.window = $("view-window");
    this.drawn = 0;
    this.finding = 0;
    this.target = 0;
    this.focusPending = false;
    this.digits = String(this.lines).length;
    $("only-annotated").checked = false;
    $("only-annotated").disabled = this.bits.count === 0;
    $("go-line").max = String(this.lines);
    $("find-result").textContent = "";
    this.top = 0;
    this.scrolledTo = 0; // the box's scrollTop as the view last set it
    this.wheelRows = 0;
    this.onScroll = () => {
      // A scroll the view made itself (scrollToRow) has been drawn.
      if (Math.abs(this.box.scrollTop - this.scrolledTo) >= 1) {
        this.top = this.rowAt(this.box.scrollTop);
        this.scrolledTo = this.box.scrollTop;
        this.draw();
      }
    };
    this.onKey = (event) => this.key(event);
    this.onWheel = (event) => this.wheel(event);
    this.box.addEventListener("scroll", this.onScroll);
    this.box.addEventListener("keydown", this.onKey);
    this.box.addEventListener("wheel", this.onWheel, { passive: false });
    this.resize = new ResizeObserver(() => this.draw());
    this.resize.observe(this.box);
    this.note();
    this.rowHeight = this.measure();
    this.layout();
    this.ready = this.draw();
  }
  close() {
    this.closed = true;
    this.box.removeEventListener("scroll", this.onScroll);
    this.box.removeEventListener("keydown", this.onKey);
    this.box.removeEventListener("wheel", this.onWheel);
    $("view-position").textContent = "";
    this.resize.disconnect();
    this.window.replaceChildren();
    // The output is let go of with the view.
    this.readable = null;
    this.chunks.clear();
  }
  note() {
    $("view-note").textContent = this.onlyAnnotated
      ? `The ${plural(this.bits.count, "annotated line", "annotated lines")} of ${this.lines.toLocaleString("en")}.`
      : `All ${plural(this.lines, "line", "lines")}; the added names are marked. Lines longer than ${shownLineBytes.toLocaleString("en")} bytes are shown cut.`;
  }
  measure() {
    return viewRowHeight;
  }
  get rows() {
    return this.onlyAnnotated ? this.bits.count : this.lines;
  }
  layout() {
    this.full = this.rows * this.rowHeight;
    this.spacer.style.height = `${Math.min(this.full, maxSpacer)}px`;
  }
  // The first row at the top for a scroll position, and back.
  rowAt(scrollTop) {
    if (this.full <= maxSpacer) return scrollTop / this.rowHeight;
    const range = maxSpacer - this.box.clientHeight;
    const rowsOff = this.rows - this.box.clientHeight / this.rowHeight;
    return range > 0 ? (scrollTop / range) * Math.max(0, rowsOff) : 0;
  }
  scrollFor(row) {
    if (this.full <= maxSpacer) return row * this.rowHeight;
    const range = maxSpacer - this.box.clientHeight;
    const rowsOff = Math.max(1, this.rows - this.box.clientHeight / this.rowHeight);
    return (row / rowsOff) * range;
  }
  // The rows a screen holds, and the last row that can be at the top.
  get screenRows() {
    return Math.max(1, this.box.clientHeight / this.rowHeight);
  }
  get lastTop() {
    return Math.max(0, this.rows - this.screenRows);
  }
  // Moves the view's top to `row`, and the scroll bar with it.
  scrollToRow(row) {
    this.top = Math.max(0, Math.min(this.lastTop, row));
    this.box.scrollTop = this.scrollFor(this.top);
    this.scrolledTo = this.box.scrollTop;
    return this.draw();
  }
  key(event) {
    if (event.altKey || event.metaKey || event.target.closest?.("input, textarea, button, a")) return;
    const page = Math.floor(this.screenRows);
    const moves = {
      ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page,
      " ": event.shiftKey ? -page : page,
    };
    let to;
    if (event.key in moves && !event.ctrlKey) to = Math.round(this.top) + moves[event.key];
    else if (event.key === "Home") to = 0;
    else if (event.key === "End") to = this.lastTop;
    else return;
    event.preventDefault();
    this.wheelRows = 0;
    this.scrollToRow(to);
  }
  // The wheel moves by its lines or pixels as rows; sideways as it would.
  wheel(event) {
    if (event.ctrlKey || Math.abs(event.deltaY) < Math.abs(event.deltaX)) return;
    event.preventDefault();
    const rows = event.deltaMode === 1 ? event.deltaY : event.deltaMode === 2 ? event.deltaY * this.screenRows : event.deltaY / this.rowHeight;
    this.box.scrollLeft += event.deltaX;
    this.scrollToRow(this.top + rows);
  }
  lineOfRow(row) {
    return this.onlyAnnotated ? this.bits.select(row) : row + 1;
  }
  async draw() {
    if (this.closed) return;
    const ticket = ++this.drawn;
    this.top = Math.max(0, Math.min(this.lastTop, this.top));
    const top = this.box.scrollTop;
    const exact = this.top;
    const first = Math.max(0, Math.floor(exact));
    const count = Math.min(this.rows - first, Math.ceil(this.box.clientHeight / this.rowHeight) + 2);
    const lines = [];
    for (let r = first; r < first + count; r++) lines.push(this.lineOfRow(r));
    let made;
    try {
      made = await Promise.all(lines.map((line) => this.lineElement(line)));
    } catch (error) {
      if (ticket === this.drawn) $("view-note").textContent = `The output cannot be read back: ${reasonOf(error)}`;
      return;
    }
    if (ticket !== this.drawn || this.closed) return;
    // A line that has the focus keeps it when it is drawn again.
    const focused = this.window.contains(document.activeElement) ? document.activeElement.dataset.line : null;
    this.window.style.transform = `translateY(${top + (first - exact) * this.rowHeight}px)`;
    this.window.replaceChildren(...made);
    this.showPosition(first, Math.min(this.rows, Math.floor(exact + this.screenRows)));
    const row = this.target && this.window.querySelector(`[data-line="${this.target}"]`);
    if (row) {
      row.tabIndex = -1;
      row.classList.add("target");
      if (this.focusPending || focused === row.dataset.line) row.focus({ preventScroll: true });
      this.focusPending = false;
    } else if (focused) {
      this.box.focus({ preventScroll: true });
    }
  }
  // Which lines are on screen, of how many: rows `first` to `last` (from 0,
  // `last` the first not wholly shown).
  showPosition(first, last) {
    const position = $("view-position");
    if (this.rows === 0) {
      position.textContent = "No annotated lines.";
      return;
    }
    const firstLine = this.lineOfRow(first);
    const lastLine = this.lineOfRow(Math.max(first, last - 1));
    const lines = `${firstLine.toLocaleString("en")}\u2013${lastLine.toLocaleString("en")}`;
    const percent = this.lastTop > 0 ? Math.round((100 * this.top) / this.lastTop) : 100;
    position.textContent = this.onlyAnnotated
      ? `Annotated lines ${(first + 1).toLocaleString("en")}\u2013${Math.max(first + 1, last).toLocaleString("en")} of ${this.rows.toLocaleString("en")} (lines ${lines}), ${percent}%`
      : `Lines ${lines} of ${this.lines.toLocaleString("en")}, ${percent}%`;
  }
  // The bytes between a mark and the next, or the first of them: all its
  // lines but the last end within markSpanBytes of the mark.
  chunk(mark) {
    let made = this.chunks.get(mark);
    if (made) return made;
    const start = this.marks[2 * mark + 1];
    const next = mark + 1 < this.markCount ? this.marks[2 * mark + 3] : this.size;
    const end = Math.min(next, start + markSpanBytes + shownLineBytes + 8);
    made = this.readable.slice(start, end).arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const starts = [0];
      for (let lf = bytes.indexOf(0x0a); lf >= 0; lf = bytes.indexOf(0x0a, lf + 1)) starts.push(lf + 1);
      return { bytes, starts, start, next };
    });
    this.chunks.set(mark, made);
    if (this.chunks.size > 64) this.chunks.delete(this.chunks.keys().next().value);
    return made;
  }
  markOf(line) {
    let low = 0;
    let high = this.markCount - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.marks[2 * mid] <= line) low = mid;
      else high = mid - 1;
    }
    return low;
  }
  // The line's bytes without CR LF: the start (up to shownLineBytes and
  // the annotation after) and its whole length; also where it starts.
  async lineBytes(line) {
    const mark = this.markOf(line);
    const { bytes, starts, start, next } = await this.chunk(mark);
    const k = line - this.marks[2 * mark];
    const from = starts[k];
    if (k + 1 < starts.length) {
      const end = starts[k + 1] - 2;
      return { head: bytes.subarray(from, end), tail: null, length: end - from, offset: start + from };
    }
    // The last line before the next mark, longer than what was read.
    const length = next - start - from - 2;
    const tailAt = Math.max(start + from, next - 2 - 300);
    const tail = new Uint8Array(await this.readable.slice(tailAt, next - 2).arrayBuffer());
    return { head: bytes.subarray(from, Math.min(bytes.length, from + shownLineBytes)), tail, length, offset: start + from };
  }
  async lineElement(line) {
    const { head, tail, length } = await this.lineBytes(line);
    let text = head;
    let added = null;
    if (this.bits.has(line)) {
      // The annotation is " (NAME)" at the end, and no name holds "(".
      const end = tail ?? head;
      const open = end.lastIndexOf(0x28);
      if (open > 0) {
        added = String.fromCharCode(...end.subarray(open - 1));
        if (!tail) text = head.subarray(0, open - 1);
      }
    }
    const own = length - (added ? added.length : 0);
    const shown = Math.min(own, shownLineBytes);
  // The match of the last search is marked on the line it was found on.
    const needle = line === this.found?.line ? this.found.needle : null;
    const row = element("div", { className: "line" },
      element("span", { className: "number", ariaHidden: "true", style: `width: ${this.digits}ch` }, String(line)),
      element("span", { className: "text" }, ...withMatches(visible(asText.decode(text.subarray(0, shown))), needle)));
    row.dataset.line = String(line);
    if (own > shown)
      row.append(element("span", { className: "cut" }, ` \u2026 ${plural(own - shown, "more byte", "more bytes")}`));
    if (added) row.append(element("ins", {}, ...withMatches(added, needle)));
    return row;
  }
  showOnlyAnnotated(only) {
    const line = this.currentLine();
    this.onlyAnnotated = only;
    this.note();
    this.layout();
    return this.scrollToRow(only ? this.bits.rank(line) : line - 1);
  }
  // Shows a line near the top, marked, and puts the focus on it.
  goTo(line, focus = true) {
    line = Math.max(1, Math.min(this.lines, Math.floor(line)));
    if (this.onlyAnnotated && !this.bits.has(line)) {
      this.onlyAnnotated = false;
      $("only-annotated").checked = false;
      this.note();
      this.layout();
    }
    const row = this.onlyAnnotated ? this.bits.rank(line) : line - 1;
    this.target = line;
    this.focusPending = focus;
    return this.scrollToRow(row - 2);
  }
  // The line at the top of the view.
  currentLine() {
    return this.rows ? this.lineOfRow(Math.min(this.rows - 1, Math.floor(this.top))) : 1;
  }
  // The next line after `after` that holds `needle` (ASCII letters in any
  // case), wrapping at the end; 0 when none does.
  async find(needle, after, onProgress) {
    const wanted = lowerASCII(new TextEncoder().encode(needle));
    if (wanted.length === 0) return 0;
    const ticket = ++this.finding;
    const startLine = after >= this.lines ? 1 : after + 1;
    const scan = async (fromLine, toLine) => {
      // From the mark at or before fromLine, a chunk at a time.
      const mark = this.markOf(fromLine);
      let line = this.marks[2 * mark];
      let at = this.marks[2 * mark + 1];
      const step = 4 * MiB;
      while (at < this.size && line <= toLine) {
        if (ticket !== this.finding || this.closed) return -1;
        const end = Math.min(this.size, at + step);
        const bytes = lowerASCII(new Uint8Array(await this.readable.slice(at, Math.min(this.size, end + wanted.length - 1)).arrayBuffer()));
        const limit = end - at;
        let lf = bytes.indexOf(0x0a);
        for (let i = bytes.indexOf(wanted[0]); i >= 0 && i < limit; i = bytes.indexOf(wanted[0], i + 1)) {
          for (; lf >= 0 && lf < i; lf = bytes.indexOf(0x0a, lf + 1)) line++;
          if (line > toLine) return 0;
          if (line < fromLine) continue;
          let k = 1;
          while (k < wanted.length && bytes[i + k] === wanted[k]) k++;
          if (k === wanted.length && !(this.onlyAnnotated && !this.bits.has(line))) return line;
        }
        for (; lf >= 0 && lf < limit; lf = bytes.indexOf(0x0a, lf + 1)) line++;
        at = end;
        onProgress(at / this.size);
      }
      return 0;
    };
    const found = await scan(startLine, this.lines);
    if (found !== 0) return found;
    return startLine > 1 ? scan(1, startLine - 1) : 0;
  }
}

// The text, with each match of `needle` (ASCII letters in any case) in a
// <mark>.
function withMatches(text, needle) {
  if (!needle) return [text];
  const lower = (t) => t.replace(/[A-Z]/g, (c) => c.toLowerCase());
  const haystack = lower(text);
  const wanted = lower(needle);
  const parts = [];
  let at = 0;
  for (let i = haystack.indexOf(wanted); i >= 0; i = haystack.indexOf(wanted, at)) {
    if (i > at) parts.push(text.slice(at, i));
    parts.push(element("mark", {}, text.slice(i, i + wanted.length)));
    at = i + wanted.length;
  }
  if (at < text.length) parts.push(text.slice(at));
  return parts;
}

function lowerASCII(bytes) {
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b >= 0x41 && b <= 0x5a) bytes[i] = b | 0x20;
  }
  return bytes;
}

// Control characters as their pictures, and a byte-order mark as a
// visible sign, so that nothing of a line vanishes in the view.
function visible(text) {
  return text.replace(/[\0-\x08\x0b-\x1f\ufeff]/g,
    (c) => (c === "\ufeff" ? "\u2039BOM\u203a" : String.fromCharCode(0x2400 + c.charCodeAt(0))));
}
