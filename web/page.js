"use strict";
// The page's script: it reads the listing in pieces, runs the filter
// (the WebAssembly module inlined below the page) over it, and collects
// the output for the download, the view and the summary. The module reads
// through an import that suspends it while a piece is on its way
// (WebAssembly JavaScript Promise Integration), so a file streams through
// the module's fixed buffers and the page stays responsive. A browser
// without that runs the same script in a worker, which reads the file in
// slices without waiting on promises.
(() => {
  const inWorker = typeof document === "undefined";
  // How much of the output the page shows and keeps for the summary.
  const viewLines = 10000;
  const shownLineBytes = 1000;
  // Of each line, the first bytes are kept to find its reference.
  const keptLineBytes = 64 * 1024;
  const longestAnnotation = 256;
  const summaryEntries = 5000;
  // Output is gathered into blobs of this size for the download.
  const blobPiece = 8 * 1024 * 1024;

  // What the worker reads at a time.
  const sliceBytes = 1024 * 1024;

  // Lines for the view are shown as UTF-8; names and texts from the
  // module are ASCII.
  const asText = new TextDecoder("utf-8");
  const asBytes = new TextDecoder("windows-1252");

  // --- Sources: each gives the input in pieces. -------------------------

  // A file, read with File.stream() one piece at a time.
  function fileSource(file) {
    const reader = file.stream().getReader();
    return {
      name: file.name,
      size: file.size,
      async next() {
        const { done, value } = await reader.read();
        return done ? null : value;
      },
      cancel() {
        reader.cancel().catch(() => {});
      },
    };
  }

  // A file in the worker, read slice by slice as the module asks.
  function sliceSource(file) {
    const reader = new FileReaderSync();
    let at = 0;
    return {
      name: file.name,
      size: file.size,
      next() {
        if (at >= file.size) return null;
        const piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + sliceBytes)));
        if (piece.length === 0) return null;
        at += piece.length;
        return piece;
      },
      cancel() {},
    };
  }

  // Pasted text: a JavaScript string, sent as its UTF-8 bytes. The text
  // box has already made every line end a line feed.
  function textSource(text) {
    const bytes = new TextEncoder().encode(text);
    let given = false;
    return {
      name: "pasted.txt",
      size: 0, // no progress to show
      next() {
        if (given) return null;
        given = true;
        return bytes;
      },
      cancel() {},
    };
  }

  // --- Lines: which output bytes the filter added. ----------------------

  // The input's line lengths (without the line end), in the order the
  // module is given them, waiting for their output lines. An output line
  // is its input line, then the annotation if any, then CR LF; so the
  // lengths alone tell the added bytes apart. The lines in flight are at
  // most those in the module's two buffers, which bounds the queue.
  class LineQueue {
    constructor(capacity) {
      this.lengths = new Float64Array(capacity);
      this.head = 0;
      this.count = 0;
    }
    push(length) {
      if (this.count === this.lengths.length)
        throw new Error("more lines in flight than the buffers can hold");
      let at = this.head + this.count;
      if (at >= this.lengths.length) at -= this.lengths.length;
      this.lengths[at] = length;
      this.count++;
    }
    shift() {
      if (this.count === 0) throw new Error("an output line with no input line");
      const length = this.lengths[this.head];
      if (++this.head === this.lengths.length) this.head = 0;
      this.count--;
      return length;
    }
  }

  // Splits the input as MS-DOS text: a line ends at LF, a CR just before
  // the LF belongs to the line end, Ctrl-Z ends the input.
  class InputLines {
    constructor(queue) {
      this.queue = queue;
      this.length = 0;
      this.lastWasCR = false;
      this.ended = false;
    }
    take(bytes) {
      if (this.ended) return;
      const stop = bytes.indexOf(0x1a);
      const end = stop < 0 ? bytes.length : stop;
      let start = 0;
      for (;;) {
        const lf = bytes.indexOf(0x0a, start);
        if (lf < 0 || lf >= end) break;
        const cr = lf > start ? bytes[lf - 1] === 0x0d : this.lastWasCR;
        this.queue.push(this.length + lf - start - (cr ? 1 : 0));
        this.length = 0;
        this.lastWasCR = false;
        start = lf + 1;
      }
      if (end > start) {
        this.length += end - start;
        this.lastWasCR = bytes[end - 1] === 0x0d;
      }
      if (stop >= 0) this.finish();
    }
    finish() {
      if (this.ended) return;
      this.ended = true;
      if (this.length > 0) this.queue.push(this.length);
    }
  }

  // A few bytes (an annotation) as text of one character per byte.
  function latin1(bytes, start, end) {
    return String.fromCharCode.apply(null, bytes.subarray(start, end));
  }

  // The module names, in the order a line is searched for them.
  function moduleNames(exports) {
    const memory = new Uint8Array(exports.memory.buffer);
    const names = [];
    for (let i = 0; i < exports.module_count(); i++) {
      const at = exports.module_name(i);
      names.push(asBytes.decode(memory.subarray(at, memory.indexOf(0, at))));
    }
    return names;
  }

  // The reference of a line: the first module in search order whose first
  // occurrence is followed, after one character, by a non-zero number. The
  // annotation itself comes from the module; this only sorts the lines for
  // the summary. One pass over the line's bytes finds every name's first
  // occurrence.
  class ReferenceFinder {
    constructor(names) {
      this.names = names.map((name) => Uint8Array.from(name, (c) => c.charCodeAt(0)));
      this.byFirstByte = Array.from({ length: 256 }, () => []);
      this.names.forEach((name, index) => this.byFirstByte[name[0]].push(index));
      this.isFirstByte = Uint8Array.from(this.byFirstByte, (list) => (list.length ? 1 : 0));
      this.at = new Int32Array(names.length);
    }
    // Module index * 65536 + the ordinal's 16 bits, or -1.
    find(bytes, start, end) {
      const { names, at, isFirstByte } = this;
      at.fill(-1);
      let left = names.length;
      for (let i = start; i < end && left > 0; i++) {
        if (isFirstByte[bytes[i]] === 0) continue;
        const candidates = this.byFirstByte[bytes[i]];
        for (let c = 0; c < candidates.length; c++) {
          const m = candidates[c];
          const name = names[m];
          if (at[m] >= 0 || i + name.length > end) continue;
          let k = 1;
          while (k < name.length && bytes[i + k] === name[k]) k++;
          if (k === name.length) {
            at[m] = i;
            left--;
          }
        }
      }
      for (let m = 0; m < names.length; m++) {
        if (at[m] < 0) continue;
        let i = at[m] + names[m].length + 1;
        while (i < end && (bytes[i] === 0x20 || bytes[i] === 0x09)) i++;
        const negative = i < end && bytes[i] === 0x2d;
        if (negative || (i < end && bytes[i] === 0x2b)) i++;
        let value = 0;
        for (; i < end && bytes[i] >= 0x30 && bytes[i] <= 0x39; i++)
          value = (value * 10 + bytes[i] - 0x30) & 0xffff;
        if (negative) value = (0x10000 - value) & 0xffff;
        if (value !== 0) return m * 0x10000 + value;
      }
      return -1;
    }
  }

  const unknownBytes = Uint8Array.from(" (Unknown)", (c) => c.charCodeAt(0));
  function isUnknown(bytes, from, length) {
    if (length !== unknownBytes.length) return false;
    for (let i = 0; i < length; i++) if (bytes[from + i] !== unknownBytes[i]) return false;
    return true;
  }

  // Reads the output as it comes: counts lines and annotations, keeps the
  // first lines for the view and each import's first line.
  class OutputLines {
    constructor(queue, modules) {
      this.queue = queue;
      this.modules = modules;
      this.finder = new ReferenceFinder(modules);
      this.lineNumber = 0;
      this.annotated = 0;
      this.unknown = 0;
      this.imports = new Map();
      this.importsLeftOut = 0;
      this.shown = [];
      this.later = [];
      this.head = new Uint8Array(keptLineBytes);
      this.tail = new Uint8Array(longestAnnotation + 2);
      this.startLine();
    }
    startLine() {
      this.position = 0;
      this.tailLength = 0;
    }
    take(bytes) {
      let start = 0;
      for (;;) {
        const lf = bytes.indexOf(0x0a, start);
        if (lf < 0) {
          if (start < bytes.length) this.keep(bytes.subarray(start));
          return;
        }
        // Most lines lie whole in one piece of output, and need no copy.
        if (this.position === 0) {
          this.endLine(bytes, start, lf + 1);
        } else {
          this.keep(bytes.subarray(start, lf + 1));
          this.endLine(this.head, 0, this.position);
        }
        start = lf + 1;
      }
    }
    // Part of a line that goes on in the next piece.
    keep(piece) {
      const from = this.position;
      if (from < keptLineBytes)
        this.head.set(piece.subarray(0, keptLineBytes - from), from);
      this.position = from + piece.length;
      // The last bytes of the line, which hold the annotation if any.
      const room = this.tail.length;
      if (piece.length >= room) {
        this.tail.set(piece.subarray(piece.length - room));
        this.tailLength = room;
      } else {
        const kept = Math.min(this.tailLength, room - piece.length);
        this.tail.copyWithin(0, this.tailLength - kept, this.tailLength);
        this.tail.set(piece, kept);
        this.tailLength = kept + piece.length;
      }
    }
    // The line is `bytes` from `start` to `end`, line end included; a line
    // that came in parts is in `head` (its start) and `tail` (its end).
    endLine(bytes, start, end) {
      const number = ++this.lineNumber;
      // The input line has ended before its output line can.
      const length = this.queue.shift();
      const addedLength = end - start - 2 - length;
      const shown = number <= viewLines;
      if (addedLength <= 0) {
        if (shown) this.shown.push(this.line(bytes, start, length, ""));
        this.startLine();
        return;
      }
      // Where the added bytes are: in the line, or in the kept tail.
      let added = bytes;
      let from = start + length;
      if (bytes === this.head) {
        if (addedLength > this.tailLength - 2)
          throw new Error(`line ${number} gained more than ${longestAnnotation} bytes`);
        added = this.tail;
        from = this.tailLength - 2 - addedLength;
      }
      this.annotated++;
      const unknown = isUnknown(added, from, addedLength);
      if (unknown) this.unknown++;
      const annotation = () => latin1(added, from, from + addedLength);
      const reference = this.finder.find(bytes, start, start + Math.min(length, keptLineBytes));
      // A reference past the kept start of a long line is counted by its
      // annotation alone.
      const key = reference >= 0 ? reference : annotation();
      const entry = this.imports.get(key);
      if (entry) {
        entry.count++;
      } else if (this.imports.size >= summaryEntries) {
        this.importsLeftOut++;
      } else {
        const text = annotation();
        this.imports.set(key, {
          module: reference >= 0 ? this.modules[Math.floor(reference / 0x10000)] : null,
          ordinal: reference >= 0 ? ((reference & 0xffff) << 16) >> 16 : null,
          name: unknown ? "Unknown" : text.slice(2, -1),
          count: 1,
          line: number,
        });
        if (!shown) this.later.push(this.line(bytes, start, length, text));
      }
      if (shown) this.shown.push(this.line(bytes, start, length, annotation()));
      this.startLine();
    }
    // What the page shows, as plain data that a worker can post.
    summary() {
      const { lineNumber, annotated, unknown, imports, importsLeftOut, shown, later, modules } = this;
      return { lineNumber, annotated, unknown, imports, importsLeftOut, shown, later, modules };
    }
    // A line for the view, cut to its first bytes.
    line(bytes, start, length, annotation) {
      const shownLength = Math.min(length, shownLineBytes);
      return {
        number: this.lineNumber,
        text: asText.decode(bytes.subarray(start, start + shownLength)),
        cut: length - shownLength,
        annotation,
      };
    }
  }

  // Output for the download, gathered in one buffer and handed on to
  // blobs, which the browser keeps outside the script's memory. Few large
  // blobs cost far less than many small ones.
  class OutputBlob {
    constructor() {
      this.blobs = [];
      this.buffer = new Uint8Array(blobPiece);
      this.used = 0;
      this.size = 0;
    }
    take(bytes) {
      this.size += bytes.length;
      let start = 0;
      while (start < bytes.length) {
        const n = Math.min(bytes.length - start, this.buffer.length - this.used);
        this.buffer.set(bytes.subarray(start, start + n), this.used);
        this.used += n;
        start += n;
        if (this.used === this.buffer.length) this.flush();
      }
    }
    flush() {
      // The blob takes a copy, so the buffer serves again.
      if (this.used) this.blobs.push(new Blob([this.buffer.subarray(0, this.used)]));
      this.used = 0;
      if (this.blobs.length > 64) this.blobs = [new Blob(this.blobs)];
    }
    blob() {
      this.flush();
      return new Blob(this.blobs, { type: "application/octet-stream" });
    }
  }

  // How long the page may be busy before it lets the browser draw and
  // answer input.
  const turnMilliseconds = 50;
  function pageTurn() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
  }

  // --- One run of the filter. -------------------------------------------

  // Runs `module` over the source. With `canWait` the module is suspended
  // while the source's promises settle; without, the source answers at
  // once. The result holds the exit status, the failure and the
  // browser's reason, the output as a blob and what the page shows.
  async function annotate(module, source, onProgress, canWait) {
    const result = { status: 0, failure: null, reason: null };
    const output = new OutputBlob();
    let exports = null;
    let piece = null;
    let used = 0;
    let bytesRead = 0;
    let lines = null;
    let outputLines = null;
    let lastTurn = performance.now();

    function give(at, capacity) {
      if (!piece) {
        lines.finish();
        return 0;
      }
      const n = Math.min(capacity, piece.length - used);
      const given = piece.subarray(used, used + n);
      new Uint8Array(exports.memory.buffer, at, n).set(given);
      used += n;
      bytesRead += n;
      lines.take(given);
      onProgress(bytesRead, source.size, exports.memory.buffer.byteLength);
      return n;
    }
    // A failed read: the line read so far is a line of the output, as the
    // filter writes all it has read.
    function readFailed(error) {
      lines.finish();
      result.reason = error;
      return -1;
    }
    function readNow(at, capacity) {
      try {
        if (!piece || used === piece.length) {
          piece = source.next();
          used = 0;
        }
        return give(at, capacity);
      } catch (error) {
        return readFailed(error);
      }
    }
    async function readLater(at, capacity) {
      try {
        // Pieces already read come back as promises that are settled at
        // once, with no turn for the page in between: give it one now and
        // then.
        if (performance.now() - lastTurn > turnMilliseconds) {
          await pageTurn();
          lastTurn = performance.now();
        }
        if (!piece || used === piece.length) {
          piece = await source.next();
          used = 0;
        }
        return give(at, capacity);
      } catch (error) {
        return readFailed(error);
      }
    }
    function write(at, size) {
      try {
        const bytes = new Uint8Array(exports.memory.buffer, at, size);
        output.take(bytes);
        outputLines.take(bytes);
        return 1;
      } catch (error) {
        result.reason = error;
        return 0;
      }
    }
    function report(at) {
      const memory = new Uint8Array(exports.memory.buffer);
      result.failure = asBytes.decode(memory.subarray(at, memory.indexOf(0, at)));
    }

    const read = canWait ? new WebAssembly.Suspending(readLater) : readNow;
    const instance = await WebAssembly.instantiate(module, { ordnames: { read, write, report } });
    exports = instance.exports;
    const queue = new LineQueue(exports.input_capacity() + exports.output_capacity() + 16);
    lines = new InputLines(queue);
    outputLines = new OutputLines(queue, moduleNames(exports));
    try {
      result.status = canWait ? await WebAssembly.promising(exports.run)() : exports.run();
    } finally {
      source.cancel();
    }
    result.memoryBytes = exports.memory.buffer.byteLength;
    result.bytesRead = bytesRead;
    result.blob = output.blob();
    result.lines = outputLines.summary();
    return result;
  }

  // The reason of a failure, as the browser gives it.
  function reasonOf(error) {
    if (!error) return "the browser gave no reason";
    const text = error.message || String(error);
    return error.name && error.name !== "Error" && !text.startsWith(error.name)
      ? `${text} (${error.name})`
      : text;
  }

  // --- The worker, where the browser cannot suspend the module. ----------

  if (inWorker) {
    self.onmessage = async ({ data }) => {
      let posted = 0;
      const progress = (done, size, memoryBytes) => {
        const now = performance.now();
        if (now - posted < turnMilliseconds) return;
        posted = now;
        self.postMessage({ progress: [done, size, memoryBytes] });
      };
      try {
        const source = data.file ? sliceSource(data.file) : textSource(data.text);
        const result = await annotate(await WebAssembly.compile(data.module), source, progress, false);
        result.reason = result.reason && { name: result.reason.name, message: result.reason.message };
        self.postMessage({ result });
      } catch (error) {
        self.postMessage({ error: reasonOf(error) });
      }
    };
    return;
  }

  // --- The page. ---------------------------------------------------------

  // "listing.lst" -> "listing.annotated.lst"; "listing" -> "listing.annotated".
  function annotatedName(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0
      ? `${name.slice(0, dot)}.annotated${name.slice(dot)}`
      : `${name}.annotated`;
  }

  const $ = (id) => document.getElementById(id);
  const canSuspend =
    typeof WebAssembly.Suspending === "function" &&
    typeof WebAssembly.promising === "function";
  const moduleBytes = Uint8Array.from(
    atob($("ordnames-module").textContent.trim()),
    (c) => c.charCodeAt(0),
  );
  const compiled = canSuspend ? WebAssembly.compile(moduleBytes) : null;
  const scriptText = document.currentScript.textContent;
  let workerURL = null;

  // The run in a worker: this script, from a blob of its own text.
  function annotateInWorker(input, onProgress) {
    workerURL ??= URL.createObjectURL(new Blob([scriptText], { type: "text/javascript" }));
    return new Promise((resolve, reject) => {
      const worker = new Worker(workerURL);
      worker.onmessage = ({ data }) => {
        if (data.progress) return onProgress(...data.progress);
        worker.terminate();
        if (data.error) reject(new Error(data.error));
        else resolve(data.result);
      };
      worker.onerror = (event) => {
        worker.terminate();
        reject(new Error(event.message || "the worker stopped"));
      };
      worker.postMessage({ module: moduleBytes, file: input.file, text: input.text });
    });
  }

  const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
  let downloadURL = null;
  let running = false;

  function setState(state) {
    document.body.dataset.state = state;
    running = state === "running";
    $("file-input").disabled = running;
    $("paste-run").disabled = running;
    $("drop-zone").classList.toggle("busy", running);
  }

  function showError(text) {
    $("error").textContent = text;
    $("error").hidden = false;
  }

  function clearResult() {
    if (downloadURL) URL.revokeObjectURL(downloadURL);
    downloadURL = null;
    $("error").hidden = true;
    $("download-line").hidden = true;
    $("summary").hidden = true;
    $("summary").replaceChildren();
    $("view-section").hidden = true;
    $("view").replaceChildren();
  }

  function element(tag, properties, ...children) {
    const made = document.createElement(tag);
    Object.assign(made, properties);
    made.append(...children);
    return made;
  }

  function lineElement(line) {
    const made = element(
      "div",
      { className: "line", id: `L${line.number}` },
      element("span", { className: "number", ariaHidden: "true" }, String(line.number)),
      element("span", { className: "text" }, line.text.replace(/[\0-\x08\x0b-\x1f]/g,
        (c) => String.fromCharCode(0x2400 + c.charCodeAt(0)))),
    );
    if (line.cut > 0)
      made.append(element("span", { className: "cut" }, ` \u2026 ${plural(line.cut, "more byte", "more bytes")}`));
    if (line.annotation) made.append(element("ins", {}, line.annotation));
    return made;
  }

  // The view, a thousand lines at a time with a turn for the page between.
  async function showView(lines) {
    const view = $("view");
    const all = [...lines.shown, ...lines.later];
    for (let i = 0; i < all.length; i += 1000) {
      const fragment = document.createDocumentFragment();
      for (let k = i; k < Math.min(i + 1000, all.length); k++) {
        if (k === lines.shown.length)
          fragment.append(element("p", { className: "gap" },
            "Further on, the first line of each import that was not yet shown:"));
        fragment.append(lineElement(all[k]));
      }
      view.append(fragment);
      await pageTurn();
    }
    $("view-note").textContent =
      lines.lineNumber > viewLines
        ? `The view shows the first ${plural(viewLines, "line", "lines")} of ${lines.lineNumber.toLocaleString("en")}, and the first line of each import after them; the download holds them all.`
        : `All ${plural(lines.lineNumber, "line", "lines")}; the added names are marked.`;
    $("view-section").hidden = false;
  }

  function showSummary(lines) {
    const summary = $("summary");
    summary.append(element("p", { id: "counts" },
      `${plural(lines.lineNumber, "line", "lines")}, ${plural(lines.annotated, "annotated", "annotated")}, ` +
      `${lines.unknown.toLocaleString("en")} of them (Unknown).`));
    const byModule = new Map();
    for (const entry of lines.imports.values()) {
      const module = entry.module ?? "(reference beyond the kept start of its line)";
      if (!byModule.has(module)) byModule.set(module, []);
      byModule.get(module).push(entry);
    }
    const order = lines.modules.filter((m) => byModule.has(m));
    for (const m of byModule.keys()) if (!order.includes(m)) order.push(m);
    for (const module of order) {
      const entries = byModule.get(module).sort((a, b) => (a.ordinal ?? 0) - (b.ordinal ?? 0));
      const total = entries.reduce((sum, e) => sum + e.count, 0);
      const rows = entries.map((e) =>
        element("tr", {},
          element("td", { className: "ordinal" }, e.ordinal === null ? "" : String(e.ordinal)),
          element("td", {}, e.name),
          element("td", { className: "count" }, e.count.toLocaleString("en")),
          element("td", {}, element("a", { href: `#L${e.line}` }, `line ${e.line.toLocaleString("en")}`))));
      summary.append(element("details", { className: "module", open: lines.imports.size <= 30 },
        element("summary", {}, `${module}: ${plural(entries.length, "import", "imports")}, ${plural(total, "call", "calls")}`),
        element("table", {},
          element("thead", {}, element("tr", {},
            element("th", { scope: "col" }, "Ordinal"), element("th", { scope: "col" }, "Name"),
            element("th", { scope: "col" }, "Lines"), element("th", { scope: "col" }, "First"))),
          element("tbody", {}, ...rows))));
    }
    if (lines.importsLeftOut)
      summary.append(element("p", {}, `${plural(lines.importsLeftOut, "more line refers", "more lines refer")} to imports beyond the first ${summaryEntries.toLocaleString("en")} kept here.`));
    summary.hidden = false;
  }

  // `input` is { file } or { text }.
  async function start(input) {
    if (running) return;
    const source = input.file ? { name: input.file.name, size: input.file.size } : { name: "pasted.txt", size: 0 };
    clearResult();
    setState("running");
    const progress = $("progress");
    progress.hidden = source.size === 0;
    progress.max = Math.max(source.size, 1);
    progress.value = 0;
    $("status").textContent = `Annotating ${source.name}\u2026`;
    const began = performance.now();
    let result;
    try {
      const onProgress = (done, size, memoryBytes) => {
        progress.value = done;
        // For the tests, which watch that the module's memory stays put.
        document.body.dataset.wasmMemory = String(memoryBytes);
        if (size) $("status").textContent =
          `Annotating ${source.name}\u2026 ${Math.floor((100 * done) / size)}%`;
      };
      result = canSuspend
        ? await annotate(await compiled,
          input.file ? fileSource(input.file) : textSource(input.text), onProgress, true)
        : await annotateInWorker(input, onProgress);
    } catch (error) {
      progress.hidden = true;
      $("status").textContent = `${source.name} was not annotated.`;
      showError(`Error: ${reasonOf(error)}`);
      setState("failed");
      return;
    }
    progress.hidden = true;
    const seconds = (performance.now() - began) / 1000;
    document.body.dataset.wasmMemory = String(result.memoryBytes);
    const name = annotatedName(source.name);
    const blob = result.blob;
    downloadURL = URL.createObjectURL(blob);
    const link = $("download");
    link.href = downloadURL;
    link.download = name;
    link.textContent = `Download ${name}`;
    const lines = result.lines;
    if (result.status === 0) {
      $("status").textContent = `Annotated ${source.name}: ${plural(result.bytesRead, "byte", "bytes")} in, ${plural(blob.size, "byte", "bytes")} out, in ${seconds.toFixed(2)} s.`;
      $("download-note").textContent = "";
    } else {
      const reason = `the browser says \u201c${reasonOf(result.reason)}\u201d`;
      $("status").textContent = `${source.name} was annotated only in part.`;
      // As the command-line program: what was read before a read error
      // is written out, and then the error is reported.
      const kept = blob.size > 0
        ? `Everything read before the failure (${plural(result.bytesRead, "byte", "bytes")}) was annotated and can be downloaded.`
        : "Nothing was read before the failure, so there is no output.";
      showError(result.failure === "read error"
        ? `Error reading ${source.name}: ${reason}. A file that was changed, moved or deleted after it was chosen cannot be read. ${kept}`
        : `Error writing the output: ${reason}. The output stops at the failure.`);
      $("download-note").textContent = "(partial output)";
    }
    $("download-line").hidden = result.status !== 0 && blob.size === 0;
    showSummary(lines);
    if (lines.lineNumber > 0) await showView(lines);
    setState(result.status === 0 ? "done" : "failed");
  }

  function startFiles(files) {
    if (!files || files.length === 0) {
      clearResult();
      $("status").textContent = "Nothing was annotated.";
      showError("Error: what was dropped holds no file. Drop a listing file, or paste its text.");
      setState("failed");
      return;
    }
    start({ file: files[0] });
  }

  $("file-input").addEventListener("change", (event) => {
    const files = event.target.files;
    startFiles(files);
    event.target.value = "";
  });
  $("paste-run").addEventListener("click", () => start({ text: $("paste-text").value }));

  // Dropping anywhere on the page, so that a missed drop does not open the
  // file in place of the page.
  const zone = $("drop-zone");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = running ? "none" : "copy";
    zone.classList.add("over");
  });
  document.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) zone.classList.remove("over");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("over");
    if (!running) startFiles(event.dataTransfer.files);
  });
})();
