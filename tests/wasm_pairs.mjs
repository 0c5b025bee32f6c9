// Times WebAssembly modules of the page against each other on one input,
// in Node: the module's run with the input handed over from memory, as the
// page's script does, and the output taken and discarded. Runs alternate
// between the modules; each is timed in CPU time (user + sys) of this
// process. Prints each module's median and the median of the paired
// ratios against the first module, and checks that every module's output
// is the same.
//   taskset -c 2 node tests/wasm_pairs.mjs INPUT RUNS A.wasm B.wasm...
import { readFileSync } from "node:fs";
import { createHash } from "node:crypto";

const [inputPath, runsText, ...modulePaths] = process.argv.slice(2);
const runs = Number(runsText);
if (!inputPath || !(runs > 0) || modulePaths.length === 0) {
  console.error("usage: node wasm_pairs.mjs INPUT RUNS A.wasm B.wasm...");
  process.exit(2);
}
const input = readFileSync(inputPath);
const modules = modulePaths.map((path) => new WebAssembly.Module(readFileSync(path)));

// One run of `module` over the input: its CPU time in ms, and a digest of
// what it wrote when `check` (the digest's own time counts then).
function runOnce(module, check) {
  let exports;
  let at = 0;
  const digest = createHash("sha256");
  const imports = {
    ordnames: {
      read(buffer, capacity) {
        const n = Math.min(capacity, input.length - at);
        new Uint8Array(exports.memory.buffer, buffer, n).set(input.subarray(at, at + n));
        at += n;
        return n;
      },
      write(data, size) {
        if (check) digest.update(new Uint8Array(exports.memory.buffer, data, size));
        return 1;
      },
      report() {},
    },
  };
  exports = new WebAssembly.Instance(module, imports).exports;
  const before = process.cpuUsage();
  const status = exports.run();
  const used = process.cpuUsage(before);
  if (status !== 0) throw new Error(`the run failed with status ${status}`);
  return { ms: (used.user + used.system) / 1000, digest: check && digest.digest("hex") };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A first run of each, untimed, checks the outputs.
const digests = new Set(modules.map((module) => runOnce(module, true).digest));
const times = modules.map(() => []);
for (let run = 0; run < runs; ++run)
  modules.forEach((module, k) => times[k].push(runOnce(module, false).ms));
if (digests.size !== 1) {
  console.error("the modules' outputs differ");
  process.exit(1);
}
modulePaths.forEach((path, k) => {
  const ratios = times[k].map((ms, run) => ms / times[0][run]);
  console.log(
    `${path}: median ${median(times[k]).toFixed(1)} ms CPU, ` +
      `paired ratio to the first ${median(ratios).toFixed(3)}`,
  );
});
