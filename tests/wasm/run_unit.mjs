// Runs the unit tests built for wasm32 like the page's module (see
// unit_test.h): every export named test_NAME, each of which reports its
// failed checks through the import test.fail and returns their number.
// Exits 1 on any failure.
//   node run_unit.mjs TESTS.wasm
import { readFileSync } from "node:fs";

const [path] = process.argv.slice(2);
if (!path) {
  console.error("usage: node run_unit.mjs TESTS.wasm");
  process.exit(2);
}
let memory;
let shown = 0;
const text = (at) => {
  const all = new Uint8Array(memory.buffer, at);
  return Buffer.from(all.subarray(0, all.indexOf(0))).toString("latin1");
};
// Bytes as JSON shows them, long ones cut in the middle.
const shownBytes = (at, length) => {
  const bytes = Buffer.from(new Uint8Array(memory.buffer, at, length)).toString("latin1");
  return JSON.stringify(bytes.length > 200 ? `${bytes.slice(0, 100)}...${bytes.slice(-100)}` : bytes);
};
const imports = {
  test: {
    fail(what, bytes, length, subject, expected, found) {
      if (++shown > 20) return;
      console.log(
        `FAIL ${text(what)}: ${text(subject)} in ${shownBytes(bytes, length)} (${length} bytes): ` +
          `expected ${expected}, found ${found}`,
      );
    },
    checked(test, checks) {
      console.log(`${text(test)}: ${checks} checks`);
    },
  },
};
const { exports } = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(path)), imports);
memory = exports.memory;
let failures = 0;
for (const [name, test] of Object.entries(exports)) {
  if (!name.startsWith("test_")) continue;
  const failed = test();
  console.log(`${name}: ${failed === 0 ? "passed" : `${failed} failed checks`}`);
  failures += failed;
}
process.exit(failures === 0 ? 0 : 1);
