"use strict";
// The page's script. The filter (the WebAssembly module inlined below the
// page) runs in a worker made from this script's own text, so the page
// never waits for it. The listing goes to the module in slices; its output
// comes back to the page in pieces, made into a blob for the download, or
// goes straight into a file the user chose. The module reports each
// annotation and, every so many lines, where a line starts: from those the
// page builds the summary and a view of the whole output that reads only
// the lines on screen.
//
// Where the browser can suspend WebAssembly (JavaScript Promise
// Integration), the page reads the file for the worker and the module
// waits while a slice comes or a piece is saved; elsewhere the worker
// reads with FileReaderSync.
(() => {
  const inWorker = typeof document === "undefined";
  const MiB = 1024 * 1024;
  // What is read at a time, and how many reads are under way at once. The
  // first slices are small, so that the module starts soon.
  const sliceBytes = 8 * MiB;
  const firstSliceBytes = MiB;
  const readsAhead = 4;
  // Pasted text is encoded this many characters at a time.
  const textPiece = MiB;
  // The worker hands the output on in pieces of this size, which the page
  // makes into blobs, or writes into the file chosen, while the worker goes
  // on: few large blobs cost far less than many small ones.
  const outputPiece = 16 * MiB;
  // How often the worker says how far it has got.
  const progressMilliseconds = 100;
  // Of the lines whose start the module marks (line_marks.h), all but the
  // last before the next mark end within this many bytes of the mark.
  const markSpanBytes = 65536;

  // --- Sources: each gives the input in pieces. -------------------------

  // A slice read that gave fewer bytes than the file had when chosen: the
  // file was cut short while it was read.
  function shortRead(name, at, expected, got) {
    const error = new Error(
      `${name} changed while it was read: at byte ${at.toLocaleString("en")}, ` +
      `${got.toLocaleString("en")} bytes came where ${expected.toLocaleString("en")} were due`);
    error.name = "NotReadableError";
    return error;
  }

  // A file, read in slices by the page, a few ahead, and handed to the
  // worker in order: the page has the time to take in what the browser
  // reads while the worker runs the module. Each slice is read on its own,
  // so a file changed on disk after it was chosen fails at the next slice;
  // and every slice must be as long as the file's size when chosen said.
  // `post(bytes)` hands a slice over, `fail(error)` the first failure.
  function fileFeeder(file, post, fail) {
    let requested = 0;
    let outstanding = 0; // slices read or being read, not yet taken
    let stopped = false;
    let inOrder = Promise.resolve();
    const pump = () => {
      while (!stopped && outstanding < readsAhead && requested < file.size) {
        const at = requested;
        const end = Math.min(file.size, at + Math.min(sliceBytes, Math.max(firstSliceBytes, at)));
        requested = end;
        outstanding++;
        const read = file.slice(at, end).arrayBuffer();
        read.catch(() => {}); // seen when its turn comes
        inOrder = inOrder.then(() => read).then((buffer) => {
          if (stopped) return;
          if (buffer.byteLength !== end - at) throw shortRead(file.name, at, end - at, buffer.byteLength);
          post(new Uint8Array(buffer));
        });
      }
      inOrder = inOrder.catch((error) => {
        if (!stopped) fail(error);
        stopped = true;
      });
    };
    pump();
    return {
      taken() {
        outstanding--;
        pump();
      },
      stop() {
        stopped = true;
      },
    };
  }

  // The worker's side of it: the slices as they come.
  function fedSource(name, size) {
    const arrived = [];
    let waiting = null;
    let failure = null;
    let given = 0;
    const take = (bytes) => {
      given += bytes.length;
      self.postMessage({ taken: true });
      return bytes;
    };
    return {
      name,
      size,
      put(bytes) {
        if (waiting) waiting.resolve(bytes);
        else arrived.push(bytes);
        waiting = null;
      },
      fail(error) {
        failure = error;
        waiting?.reject(error);
        waiting = null;
      },
      next() {
        if (given >= size) return null;
        if (arrived.length) return take(arrived.shift());
        if (failure) throw failure;
        return new Promise((resolve, reject) => (waiting = { resolve, reject })).then(take);
      },
    };
  }

  // A file read slice by slice without waiting on promises.
  function syncFileSource(file) {
    const reader = new FileReaderSync();
    let at = 0;
    return {
      name: file.name,
      size: file.size,
      next() {
        if (at >= file.size) return null;
        const end = Math.min(file.size, at + sliceBytes);
        const piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, end)));
        if (piece.length !== end - at) throw shortRead(file.name, at, end - at, piece.length);
        at = end;
        return piece;
      },
    };
  }

  // Pasted text: a JavaScript string, sent as its UTF-8 bytes a piece at a
  // time, never cutting a surrogate pair. The text box has already made
  // every line end a line feed.
  function textSource(text) {
    const encoder = new TextEncoder();
    let at = 0;
    return {
      name: "pasted.txt",
      size: text.length, // in characters: for the progress only
      next() {
        if (at >= text.length) return null;
        let end = Math.min(text.length, at + textPiece);
        const last = text.charCodeAt(end - 1);
        if (end < text.length && last >= 0xd800 && last < 0xdc00) end--;
        const piece = encoder.encode(text.slice(at, end));
        at = end;
        return piece;
      },
      done: () => at,
    };
  }

  // --- Sinks: where the output goes. -------------------------------------

  // Pieces of output handed on as they fill: to a file the worker writes
  // itself (`save` returns a promise, and the module waits for it), or to
  // the page. `save` takes the piece's buffer for its own.
  // Buffers the page gives back once it has made a blob of them, saving
  // the cost of new memory.
  const spareBuffers = [];
  const newPiece = () => spareBuffers.pop() ?? new Uint8Array(outputPiece);
  function pieceSink(save) {
    let buffer = newPiece();
    let used = 0;
    return {
      take(bytes) {
        let waiting = null;
        for (let start = 0; start < bytes.length; ) {
          const n = Math.min(bytes.length - start, buffer.length - used);
          buffer.set(bytes.subarray(start, start + n), used);
          used += n;
          start += n;
          if (used === buffer.length) {
            const full = buffer;
            buffer = newPiece();
            used = 0;
            const saved = save(full);
            if (saved) waiting = waiting ? waiting.then(() => saved) : saved;
          }
        }
        return waiting;
      },
      finish() {
        const saved = used ? save(buffer.subarray(0, used)) : null;
        buffer = null;
        return saved;
      },
    };
  }

  // --- What the module reports. ------------------------------------------

  // The annotations: how many, how many " (Unknown)", each import's count
  // and first line, and one bit per line that was annotated (lines are
  // counted in 32 bits here: 4 thousand million of them).
  class Tally {
    constructor(modules) {
      this.counts = new Uint32Array(modules * 65536);
      // The imports in the order they first came, and their first lines.
      this.keys = new Int32Array(1024);
      this.firstLines = new Float64Array(1024);
      this.imports = 0;
      this.annotated = 0;
      this.unknown = 0;
      this.bits = new Uint32Array(1024);
    }
    take(memory, at, count) {
      const lines = new Float64Array(memory, at, count * 2);
      const fields = new Int16Array(memory, at, count * 8);
      const counts = this.counts;
      let bits = this.bits;
      let unknown = 0;
      for (let i = 0; i < count; i++) {
        const line = lines[2 * i];
        const key = (fields[8 * i + 4] << 16) | (fields[8 * i + 5] & 0xffff);
        if (counts[key]++ === 0) this.firstSeen(key, line);
        unknown += fields[8 * i + 6] ^ 1;
        const bit = (line - 1) >>> 0;
        const word = bit >>> 5;
        if (word >= bits.length) bits = this.grow(word);
        bits[word] |= 1 << (bit & 31);
      }
      this.unknown += unknown;
      this.annotated += count;
    }
    firstSeen(key, line) {
      if (this.imports === this.keys.length) {
        const keys = new Int32Array(this.keys.length * 2);
        keys.set(this.keys);
        this.keys = keys;
        const firstLines = new Float64Array(this.keys.length);
        firstLines.set(this.firstLines);
        this.firstLines = firstLines;
      }
      this.keys[this.imports] = key;
      this.firstLines[this.imports++] = line;
    }
    grow(word) {
      const grown = new Uint32Array(Math.max(this.bits.length * 2, word + 1));
      grown.set(this.bits);
      return (this.bits = grown);
    }
  }

  // The marks: the number and output offset of every so many line starts.
  class Marks {
    constructor() {
      this.pairs = new Float64Array(2048);
      this.count = 0;
      this.add(1, 0);
    }
    add(line, offset) {
      if (2 * this.count === this.pairs.length) {
        const grown = new Float64Array(this.pairs.length * 2);
        grown.set(this.pairs);
        this.pairs = grown;
      }
      this.pairs[2 * this.count] = line;
      this.pairs[2 * this.count + 1] = offset;
      this.count++;
    }
    take(memory, at, count) {
      const records = new Float64Array(memory, at, count * 2);
      for (let i = 0; i < count; i++) this.add(records[2 * i], records[2 * i + 1]);
    }
  }

  function cString(memory, at) {
    const bytes = new Uint8Array(memory);
    return String.fromCharCode(...bytes.subarray(at, bytes.indexOf(0, at)));
  }

  // --- One run of the filter. -------------------------------------------

  // Runs `module` over the source into the sink. With `suspend`, the
  // module waits while the source's or the sink's promises settle.
  // The result holds the exit status, the failure and the browser's
  // reason, and what the module reported.
  async function annotate(module, source, sink, suspend, onProgress) {
    const result = { status: 0, failure: null, reason: null };
    let exports = null;
    let piece = null;
    let used = 0;
    let bytesRead = 0;
    let outputBytes = 0;
    let ended = false;
    let tally = null;
    const marks = new Marks();

    function give(at, capacity) {
      if (!piece) {
        ended = true;
        return 0;
      }
      const n = Math.min(capacity, piece.length - used);
      new Uint8Array(exports.memory.buffer, at, n).set(piece.subarray(used, used + n));
      used += n;
      bytesRead += n;
      onProgress(source.done ? source.done() : bytesRead, source.size, exports.memory.buffer.byteLength);
      return n;
    }
    function failed(error) {
      result.reason = error;
      return -1;
    }
    // Pieces at hand are given at once; only a new piece may wait.
    function read(at, capacity) {
      if (ended) return 0;
      try {
        if (piece && used < piece.length) return give(at, capacity);
        const next = source.next();
        if (next instanceof Promise)
          return next.then((p) => {
            piece = p;
            used = 0;
            return give(at, capacity);
          }, failed);
        piece = next;
        used = 0;
        return give(at, capacity);
      } catch (error) {
        return failed(error);
      }
    }
    function write(at, size, markCount) {
      try {
        const memory = exports.memory.buffer;
        marks.take(memory, exports.mark_records(), markCount);
        outputBytes += size;
        const waiting = sink.take(new Uint8Array(memory, at, size));
        return waiting ? waiting.then(() => 1, (error) => ((result.reason = error), 0)) : 1;
      } catch (error) {
        result.reason = error;
        return 0;
      }
    }
    function notes(count) {
      tally.take(exports.memory.buffer, exports.note_records(), count);
    }
    function report(at) {
      result.failure = cString(exports.memory.buffer, at);
    }

    const imports = suspend
      ? { read: new WebAssembly.Suspending(read), write: new WebAssembly.Suspending(write), notes, report }
      : { read, write, notes, report };
    exports = (await WebAssembly.instantiate(module, { ordnames: imports })).exports;
    const memory = exports.memory.buffer;
    const modules = [];
    for (let i = 0; i < exports.module_count(); i++) modules.push(cString(memory, exports.module_name(i)));
    tally = new Tally(modules.length);
    result.status = suspend ? await WebAssembly.promising(exports.run)() : exports.run();
    const finished = sink.finish();
    result.output = finished instanceof Promise ? await finished : finished;
    result.memoryBytes = exports.memory.buffer.byteLength;
    result.bytesRead = bytesRead;
    result.outputBytes = outputBytes;
    result.lines = exports.output_lines();
    result.modules = modules;
    result.annotated = tally.annotated;
    result.unknown = tally.unknown;
    // Each import: its module index and ordinal as one key, its count and
    // first line; and the names of those the tables know.
    const keys = tally.keys.slice(0, tally.imports);
    const importCounts = new Uint32Array(tally.imports);
    const names = new Uint8Array(exports.memory.buffer, exports.name_buffer(), 64);
    result.names = [];
    keys.forEach((key, i) => {
      importCounts[i] = tally.counts[key];
      const length = exports.name_of(key >> 16, (key << 16) >> 16);
      if (length) result.names.push([i, String.fromCharCode(...names.subarray(0, length))]);
    });
    result.imports = { keys, counts: importCounts, lines: tally.firstLines.slice(0, tally.imports) };
    result.bits = tally.bits;
    result.marks = marks.pairs.subarray(0, 2 * marks.count);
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

  // --- The worker. --------------------------------------------------------

  // About 2 MB of listing: calls of every kind and plain lines, LF and CR
  // LF, and a line longer than the module's buffers.
  function warmUpListing() {
    const modules = ["GDI", "KERNEL", "USER", "LZEXPAND", "MOUSE", "SYSTEM", "TOOLHELP"];
    const lines = [];
    for (let i = 0; i < 24000; i++) {
      const at = `1000:${(i & 0xffff).toString(16).toUpperCase().padStart(4, "0")}`;
      lines.push(i % 2
        ? `${at}  8B EC              mov     bp,sp`
        : `${at}  9A FF FF 00 00    call    far ptr imp ${modules[i % 7]}${".:_"[i % 3]}${(i * 7) % 900}`);
      if (i % 5 === 0) lines.push(`${at}  ; IMP USER.${i % 300} and imp GDI.${i % 250}`);
    }
    lines.push(`db ${"'x',".repeat(100000)} imp KERNEL.3`);
    return lines.join("\r\n").replaceAll("0\r\n", "0\n") + "\r\n";
  }

  if (inWorker) {
    let compiled = null;
    let fed = null; // the source of the run under way, when the page reads
    self.onmessage = async ({ data }) => {
      if (data.slice) return fed?.put(data.slice);
      if (data.sliceFailed) {
        const error = new Error(data.sliceFailed.message);
        error.name = data.sliceFailed.name;
        return fed?.fail(error);
      }
      if (data.spare) {
        if (data.spare.length === outputPiece && spareBuffers.length < 4) spareBuffers.push(data.spare);
        return;
      }
      if (data.module) {
        compiled = WebAssembly.compile(data.module);
        // A first run over a small listing, while the page has nothing
        // else to do: the browser compiles the module's busy functions
        // again, optimised, and the user's first run gets them.
        await annotate(await compiled, textSource(warmUpListing()), pieceSink(() => {}), false, () => {});
        return;
      }
      const { file, size, text, suspend, handle } = data.run;
      let posted = 0;
      const progress = (done, size, memoryBytes) => {
        const now = performance.now();
        if (now - posted < progressMilliseconds) return;
        posted = now;
        self.postMessage({ progress: [done, size, memoryBytes] });
      };
      let writable = null;
      try {
        const source = file ? syncFileSource(file) : size !== undefined ? (fed = fedSource(data.run.name, size)) : textSource(text);
        if (handle) writable = await handle.createWritable();
        const sink = pieceSink(writable
          ? (bytes) => writable.write(bytes)
          : (bytes) => void self.postMessage({ output: bytes }, [bytes.buffer]));
        const result = await annotate(await compiled, source, sink, suspend, progress);
        result.output = null;
        if (writable) await writable.close();
        result.reason = result.reason && { name: result.reason.name, message: result.reason.message };
        const { bits, marks, imports } = result;
        self.postMessage({ result }, [bits.buffer, marks.buffer, imports.keys.buffer, imports.counts.buffer, imports.lines.buffer]);
      } catch (error) {
        if (writable) await writable.abort().catch(() => {});
        self.postMessage({ error: reasonOf(error) });
      }
    };
    return;
  }

  // --- The page. ---------------------------------------------------------

  // "listing.lst" -> "listing.annotated.lst"; "listing" -> "listing.annotated".
  function annotatedName(name, added = ".annotated", extension = null) {
    const dot = name.lastIndexOf(".");
    const base = dot > 0 ? name.slice(0, dot) : name;
    return `${base}${added}${extension ?? (dot > 0 ? name.slice(dot) : "")}`;
  }

  const $ = (id) => document.getElementById(id);
  const canSuspend =
    typeof WebAssembly.Suspending === "function" &&
    typeof WebAssembly.promising === "function";
  const canSave = typeof window.showSaveFilePicker === "function";
  const moduleBytes = Uint8Array.from(
    atob($("ordnames-module").textContent.trim()),
    (c) => c.charCodeAt(0),
  );
  const workerURL = URL.createObjectURL(
    new Blob([document.currentScript.textContent], { type: "text/javascript" }));
  // An output larger than this may be more than the browser keeps for a
  // download (Chromium holds blobs of about 450 MB at most).
  const blobLimit = 400 * 1000 * 1000;

  const asText = new TextDecoder("utf-8", { ignoreBOM: true });
  const shownLineBytes = 1000;
  const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
  const megabytes = (bytes) => `${(bytes / 1e6).toLocaleString("en", { maximumFractionDigits: bytes < 1e7 ? 1 : 0 })} MB`;

  function element(tag, properties, ...children) {
    const made = document.createElement(tag);
    Object.assign(made, properties);
    made.append(...children);
    return made;
  }

  // The worker, started before it is needed and kept between runs.
  let worker = null;
  function freshWorker() {
    worker = new Worker(workerURL);
    worker.postMessage({ module: moduleBytes });
    return worker;
  }
  // The module needs WebAssembly SIMD, which every current browser has
  // (Chrome and Edge 91, Firefox 89, Safari 16.4 and later).
  const canRun = WebAssembly.validate(moduleBytes);
  const cannotRun = "This browser cannot run ordnames: it lacks WebAssembly SIMD, which Chrome and Edge 91, Firefox 89, Safari 16.4 and later have.";
  if (canRun) freshWorker();

  // --- The run. ------------------------------------------------------------

  let run = null; // the run under way: { stop() }
  let generation = 0; // of runs started: a run shows its result only if still the last
  let downloadURL = null;
  let result = null; // the last finished run
  let view = null;

  function setState(state) {
    document.body.dataset.state = state;
    const running = state === "running";
    $("stop").hidden = !running;
    $("drop-zone").classList.toggle("busy", running);
  }

  function say(text) {
    $("status").textContent = text;
  }

  function showError(text) {
    $("error").textContent = text;
    $("error").hidden = false;
  }

  function clearResult() {
    generation++;
    if (downloadURL) URL.revokeObjectURL(downloadURL);
    downloadURL = null;
    result = null;
    view?.close();
    view = null;
    $("error").hidden = true;
    $("notice").hidden = true;
    $("download-line").hidden = true;
    $("copy").hidden = true;
    $("action-result").textContent = "";
    $("summary").hidden = true;
    $("summary").replaceChildren();
    $("view-section").hidden = true;
    $("save-prompt").hidden = true;
  }

  function notice(text) {
    $("notice").textContent = text;
    $("notice").hidden = false;
  }

  // The bar, and beside it how far, how fast and how long yet; not read
  // out, as the status line says when a run starts and ends.
  function progressShower(size, unit) {
    const progress = $("progress");
    const text = $("progress-text");
    const began = performance.now();
    progress.max = Math.max(size, 1);
    progress.value = 0;
    progress.hidden = false;
    text.textContent = "";
    return (done) => {
      progress.value = done;
      const seconds = (performance.now() - began) / 1000;
      if (seconds <= 0 || done <= 0) return;
      const rate = done / seconds;
      const left = Math.max(0, (size - done) / rate);
      const amount = unit === "characters"
        ? `${plural(done, "character", "characters")} of ${size.toLocaleString("en")}`
        : `${megabytes(done)} of ${megabytes(size)}`;
      const speed = unit === "characters" ? "" : `, ${megabytes(rate)}/s`;
      text.textContent = `${amount}${speed}, about ${left < 1 ? "1" : Math.round(left).toLocaleString("en")} s left`;
    };
  }

  // `input` is { file } or { text }; `handle` a file to save the output to.
  function start(input, handle = null) {
    if (!canRun) {
      showError(cannotRun);
      return;
    }
    run?.stop(true);
    clearResult();
    const mine = generation;
    const name = input.file ? input.file.name : "pasted.txt";
    const size = input.file ? input.file.size : input.text.length;
    const output = annotatedName(name);
    setState("running");
    say(handle ? `Annotating ${name} into ${handle.name}\u2026` : `Annotating ${name}\u2026`);
    if (!handle && input.file && input.file.size > blobLimit)
      notice(`${name} is ${megabytes(size)}: its output may be more than the browser keeps for a ` +
        `download (some keep no more than about ${megabytes(blobLimit)}). ` +
        (canSave ? "To be sure of it, stop and choose \u201cSave the output to a file as it is made\u201d."
          : "This browser cannot save the output as it is made; if the download fails, use a browser that can (Chrome, Edge) or the command-line program."));
    const showProgress = progressShower(size, input.file ? "bytes" : "characters");
    const began = performance.now();
    let writable = null;
    let writing = Promise.resolve();
    // The output, as the worker hands it over, when it is not saved.
    const blobs = [];
    const own = worker;
    let stopped = false;

    const finish = async (message) => {
      if (stopped) return;
      feeder?.stop();
      run = null;
      $("progress").hidden = true;
      $("progress-text").textContent = "";
      if (message.error) {
        await writable?.abort().catch(() => {});
        say(`${name} was not annotated.`);
        showError(`Error: ${message.error}`);
        setState("failed");
        return;
      }
      const got = message.result;
      if (!handle) got.output = new Blob(blobs, { type: "application/octet-stream" });
      blobs.length = 0;
      if (writable) {
        try {
          await writing;
          await writable.close();
        } catch (error) {
          got.status = 1;
          got.failure = "write error";
          got.reason = { name: error.name, message: error.message };
        }
        if (mine !== generation) return;
      }
      document.body.dataset.wasmMemory = String(got.memoryBytes);
      await showResult(got, { name, size, output, handle, pasted: !input.file, generation: mine, seconds: (performance.now() - began) / 1000 });
    };
    own.onmessage = ({ data }) => {
      if (stopped) return;
      if (data.progress) {
        showProgress(data.progress[0]);
        // For the tests, which watch that the module's memory stays put.
        document.body.dataset.wasmMemory = String(data.progress[2]);
      } else if (data.taken) {
        feeder?.taken();
      } else if (data.output) {
        if (writable) {
          const bytes = data.output;
          writing = writing.then(() => writable.write(bytes));
        } else {
          blobs.push(new Blob([data.output]));
          // The blob holds a copy: the worker may fill the buffer again.
          own.postMessage({ spare: data.output }, [data.output.buffer]);
        }
      } else {
        finish(data);
      }
    };
    own.onerror = (event) => {
      event.preventDefault();
      finish({ error: event.message || "the worker stopped" });
      freshWorker();
    };
    run = {
      stop(replaced) {
        stopped = true;
        feeder?.stop();
        run = null;
        own.terminate();
        freshWorker();
        writable?.abort().catch(() => {});
        $("progress").hidden = true;
        $("progress-text").textContent = "";
        if (!replaced) {
          say(`Stopped: ${name} was not annotated.`);
          notice(handle ? `Nothing was saved to ${handle.name}.` : "Nothing was kept of the run.");
          setState("stopped");
        }
      },
    };
    // Where the module can wait, the page reads the file and hands it over;
    // elsewhere the worker reads it itself.
    let feeder = null;
    const go = (message) => {
      const fed = input.file && canSuspend;
      own.postMessage({ run: fed
        ? { name: input.file.name, size: input.file.size, suspend: true, ...message }
        : { file: input.file, text: input.text, suspend: canSuspend, ...message } });
      if (fed)
        feeder = fileFeeder(input.file,
          (bytes) => own.postMessage({ slice: bytes }, [bytes.buffer]),
          (error) => own.postMessage({ sliceFailed: { name: error.name, message: error.message } }));
    };
    if (!handle) return go({});
    if (canSuspend) return go({ handle });
    // The worker cannot wait for the file: it hands the output here.
    handle.createWritable().then((made) => {
      writable = made;
      if (!stopped) go({});
    }, (error) => finish({ error: `${handle.name} cannot be written: ${reasonOf(error)}` }));
  }

  // `about` tells of the run: the input's name and size, the output's
  // name, the file saved to, whether it was pasted, how long it took.
  async function showResult(got, about) {
    const partial = got.status !== 0;
    const seconds = about.seconds;
    const blob = got.output;
    const saved = !!about.handle;
    // What the view and the copy read: the blob, or the file saved.
    let readable = blob;
    if (saved) {
      try {
        readable = await about.handle.getFile();
      } catch {
        readable = null;
      }
      if (about.generation !== generation) return;
    }
    // A blob larger than the browser can hold fails when it is read; one
    // well below that limit need not be tried.
    if (blob && blob.size > blobLimit / 2) {
      try {
        await blob.slice(blob.size - 1).arrayBuffer();
      } catch {
        if (about.generation !== generation) return;
        say(`${about.name} was annotated, but the output (${megabytes(blob.size)}) is more than this browser keeps for a download.`);
        showError(canSave
          ? "Error: the output is too large to download. Choose \u201cSave the output to a file as it is made\u201d and give the listing again."
          : "Error: the output is too large to download in this browser. Use the command-line program, or a browser that can save to a file as it goes.");
        setState("failed");
        return;
      }
    }
    result = { ...got, readable, about };
    if (!partial) {
      say(`Annotated ${about.name}: ${plural(got.bytesRead, "byte", "bytes")} in, ` +
        `${plural(got.outputBytes, "byte", "bytes")} out, in ${seconds.toFixed(2)} s` +
        (saved ? `, saved to ${about.handle.name}.` : "."));
    } else {
      const reason = `the browser says \u201c${reasonOf(got.reason)}\u201d`;
      const read = got.bytesRead > 0;
      say(read ? `${about.name} was annotated only in part.` : `Nothing of ${about.name} could be read.`);
      const of = about.pasted ? "" : ` of ${about.size.toLocaleString("en")}`;
      const kept = !read
        ? "Nothing was read before the failure, so there is no output."
        : `Only the first ${plural(got.bytesRead, "byte", "bytes")}${of} were read; they were annotated and ${saved ? "saved" : "can be downloaded"} as partial output.`;
      showError(got.failure === "read error"
        ? `Error reading ${about.name}: ${reason}. A file that was changed, moved or deleted after it was chosen cannot be read whole. ${kept}`
        : `Error writing the output: ${reason}. The output stops at the failure.`);
    }
    if (blob && (!partial || got.outputBytes > 0)) {
      downloadURL = URL.createObjectURL(blob);
      const link = $("download");
      link.href = downloadURL;
      link.download = about.output;
      link.textContent = `Download ${about.output}`;
      link.hidden = false;
    } else {
      $("download").hidden = true;
    }
    $("download-note").textContent = partial ? "(partial output)" : "";
    $("copy").hidden = !(about.pasted && blob && !partial);
    $("download-line").hidden = (partial && got.outputBytes === 0) || (!blob && !partial);
    showSummary(got);
    if (got.lines > 0 && readable) {
      $("view-section").hidden = false;
      view = new ListingView(readable, got);
      await view.ready;
      if (about.generation !== generation) return;
    }
    setState(partial ? "failed" : "done");
  }

  // --- The summary. ------------------------------------------------------

  const summaryRowsShown = 1000;
  // Each import as [module index, ordinal, count, first line, name or null].
  function importEntries(got) {
    if (got.entries) return got.entries;
    const { keys, counts, lines } = got.imports;
    const names = new Map(got.names);
    got.entries = Array.from(keys, (key, i) => [key >> 16, (key << 16) >> 16, counts[i], lines[i], names.get(i) ?? null]);
    return got.entries;
  }

  function showSummary(got) {
    const imports = importEntries(got);
    const summary = $("summary");
    summary.append(element("p", { id: "counts" },
      `${plural(got.lines, "line", "lines")}, ${plural(got.annotated, "annotated", "annotated")}, ` +
      `${got.unknown.toLocaleString("en")} of them (Unknown).`));
    const byModule = got.modules.map(() => []);
    for (const entry of imports) byModule[entry[0]].push(entry);
    byModule.forEach((entries, m) => {
      if (entries.length === 0) return;
      entries.sort((a, b) => a[1] - b[1]);
      const total = entries.reduce((sum, e) => sum + e[2], 0);
      const body = element("tbody", {});
      const details = element("details", { className: "module" },
        element("summary", {}, `${got.modules[m]}: ${plural(entries.length, "import", "imports")}, ${plural(total, "call", "calls")}`),
        element("div", { className: "table-box" }, element("table", {},
          element("thead", {}, element("tr", {},
            element("th", { scope: "col" }, "Ordinal"), element("th", { scope: "col" }, "Name"),
            element("th", { scope: "col" }, "Lines"), element("th", { scope: "col" }, "First"))),
          body)));
      // The rows are made when the module is opened.
      const fill = () => {
        if (body.childElementCount) return;
        body.append(...entries.slice(0, summaryRowsShown).map((e) =>
          element("tr", {},
            element("td", { className: "ordinal" }, String(e[1])),
            element("td", {}, e[4] ?? "Unknown"),
            element("td", { className: "count" }, e[2].toLocaleString("en")),
            element("td", {}, element("a", { href: `#L${e[3]}`, className: "line-link" }, `line ${e[3].toLocaleString("en")}`)))));
        if (entries.length > summaryRowsShown)
          details.append(element("p", {}, `${plural(entries.length - summaryRowsShown, "more import is", "more imports are")} in the summary's CSV file.`));
      };
      details.addEventListener("toggle", () => details.open && fill());
      details.open = imports.length <= 30;
      if (details.open) fill();
      summary.append(details);
    });
    if (imports.length) {
      const csv = element("button", { type: "button", id: "csv" }, "Download the summary as CSV");
      csv.addEventListener("click", () => saveCSV(got));
      summary.append(element("p", {}, csv));
    }
    summary.hidden = false;
  }

  function saveCSV(got) {
    const rows = ["module,ordinal,name,lines,first line"];
    const sorted = [...importEntries(got)].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    for (const [module, ordinal, count, line, name] of sorted)
      rows.push(`${got.modules[module]},${ordinal},${name ?? "(Unknown)"},${count},${line}`);
    const link = element("a", {
      href: URL.createObjectURL(new Blob([rows.join("\r\n") + "\r\n"], { type: "text/csv" })),
      download: annotatedName(result.about.name, ".summary", ".csv"),
    });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // --- The view: a window over the whole output. ------------------------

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
      this.onScroll = () => this.draw();
      this.box.addEventListener("scroll", this.onScroll);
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
      this.resize.disconnect();
      this.window.replaceChildren();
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
    lineOfRow(row) {
      return this.onlyAnnotated ? this.bits.select(row) : row + 1;
    }
    async draw() {
      if (this.closed) return;
      const ticket = ++this.drawn;
      const top = this.box.scrollTop;
      const exact = this.rowAt(top);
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
      const row = element("div", { className: "line" },
        element("span", { className: "number", ariaHidden: "true", style: `width: ${this.digits}ch` }, String(line)),
        element("span", { className: "text" }, visible(asText.decode(text.subarray(0, shown)))));
      row.dataset.line = String(line);
      if (own > shown)
        row.append(element("span", { className: "cut" }, ` \u2026 ${plural(own - shown, "more byte", "more bytes")}`));
      if (added) row.append(element("ins", {}, added));
      return row;
    }
    showOnlyAnnotated(only) {
      const line = this.lineOfRow(Math.floor(this.rowAt(this.box.scrollTop)));
      this.onlyAnnotated = only;
      this.note();
      this.layout();
      this.box.scrollTop = this.scrollFor(only ? this.bits.rank(line) : line - 1);
      return this.draw();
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
      this.box.scrollTop = this.scrollFor(Math.max(0, row - 2));
      return this.draw();
    }
    // The line at the top of the view.
    currentLine() {
      return this.rows ? this.lineOfRow(Math.floor(this.rowAt(this.box.scrollTop))) : 1;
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

  // --- The controls. -------------------------------------------------------

  // Asks where to save the output, then runs. `large` says that the input
  // was not meant to be saved but its output may be too large to download:
  // the user may still choose the download.
  function pendingSave(input, large = false) {
    const name = annotatedName(input.file ? input.file.name : "pasted.txt");
    const pick = async () => {
      let handle;
      try {
        handle = await window.showSaveFilePicker({ suggestedName: name });
      } catch (error) {
        if (error.name === "AbortError") {
          say("No file was chosen to save to; nothing was annotated.");
          return;
        }
        showError(`Error: the file to save to cannot be chosen: ${reasonOf(error)}`);
        return;
      }
      start(input, handle);
    };
    // The picker opens at once on a click; a drop or the file chooser
    // gives the page no user action to open it with, and it asks for one.
    if (!large && navigator.userActivation?.isActive) return pick();
    clearResult();
    $("save-why").textContent = large
      ? `${input.file.name} is ${megabytes(input.file.size)}: its output may be more than the browser keeps for a download. `
      : "";
    $("save-name").textContent = name;
    $("download-anyway").hidden = !large;
    $("save-prompt").hidden = false;
    $("save-as").onclick = () => {
      $("save-prompt").hidden = true;
      pick();
    };
    $("download-anyway").onclick = () => {
      $("save-prompt").hidden = true;
      start(input);
    };
    $("save-as").focus();
  }

  function begin(input) {
    if (canSave && ($("save-choice").checked || (input.file && input.file.size > blobLimit)))
      return pendingSave(input, !$("save-choice").checked);
    start(input);
  }

  function startFiles(files) {
    if (!files || files.length === 0) {
      run?.stop(true);
      clearResult();
      say("Nothing was annotated.");
      showError("Error: what was dropped holds no file. Drop a listing file, or paste its text.");
      setState("failed");
      return;
    }
    const replaced = run !== null;
    begin({ file: files[0] });
    const notes = [];
    if (replaced) notes.push("The run before was stopped for this one.");
    if (files.length > 1)
      notes.push(`${files.length} files were given; only the first, ${files[0].name}, is annotated. Give the others one at a time.`);
    if (notes.length) notice(notes.join(" "));
  }

  $("file-input").addEventListener("change", (event) => {
    startFiles(event.target.files);
    event.target.value = "";
  });
  const largePaste = 1e6;
  $("paste-run").addEventListener("click", () => {
    const text = $("paste-text").value;
    if (text.length === 0) {
      run?.stop(true);
      clearResult();
      say("Nothing was annotated.");
      showError("Error: there is no text to annotate. Paste a listing into the box first.");
      setState("failed");
      return;
    }
    // A large text in an open box costs the browser dearly at every change
    // of the page as it runs: the box is closed (the text stays in it), and
    // the run handed over in a task of its own.
    if (text.length > largePaste) {
      $("paste-box").open = false;
      setTimeout(() => begin({ text }), 0);
      return;
    }
    begin({ text });
  });
  $("stop").addEventListener("click", () => run?.stop(false));
  if (canSave) $("save-option").hidden = false;

  $("copy").addEventListener("click", async () => {
    if (!result?.readable) return;
    const text = await result.readable.text();
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Where the clipboard API is refused (as on some file:// pages),
      // the older way through a selection.
      const box = element("textarea", { value: text, readOnly: true });
      box.style.position = "fixed";
      box.style.opacity = "0";
      document.body.append(box);
      box.select();
      const copied = document.execCommand("copy");
      box.remove();
      if (!copied) {
        $("action-result").textContent = "The browser did not allow the copy; use the download.";
        return;
      }
    }
    $("action-result").textContent = `Copied the output (${plural(result.lines, "line", "lines")}) to the clipboard.`;
  });

  // The view's own controls: a summary link, the line box, the search, the
  // switch to annotated lines only.
  $("summary").addEventListener("click", (event) => {
    const link = event.target.closest("a.line-link");
    if (!link || !view) return;
    event.preventDefault();
    view.goTo(Number(link.getAttribute("href").slice(2)));
  });
  $("go-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const line = Number($("go-line").value);
    if (view && line >= 1) view.goTo(line);
  });
  $("only-annotated").addEventListener("change", (event) => view?.showOnlyAnnotated(event.target.checked));
  $("find-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const needle = $("find-text").value;
    if (!view || !needle) return;
    const shown = view;
    const from = view.lastFound ?? view.currentLine() - 1;
    $("find-result").textContent = "Searching\u2026";
    const found = await view.find(needle, from, (part) => {
      $("find-progress").textContent = `${Math.round(part * 100)}%`;
    });
    $("find-progress").textContent = "";
    if (shown !== view || found < 0) return;
    view.lastFound = found || undefined;
    $("find-result").textContent = found
      ? `\u201c${needle}\u201d found on line ${found.toLocaleString("en")}.`
      : `\u201c${needle}\u201d is not in the ${view.onlyAnnotated ? "annotated lines" : "listing"}.`;
    if (found) await view.goTo(found, false);
  });
  $("find-text").addEventListener("input", () => {
    if (view) view.lastFound = undefined;
  });

  // Dropping anywhere on the page, so that a missed drop does not open the
  // file in place of the page.
  const zone = $("drop-zone");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    zone.classList.add("over");
  });
  document.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) zone.classList.remove("over");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("over");
    startFiles(event.dataTransfer.files);
  });
  if (!canRun) {
    $("file-input").disabled = true;
    $("paste-run").disabled = true;
    showError(cannotRun);
  }
})();
