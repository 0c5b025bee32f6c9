// The page's module as a command-line filter, in Node: standard input to
// standard output through its read and write imports, the exit status its
// run gives, a failure on standard error. So the end-to-end case table
// (tests/run_cases.sh) runs against the module as it runs against every
// build. Imports other than read, write and report get a stub that does
// nothing.
//   node filter.mjs ordnames.wasm < INPUT > OUTPUT
import { readFileSync, readSync, writeSync } from "node:fs";

const [path] = process.argv.slice(2);
if (!path) {
  console.error("usage: node filter.mjs ordnames.wasm < INPUT > OUTPUT");
  process.exit(2);
}
const module = new WebAssembly.Module(readFileSync(path));
let memory;

// A pause before a read of a pipe that has nothing yet tries again.
const pause = new Int32Array(new SharedArrayBuffer(4));
const served = {
  read(buffer, capacity) {
    for (;;) {
      try {
        return readSync(0, new Uint8Array(memory.buffer, buffer, capacity));
      } catch (error) {
        if (error.code === "EAGAIN") Atomics.wait(pause, 0, 0, 1);
        else if (error.code === "EOF") return 0;
        else return -1;
      }
    }
  },
  write(data, size) {
    try {
      for (let done = 0; done < size; )
        done += writeSync(1, new Uint8Array(memory.buffer, data + done, size - done));
      return 1;
    } catch {
      return 0;
    }
  },
  report(what) {
    const all = new Uint8Array(memory.buffer, what);
    process.stderr.write(`ordnames: ${Buffer.from(all.subarray(0, all.indexOf(0))).toString("latin1")}\n`);
  },
};
const imports = {};
for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
  if (kind !== "function") throw new Error(`the module imports a ${kind} (${from}.${name})`);
  imports[from] ??= {};
  imports[from][name] = (from === "ordnames" && Object.hasOwn(served, name) && served[name]) || (() => 0);
}
const { exports } = new WebAssembly.Instance(module, imports);
memory = exports.memory;
process.exitCode = exports.run();
