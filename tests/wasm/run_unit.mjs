// Runs a unit test built for wasm32 like the page's module
// (name_search_test.cpp): its run_tests export, which reports each failed
// check through the import test.fail. Exits 1 on any failure.
//   node run_unit.mjs TEST.wasm
import { readFileSync } from "node:fs";

const [path] = process.argv.slice(2);
if (!path) {
  console.error("usage: node run_unit.mjs TEST.wasm");
  process.exit(2);
}
let memory;
let shown = 0;
const bytes = (at, length) => new Uint8Array(memory.buffer, at, length);
const text = (at) => {
  const all = new Uint8Array(memory.buffer, at);
  return Buffer.from(all.subarray(0, all.indexOf(0))).toString("latin1");
};
// A line as JSON shows it, long ones cut in the middle.
const shownLine = (at, length) => {
  const line = Buffer.from(bytes(at, length)).toString("latin1");
  return JSON.stringify(line.length > 200 ? `${line.slice(0, 100)}...${line.slice(-100)}` : line);
};
const imports = {
  test: {
    fail(what, line, length, module, expected, found) {
      if (++shown > 20) return;
      console.log(
        `FAIL ${text(what)}: ${text(module)} in ${shownLine(line, length)} (${length} bytes): ` +
          `the plain search finds it at ${expected}, the finder at ${found}`,
      );
    },
  },
};
const { exports } = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(path)), imports);
memory = exports.memory;
const failures = exports.run_tests();
console.log(`${exports.searches()} searches, ${failures} failed checks`);
process.exit(failures === 0 ? 0 : 1);
