// The view's search backwards (Shift+F3): the output is read from the
// line before towards the start, a few MiB at a time, and the number of
// the line that holds a match comes from the line feeds after it.

// Where line `line` (from 1, at most the last) starts in the output: from
// the mark at or before it, whose lines but the last end within
// markSpanBytes of it.
ListingView.prototype.lineStart = async function (line) {
  const mark = this.markOf(line);
  const at = this.marks[2 * mark + 1];
  let left = line - this.marks[2 * mark];
  if (left === 0) return at;
  const bytes = new Uint8Array(await this.readable.slice(at, Math.min(this.size, at + markSpanBytes + 2)).arrayBuffer());
  for (let lf = bytes.indexOf(0x0a); lf >= 0; lf = bytes.indexOf(0x0a, lf + 1))
    if (--left === 0) return at + lf + 1;
  return this.size;
};

// The last line before `before` that holds `needle` (ASCII letters in any
// case), wrapping at the start; 0 when none does, -1 when another search
// or run took over.
ListingView.prototype.findPrevious = async function (needle, before, onProgress) {
  const wanted = lowerASCII(new TextEncoder().encode(needle));
  if (wanted.length === 0) return 0;
  const ticket = ++this.finding;
  const endLine = before <= 1 || before > this.lines ? this.lines : before - 1;
  let searched = 0;
  // The last line from fromLine to toLine that holds the needle.
  const scan = async (fromLine, toLine) => {
    // `end` is where line `lineAtEnd` starts; every byte before it is in
    // an earlier line.
    let lineAtEnd = toLine + 1;
    let end = toLine === this.lines ? this.size : await this.lineStart(toLine + 1);
    const step = 4 * MiB;
    while (end > 0 && lineAtEnd > fromLine) {
      if (ticket !== this.finding || this.closed) return -1;
      const start = Math.max(0, end - step);
      const bytes = lowerASCII(new Uint8Array(await this.readable.slice(start, Math.min(this.size, end + wanted.length - 1)).arrayBuffer()));
      const limit = end - start;
      const back = (byte, from) => (from < 0 ? -1 : bytes.lastIndexOf(byte, from));
      let lf = back(0x0a, limit - 1);
      let line = lineAtEnd;
      for (let i = back(wanted[0], limit - 1); i >= 0; i = back(wanted[0], i - 1)) {
        for (; lf >= i; lf = back(0x0a, lf - 1)) line--;
        if (line < fromLine) return 0;
        let k = 1;
        while (k < wanted.length && bytes[i + k] === wanted[k]) k++;
        if (k === wanted.length && !(this.onlyAnnotated && !this.bits.has(line))) return line;
      }
      for (; lf >= 0; lf = back(0x0a, lf - 1)) line--;
      lineAtEnd = line;
      searched += limit;
      onProgress(Math.min(1, searched / this.size));
      end = start;
    }
    return 0;
  };
  const found = await scan(1, endLine);
  if (found !== 0) return found;
  return endLine < this.lines ? scan(endLine + 1, this.lines) : 0;
};
