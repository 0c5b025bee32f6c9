// The run and its worker: the sinks the output goes to, what the module
// reports (annotations and line marks), one run of the module, the worker's
// message loop (the worker's part of the script ends here), and the page's
// side of a run: the worker kept between runs, starting, stopping and
// finishing a run, and showing its result.

// The worker hands the output on in pieces of this size, which the page
// makes into blobs, or writes into the file chosen, while the worker goes
// on: few large blobs cost far less than many small ones.
const outputPiece = 16 * MiB;
// How often the worker says how far it has got.
const progressMilliseconds = 100;

// --- Sinks: where the output goes. -------------------------------------

// Pieces of output handed on as they fill: to a file the worker writes
// itself (`save` returns a promise, and the module waits for it), or to
// the page. `save` takes the piece's buffer for its own; buffers that are
// free again (their bytes copied into a blob) are kept here to be filled
// again, saving the cost of new memory.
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
    this.sites = new CallSites();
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
      this.sites.add(key, line, counts[key]);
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
      if (next instanceof Promise) {
        const asked = performance.now();
        return next.then((p) => {
          timing.waiting += performance.now() - asked;
          piece = p;
          used = 0;
          return give(at, capacity);
        }, failed);
      }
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
      const began = performance.now();
      marks.take(memory, exports.mark_records(), markCount);
      outputBytes += size;
      const waiting = sink.take(new Uint8Array(memory, at, size));
      timing.writing += performance.now() - began;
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
  // Where the time goes, for the tests' time table: in all, waiting for
  // slices, and handing the output on (the rest is the module's).
  const timing = { began: performance.now(), waiting: 0, writing: 0, at: performance.timeOrigin + performance.now() };
  exports = (await WebAssembly.instantiate(module, { ordnames: imports })).exports;
  const memory = exports.memory.buffer;
  const modules = [];
  for (let i = 0; i < exports.module_count(); i++) modules.push(cString(memory, exports.module_name(i)));
  tally = new Tally(modules.length);
  result.status = suspend ? await WebAssembly.promising(exports.run)() : exports.run();
  timing.ran = performance.now() - timing.began;
  const finished = sink.finish();
  result.output = finished instanceof Promise ? await finished : finished;
  result.memoryBytes = exports.memory.buffer.byteLength;
  result.bytesRead = bytesRead;
  result.outputBytes = outputBytes;
  result.timing = timing;
  result.lines = exports.output_lines();
  result.cutAt = exports.input_cut_at();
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
  // The counts are taken: the array now gives each key's import.
  keys.forEach((key, i) => (tally.counts[key] = i));
  const sites = tally.sites.grouped(tally.counts, tally.imports);
  result.imports = { keys, counts: importCounts, lines: tally.firstLines.slice(0, tally.imports),
    siteOffsets: sites.offsets, sites: sites.lines };
  result.bits = tally.bits;
  result.marks = marks.pairs.subarray(0, 2 * marks.count);
  return result;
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
      // A run that waits for its slices takes messages while it runs: it
      // hands each piece over, the page makes the blob while the module goes
      // on, and gives the buffer back to be filled again. Any other run
      // takes no message before its end, so a buffer given back would come
      // too late and each piece would take new memory: it makes the blobs
      // itself and fills its buffer again at once.
      const takesMessages = size !== undefined;
      const sink = pieceSink(writable
        ? (bytes) => writable.write(bytes)
        : takesMessages
          ? (bytes) => void self.postMessage({ output: bytes }, [bytes.buffer])
          : (bytes) => {
              self.postMessage({ output: new Blob([bytes]) });
              if (bytes.length === outputPiece) spareBuffers.push(bytes);
            });
      const result = await annotate(await compiled, source, sink, suspend, progress);
      result.output = null;
      if (writable) await writable.close();
      result.reason = result.reason && { name: result.reason.name, message: result.reason.message };
      const { bits, marks, imports } = result;
      result.timing.posted = performance.timeOrigin + performance.now();
      self.postMessage({ result }, [bits.buffer, marks.buffer, imports.keys.buffer, imports.counts.buffer, imports.lines.buffer,
        imports.siteOffsets.buffer, imports.sites.buffer]);
    } catch (error) {
      if (writable) await writable.abort().catch(() => {});
      self.postMessage({ error: reasonOf(error) });
    }
  };
  return;
}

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

// The browser gives a blob's storage back only when the blob's object is
// collected, and the collector does not know how much a blob holds: after
// a large output is dropped (or refused), the next run's blobs could find
// the storage still full. The page counts the bytes of the blobs it made
// that are not yet collected; before a run it makes the collector run, by
// a few short-lived large buffers (which it does count), until they are.
let uncollectedBytes = 0;
const collected = new FinalizationRegistry((bytes) => (uncollectedBytes -= bytes));
function keptBlob(parts, type) {
  const blob = new Blob(parts, type ? { type } : {});
  uncollectedBytes += blob.size;
  collected.register(blob, blob.size);
  return blob;
}
// Whether the browser kept a blob: one it could not keep fails when read.
// Tried as each piece comes, so that at the end only the last is waited for.
const readBack = (blob) => (blob.size ? blob.slice(blob.size - 1).arrayBuffer().then(() => true, () => false) : Promise.resolve(true));
// Below this many bytes, what is not yet collected leaves the next run
// room enough, and the page does not wait for the collector.
const uncollectedAllowed = 64 * MiB;
async function releaseDropped() {
  for (let i = 0; i < 64 && uncollectedBytes > uncollectedAllowed; i++) {
    void new ArrayBuffer(128 * MiB);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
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
  forgetLastInput();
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
  lastInput = input;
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
  const readBacks = [];
  const own = worker;
  let stopped = false;

  const finish = async (message) => {
    if (stopped) return;
    const finishing = performance.now();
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
    // The pieces are counted, the whole they make is not: it holds no
    // storage of its own.
    if (!handle) {
      got.readBacks = readBacks.slice();
      got.output = new Blob(blobs, { type: "application/octet-stream" });
    }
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
    document.body.dataset.timing = JSON.stringify({ ...got.timing, finished: performance.timeOrigin + finishing });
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
        const blob = keptBlob([data.output]);
        blobs.push(blob);
        readBacks.push(readBack(blob));
        // The blob holds a copy: the worker may fill the buffer again.
        if (data.output instanceof Uint8Array) own.postMessage({ spare: data.output }, [data.output.buffer]);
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
  // The storage of the runs before is given back first.
  const released = releaseDropped();
  if (!handle) return released.then(() => !stopped && go({}));
  if (canSuspend) return released.then(() => !stopped && go({ handle }));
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
  // A blob the browser could not keep fails when it is read: the last byte
  // of each piece is read before the download is offered.
  if (blob) {
    // (The whole, made of pieces that were kept, holds no storage of its own.)
    const kept = (await Promise.all(got.readBacks)).every(Boolean);
    // A run started meanwhile owns the page now.
    if (about.generation !== generation) return;
    if (!kept) {
      say(`${about.name} was annotated, but this browser could not keep the output (${megabytes(blob.size)}) for a download.`);
      showError("Error: the output cannot be downloaded: a browser keeps downloads in memory, a few hundred megabytes at most, " +
        "and this output did not fit beside what it holds already. " + (canSave
        ? "Choose \u201cSave the output to a file as it is made\u201d and give the listing again."
        : "Use the command-line program, or a browser that can save to a file as it goes."));
      setState("failed");
      return;
    }
  }
  result = { ...got, readable, about };
  if (!partial) {
    // A Ctrl-Z ends MS-DOS text: what follows it is not read.
    const cut = got.cutAt >= 0;
    const bytesIn = cut ? got.cutAt : got.bytesRead;
    const of = about.pasted ? "" : ` of ${about.size.toLocaleString("en")}`;
    say(`Annotated ${about.name}: ${plural(bytesIn, "byte", "bytes")} in, ` +
      `${plural(got.outputBytes, "byte", "bytes")} out, in ${seconds.toFixed(2)} s` +
      (saved ? `, saved to ${about.handle.name}.` : ".") +
      (cut ? ` The input ends at a Ctrl-Z at byte ${(got.cutAt + 1).toLocaleString("en")}${of}; the rest was not read.` : ""));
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
