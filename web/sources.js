// Reading the sources: each gives the input in pieces. A file is read in
// slices, by the page (handed to the worker in order) or by the worker
// itself; pasted text is encoded a piece at a time.

// What is read at a time, and how many reads are under way at once. The
// first slices are small, so that the module starts soon.
const sliceBytes = 8 * MiB;
const firstSliceBytes = MiB;
const readsAhead = 4;
// Pasted text is encoded this many characters at a time.
const textPiece = MiB;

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
// time, never cutting a surrogate pair or a CR LF. Every line end becomes
// a line feed, as a text box makes it (a large paste is kept from the box
// as the clipboard gave it).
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
      if (end < text.length && ((last >= 0xd800 && last < 0xdc00) || last === 0x0d)) end--;
      const slice = text.slice(at, end);
      const piece = encoder.encode(slice.includes("\r") ? slice.replace(/\r\n?/g, "\n") : slice);
      at = end;
      return piece;
    },
    done: () => at,
  };
}
