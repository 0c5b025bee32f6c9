// The page's script, in parts that the build joins in the order
// cmake/wasm.cmake names, into one script in one function (so they share
// its scope). This part holds what the others
// use: which side this is, and small helpers for sizes, names and elements.
//
// The filter (the WebAssembly module inlined below the page) runs in a
// worker made from the joined script's own text, so the page never waits
// for it. The listing goes to the module in slices; its output comes back
// to the page in pieces, made into a blob for the download, or goes
// straight into a file the user chose. The module reports each annotation
// and, every so many lines, where a line starts: from those the page
// builds the summary and a view of the whole output that reads only the
// lines on screen.
//
// Where the browser can suspend WebAssembly (JavaScript Promise
// Integration), the page reads the file for the worker and the module
// waits while a slice comes or a piece is saved; elsewhere the worker
// reads with FileReaderSync.

const inWorker = typeof document === "undefined";
const MiB = 1024 * 1024;

// The reason of a failure, as the browser gives it.
function reasonOf(error) {
  if (!error) return "the browser gave no reason";
  const text = error.message || String(error);
  return error.name && error.name !== "Error" && !text.startsWith(error.name)
    ? `${text} (${error.name})`
    : text;
}

// "listing.lst" -> "listing.annotated.lst"; "listing" -> "listing.annotated".
function annotatedName(name, added = ".annotated", extension = null) {
  const dot = name.lastIndexOf(".");
  const base = dot > 0 ? name.slice(0, dot) : name;
  return `${base}${added}${extension ?? (dot > 0 ? name.slice(dot) : "")}`;
}

const $ = (id) => document.getElementById(id);

const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
const megabytes = (bytes) => `${(bytes / 1e6).toLocaleString("en", { maximumFractionDigits: bytes < 1e7 ? 1 : 0 })} MB`;

function element(tag, properties, ...children) {
  const made = document.createElement(tag);
  Object.assign(made, properties);
  made.append(...children);
  return made;
}
