// Times WebAssembly modules of the page against each other on one input,
// in Node, and against the native program where one is given: the module's
// run with the input handed over from memory, as the page's script does,
// and the output taken and discarded. Each module is timed in CPU time
// (user + sys) of this process around its run; the native program in the
// CPU time of its whole process, stdin the input file and stdout
// /dev/null, as bash's `time` gives it (in a loop of as many runs as make
// about 0.1 s, for a finer figure). The commands go in turn, the first of
// each round alternating. Prints each one's median and the median of the
// paired ratios against the first module (and the native program), and checks that every module's
// output is the same (and the native program's, where given).
//   taskset -c 13 node tests/wasm_pairs.mjs [--native ORDNAMES] INPUT RUNS A.wasm B.wasm...
//
// A module's imports are read from the module itself: the ones of the
// import module "ordnames" that move bytes (read, write) are served, every
// other function gets a stub that does nothing and returns 0, so that a
// module of any version of the page's layer runs.
import { readFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";

const args = process.argv.slice(2);
let native = null;
if (args[0] === "--native") {
  native = args[1];
  args.splice(0, 2);
}
const [inputPath, runsText, ...modulePaths] = args;
const runs = Number(runsText);
if (!inputPath || !(runs > 0) || modulePaths.length === 0 || native === undefined) {
  console.error("usage: node wasm_pairs.mjs [--native ORDNAMES] INPUT RUNS A.wasm B.wasm...");
  process.exit(2);
}
const input = readFileSync(inputPath);
const modules = modulePaths.map((path) => new WebAssembly.Module(readFileSync(path)));

// The import object for `module`: `served` for the functions it names,
// a stub for each other function it imports.
function importsFor(module, served) {
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function")
      throw new Error(`the module imports a ${kind} (${from}.${name}), which this script cannot make`);
    imports[from] ??= {};
    imports[from][name] = served[from]?.[name] ?? (() => 0);
  }
  return imports;
}

// One run of `module` over the input: its CPU time in ms, and a digest of
// what it wrote when `check` (the digest's own time counts then).
function runOnce(module, check) {
  let memory;
  let at = 0;
  const digest = createHash("sha256");
  const served = {
    ordnames: {
      read(buffer, capacity) {
        const n = Math.min(capacity, input.length - at);
        new Uint8Array(memory.buffer, buffer, n).set(input.subarray(at, at + n));
        at += n;
        return n;
      },
      write(data, size) {
        if (check) digest.update(new Uint8Array(memory.buffer, data, size));
        return 1;
      },
    },
  };
  const { exports } = new WebAssembly.Instance(module, importsFor(module, served));
  memory = exports.memory;
  const before = process.cpuUsage();
  const status = exports.run();
  const used = process.cpuUsage(before);
  if (status !== 0) throw new Error(`the run failed with status ${status}`);
  return { ms: (used.user + used.system) / 1000, digest: check && digest.digest("hex") };
}

// `loops` runs of the native program, stdin the input and stdout
// /dev/null: the CPU time of one run in ms.
function nativeOnce(loops) {
  const script =
    'TIMEFORMAT="%3U %3S"; time for ((k = 0; k < $2; ++k)); do "$0" < "$1" > /dev/null; done';
  const done = spawnSync("bash", ["-c", script, native, inputPath, String(loops)], {
    encoding: "utf8",
  });
  if (done.status !== 0) throw new Error(`the native program failed: ${done.stderr}`);
  const [user, sys] = done.stderr.trim().split(/\s+/).slice(-2).map(Number);
  return ((user + sys) * 1000) / loops;
}

function nativeDigest() {
  const done = spawnSync(native, [], { input, maxBuffer: 4 * input.length + (1 << 20) });
  if (done.status !== 0) throw new Error(`the native program failed with status ${done.status}`);
  return createHash("sha256").update(done.stdout).digest("hex");
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A first run of each, untimed, checks the outputs.
const digests = new Set(modules.map((module) => runOnce(module, true).digest));
if (native) digests.add(nativeDigest());
if (digests.size !== 1) {
  console.error(native ? "the outputs differ (modules and native program)" : "the modules' outputs differ");
  process.exit(1);
}
const loops = native ? Math.max(1, Math.ceil(100 / Math.max(nativeOnce(1), 1))) : 0;
const commands = modules.map((module) => () => runOnce(module, false).ms);
if (native) commands.push(() => nativeOnce(loops));
const times = commands.map(() => []);
for (let run = 0; run < runs; ++run) {
  const order = commands.map((_, k) => k);
  if (run % 2) order.reverse();
  for (const k of order) times[k].push(commands[k]());
}
const nativeTimes = native ? times.pop() : null;
if (native)
  console.log(`${native} (native, ${loops} runs a time): median ${median(nativeTimes).toFixed(2)} ms CPU`);
modulePaths.forEach((path, k) => {
  const paired = (against) => median(times[k].map((ms, run) => ms / against[run])).toFixed(3);
  console.log(
    `${path}: median ${median(times[k]).toFixed(2)} ms CPU, paired ratio to the first ${paired(times[0])}` +
      (native ? `, to the native program ${paired(nativeTimes)}` : ""),
  );
});
