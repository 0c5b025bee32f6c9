// Browser tests of ordnames.html in headless Chromium, one part per run:
//   node web_test.mjs MODE PAGE CASE_DIRECTORY LONG_CASE_DIRECTORY EXAMPLES [NATIVE]
// MODE is one of
//   cases      every case of the end-to-end table through the page, by file
//              drop and (where its bytes survive a text box) by paste; the
//              download must be the expected output, byte for byte; and
//              by drop again in the worker of browsers that cannot suspend
//              WebAssembly
//   large      a generated listing of 64 MiB by the file chooser, against
//              the native program's output; prints the throughput ratio;
//              and a read error part way through it, in the worker, whose
//              partial output must be the native program's for the bytes
//              read before
//   streaming  a 200 MiB listing, sampling the JS heap (DevTools protocol)
//              and the module's memory, which must stay bounded, and the
//              page's answer time, which must stay short
//   offline    from file:// (also in the worker) and from a local server,
//              no request but the page itself
//   screens    screenshots of the empty page, a finished run and an error,
//              checked for what must be on them; keyboard, narrow window,
//              200% zoom, dark scheme. They are left in web-screenshots/
//              under the working directory.
// Chromium is ORDNAMES_CHROMIUM (run.sh finds it).
import { chromium } from "playwright-core";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [mode, pagePath, casesDir, longCasesDir, examplesDir, nativeProgram] =
  process.argv.slice(2);
const pageURL = pathToFileURL(path.resolve(pagePath)).href;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "ordnames-web-"));
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

let failures = 0;
function check(holds, message) {
  if (!holds) {
    failures++;
    console.log(`FAIL: ${message}`);
  }
  return holds;
}
const MiB = 1024 * 1024;

// --- The browser ---------------------------------------------------------

// The flags that keep Chromium from reaching out on its own (updates,
// sync, QUIC probes): a closed network refuses those, and the offline test
// counts what the page asks for, not the browser.
async function launch() {
  return chromium.launch({
    executablePath: process.env.ORDNAMES_CHROMIUM,
    headless: true,
    // Chromium's sandbox does not run as root.
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

async function openPage(context, url = pageURL) {
  const page = await context.newPage();
  page.on("pageerror", (error) => check(false, `script error on the page: ${error.message}`));
  await page.goto(url);
  return page;
}

// Runs `action` and waits for the page to finish the run it starts.
async function finishedRun(page, action, timeout = 60000) {
  await page.evaluate(() => (document.body.dataset.state = "idle"));
  await action();
  await page.waitForFunction(
    () => ["done", "failed"].includes(document.body.dataset.state), null, { timeout });
  return page.evaluate(() => document.body.dataset.state);
}

// A file of these bytes, dropped on the drop zone.
async function dropBytes(page, name, bytes) {
  return finishedRun(page, () =>
    page.evaluate(
      ([fileName, base64]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const dropped = new DataTransfer();
        dropped.items.add(new File([bytes], fileName));
        const zone = document.getElementById("drop-zone");
        for (const type of ["dragenter", "dragover", "drop"])
          zone.dispatchEvent(
            new DragEvent(type, { dataTransfer: dropped, bubbles: true, cancelable: true }));
      },
      [name, Buffer.from(bytes).toString("base64")]));
}

async function pasteText(page, text) {
  await page.evaluate(() => (document.getElementById("paste-box").open = true));
  await page.fill("#paste-text", text);
  return finishedRun(page, () => page.click("#paste-run"));
}

async function chooseFile(page, file, timeout) {
  return finishedRun(page, () => page.setInputFiles("#file-input", file), timeout);
}

// The download the page offers: its name and where it was saved.
async function download(page, saveAs = path.join(work, "download")) {
  let offered;
  try {
    [offered] = await Promise.all([page.waitForEvent("download", { timeout: 15000 }), page.click("#download")]);
  } catch {
    // Now and then, under load, a click on the link starts no download;
    // a second one does.
    console.log("note: the first click on the download link started no download; clicking again");
    [offered] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  }
  await offered.saveAs(saveAs);
  return { name: offered.suggestedFilename(), file: saveAs };
}

// --- Inputs --------------------------------------------------------------

function caseTable() {
  const cases = [];
  for (const dir of [casesDir, longCasesDir])
    for (const entry of fs.readdirSync(dir).sort())
      if (entry.endsWith(".in"))
        cases.push({
          name: entry.slice(0, -3),
          input: fs.readFileSync(path.join(dir, entry)),
          output: fs.readFileSync(path.join(dir, `${entry.slice(0, -3)}.out`)),
        });
  return cases;
}

// The lengths of the lines of MS-DOS text, without their line ends: a line
// ends at LF (a CR before it belongs to the line end), Ctrl-Z ends the
// text, a last line needs no line end.
function lineLengths(bytes) {
  const stop = bytes.indexOf(0x1a);
  const end = stop < 0 ? bytes.length : stop;
  const lengths = [];
  for (let start = 0; start < end; ) {
    const lf = bytes.indexOf(0x0a, start);
    if (lf < 0 || lf >= end) {
      lengths.push(end - start);
      break;
    }
    lengths.push(lf - start - (lf > start && bytes[lf - 1] === 0x0d ? 1 : 0));
    start = lf + 1;
  }
  return lengths;
}

// The summary's counts for a case: an output line longer than its input
// line was annotated.
function countsText(input, output) {
  const inputLengths = lineLengths(input);
  const outputLengths = lineLengths(output);
  let annotated = 0;
  let unknown = 0;
  let end = 0;
  outputLengths.forEach((length, i) => {
    end += length + 2;
    if (length > inputLengths[i]) {
      annotated++;
      if (output.subarray(end - 12, end - 2).toString("latin1") === " (Unknown)") unknown++;
    }
  });
  const n = (count) => count.toLocaleString("en");
  return `${n(outputLengths.length)} ${outputLengths.length === 1 ? "line" : "lines"}, ${n(annotated)} annotated, ${n(unknown)} of them (Unknown).`;
}

// Whether pasting the text of these bytes gives the filter the same input:
// the page sends pasted text as UTF-8, and a text box turns every CR LF and
// every lone CR into LF. Bytes that are not UTF-8, a NUL (which a text box
// need not keep) and a lone CR do not survive; CR LF does, as the filter
// ends a line at CR LF and at LF alike.
function pasteable(bytes) {
  if (bytes.includes(0)) return "holds a NUL byte";
  for (let i = bytes.indexOf(0x0d); i >= 0; i = bytes.indexOf(0x0d, i + 1))
    if (bytes[i + 1] !== 0x0a) return "holds a CR that ends no line";
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return "is not UTF-8";
  }
  return null;
}

// A listing of `size` bytes: call lines of every module (and of names that
// are none), ordinals in and out of the tables, signs and separators,
// plain lines, LF and CR LF line ends and now and then a long line; the
// same bytes every time.
function writeListing(file, size) {
  const modules = ["GDI", "KERNEL", "USER", "LZEXPAND", "WIFEMAN", "WIN87EM", "WINNLS",
    "BEEP", "COMM", "EGCN4", "KEYBOARD", "MOUSE", "SYSTEM", "TOOLHELP", "USERS"];
  const separators = [".", ".", ".", ":", ". ", "_"];
  // xorshift32: the same numbers on every run.
  let seed = 2463534242;
  const random = (n) => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) % n;
  };
  const fd = fs.openSync(file, "w");
  let written = 0;
  let address = 0;
  while (written < size) {
    let text = "";
    while (text.length < 4 * MiB) {
      address = (address + 1 + random(6)) % 65536;
      const at = `1000:${address.toString(16).toUpperCase().padStart(4, "0")}`;
      const kind = random(100);
      let line;
      if (kind < 45) {
        const ordinal = random(20) === 0 ? random(70000) - 1000 : random(700);
        line = `${at}  9A FF FF 00 00    call    far ptr imp ${modules[random(modules.length)]}${separators[random(separators.length)]}${ordinal}`;
      } else if (kind < 50) {
        line = `${at}  ; IMP ${modules[random(13)]}.${random(300)} and imp ${modules[random(13)]}.${random(300)}`;
      } else if (kind === 50 && random(40) === 0) {
        line = `${at}  db ${"'x',".repeat(25000)} imp USER.${random(600)}`;
      } else {
        line = `${at}  8B EC              mov     bp,sp`;
      }
      text += line + (random(10) === 0 ? "\n" : "\r\n");
    }
    const bytes = Buffer.from(text, "latin1").subarray(0, size - written);
    fs.writeSync(fd, bytes);
    written += bytes.length;
  }
  fs.closeSync(fd);
}

function digest(file) {
  const hash = createHash("sha256");
  const fd = fs.openSync(file, "r");
  const buffer = Buffer.alloc(4 * MiB);
  let n;
  while ((n = fs.readSync(fd, buffer, 0, buffer.length, null)) > 0)
    hash.update(buffer.subarray(0, n));
  fs.closeSync(fd);
  return hash.digest("hex");
}

// Changes a file that the page holds: the browser takes a file that has
// another time of modification than when it was chosen as changed, and a
// change within the same tick of the clock could go unseen.
function changeFile(file, text, append = false) {
  if (append) fs.appendFileSync(file, text);
  else fs.writeFileSync(file, text);
  const longAgo = new Date("2000-01-01T00:00:00Z");
  fs.utimesSync(file, longAgo, longAgo);
}

// The native program on `input`, into `output`; its wall time in seconds.
function runNative(input, output) {
  const inFd = fs.openSync(input, "r");
  const outFd = fs.openSync(output, "w");
  const began = process.hrtime.bigint();
  const run = spawnSync(nativeProgram, [], { stdio: [inFd, outFd, "pipe"] });
  const seconds = Number(process.hrtime.bigint() - began) / 1e9;
  fs.closeSync(inFd);
  fs.closeSync(outFd);
  if (run.status !== 0) throw new Error(`${nativeProgram} failed: ${run.stderr}`);
  return seconds;
}

function sameFiles(actual, expected, what) {
  const actualSize = fs.statSync(actual).size;
  const expectedSize = fs.statSync(expected).size;
  return check(actualSize === expectedSize && digest(actual) === digest(expected),
    `${what}: the download (${actualSize} bytes) is not the native program's output (${expectedSize} bytes)`);
}

// --- The parts -----------------------------------------------------------

async function testCases(browser) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPage(context);
  const cases = caseTable();
  let pasted = 0;
  const notPasted = [];
  for (const { name, input, output } of cases) {
    const fileName = `${name}.in`;
    const state = await dropBytes(page, fileName, input);
    if (check(state === "done", `${name} by drop: the run ended ${state}: ${await page.textContent("#error")}`)) {
      const got = await download(page);
      check(got.name === `${name}.annotated.in`, `${name} by drop: download named ${got.name}`);
      check(fs.readFileSync(got.file).equals(output), `${name} by drop: the download is not ${name}.out`);
      const counts = await page.textContent("#counts");
      check(counts === countsText(input, output), `${name} by drop: the summary says "${counts}", not "${countsText(input, output)}"`);
    }
    const why = pasteable(input);
    if (why) {
      notPasted.push(`${name} (${why})`);
      continue;
    }
    const pasteState = await pasteText(page, input.toString("utf-8"));
    if (check(pasteState === "done", `${name} by paste: the run ended ${pasteState}`)) {
      const got = await download(page);
      check(got.name === "pasted.annotated.txt", `${name} by paste: download named ${got.name}`);
      check(fs.readFileSync(got.file).equals(output), `${name} by paste: the download is not ${name}.out`);
      pasted++;
    }
  }
  console.log(`${cases.length} cases by drop, ${pasted} by paste`);
  console.log(`not pasted, as their bytes do not survive a text box: ${notPasted.join(", ") || "none"}`);
  check(cases.length > 0, "no cases found");
  await context.close();

  // Once more by drop, in the worker that a browser without JavaScript
  // Promise Integration gets.
  const workerContext = await withoutSuspending(browser);
  const workerPage = await openPage(workerContext);
  for (const { name, input, output } of cases) {
    const state = await dropBytes(workerPage, `${name}.in`, input);
    if (check(state === "done", `${name} by drop, in the worker: the run ended ${state}`)) {
      check(fs.readFileSync((await download(workerPage)).file).equals(output),
        `${name} by drop, in the worker: the download is not ${name}.out`);
      check(await workerPage.textContent("#counts") === countsText(input, output),
        `${name} by drop, in the worker: the summary's counts are wrong`);
    }
  }
  console.log(`${cases.length} cases by drop in the worker`);
  await workerContext.close();
}

// A context whose pages lack WebAssembly.Suspending and .promising.
async function withoutSuspending(browser) {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(() => {
    delete WebAssembly.Suspending;
    delete WebAssembly.promising;
  });
  return context;
}

async function testLarge(browser) {
  if (!check(nativeProgram, "no native program given to compare with")) return;
  const input = path.join(work, "large.lst");
  const expected = path.join(work, "large.native");
  writeListing(input, 64 * MiB);
  const nativeSeconds = runNative(input, expected);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPage(context);
  // The page's time from the chosen file to the finished view, measured in
  // the page, without the time the test takes to hand it the file.
  await page.evaluate(() => {
    document.getElementById("file-input").addEventListener("change", () => (window.chosenAt = performance.now()));
    new MutationObserver(() => {
      if (document.body.dataset.state === "done") window.doneAt ??= performance.now();
    }).observe(document.body, { attributes: true });
  });
  const state = await chooseFile(page, input, 300000);
  const pageSeconds = await page.evaluate(() => (window.doneAt - window.chosenAt) / 1000);
  // The page's own time for the run, before it builds the view.
  const runSeconds = Number((await page.textContent("#status")).match(/ in ([\d.]+) s\.$/)?.[1]);
  if (check(state === "done", `large listing: the run ended ${state}: ${await page.textContent("#error")}`)) {
    const got = await download(page, path.join(work, "large.page"));
    check(got.name === "large.annotated.lst", `large listing: download named ${got.name}`);
    sameFiles(got.file, expected, "64 MiB listing");
    const shown = await page.locator("#view .line").count();
    check(shown > 10000 && shown < 10000 + 5000, `large listing: the view holds ${shown} lines`);
    check(/first 10,000 lines/.test(await page.textContent("#view-note")), "large listing: the view does not say it is cut");
  }
  // A read error part way through. The worker reads a file slice by slice,
  // and a file that changes under it fails at the next slice: what was
  // read before is offered, the native program's output for those bytes.
  const changing = path.join(work, "changing.lst");
  fs.copyFileSync(input, changing);
  const workerContext = await withoutSuspending(browser);
  const workerPage = await openPage(workerContext);
  const failed = await finishedRun(workerPage, async () => {
    await workerPage.setInputFiles("#file-input", changing);
    await workerPage.waitForFunction(() => document.getElementById("progress").value > 2 * 1024 * 1024);
    changeFile(changing, "more\r\n", true);
  }, 300000);
  const said = (await workerPage.textContent("#error")) ?? "";
  const readBefore = said.match(/Everything read before the failure \(([\d,]+) bytes\)/);
  if (check(failed === "failed" && readBefore, `a file changed while read: the run ended ${failed}: ${said}`)) {
    const prefix = path.join(work, "prefix.lst");
    const fd = fs.openSync(input, "r");
    const bytes = Buffer.alloc(Number(readBefore[1].replaceAll(",", "")));
    fs.readSync(fd, bytes, 0, bytes.length, 0);
    fs.closeSync(fd);
    fs.writeFileSync(prefix, bytes);
    runNative(prefix, path.join(work, "prefix.native"));
    check((await workerPage.textContent("#download-note")) === "(partial output)", "a file changed while read: the output is not offered as partial");
    const got = await download(workerPage, path.join(work, "prefix.page"));
    sameFiles(got.file, path.join(work, "prefix.native"), `the first ${bytes.length} bytes`);
    console.log(`a file changed while read: ${bytes.length} bytes read before the failure, offered annotated as the native program writes them`);
  }
  await workerContext.close();

  const mb = (64 * MiB) / 1e6;
  const speed = (seconds) => `${(mb / seconds).toFixed(0)} MB/s (${seconds.toFixed(2)} s)`;
  console.log(`64 MiB listing: native ${speed(nativeSeconds)}; the page's run ${speed(runSeconds)}, ` +
    `${(runSeconds / nativeSeconds).toFixed(1)} times the native time; from choosing the file to the finished view ` +
    `${speed(pageSeconds)}, ${(pageSeconds / nativeSeconds).toFixed(1)} times`);
  await context.close();
}

async function testStreaming(browser) {
  const size = 200 * MiB;
  const input = path.join(work, "huge.lst");
  writeListing(input, size);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPage(context);
  const devtools = await context.newCDPSession(page);
  await devtools.send("HeapProfiler.collectGarbage");
  const before = await devtools.send("Runtime.getHeapUsage");
  let peakHeap = 0;
  let peakBacking = 0;
  let peakWasm = 0;
  let slowest = 0;
  let samples = 0;
  let running = true;
  const sampler = (async () => {
    while (running) {
      const usage = await devtools.send("Runtime.getHeapUsage");
      peakHeap = Math.max(peakHeap, usage.usedSize);
      peakBacking = Math.max(peakBacking, usage.backingStorageSize ?? 0);
      // The page answers between the pieces it reads.
      const asked = process.hrtime.bigint();
      const wasm = Number(await page.evaluate(() => document.body.dataset.wasmMemory ?? 0));
      slowest = Math.max(slowest, Number(process.hrtime.bigint() - asked) / 1e6);
      peakWasm = Math.max(peakWasm, wasm);
      samples++;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  const state = await chooseFile(page, input, 400000);
  running = false;
  await sampler;
  if (check(state === "done", `200 MiB listing: the run ended ${state}: ${await page.textContent("#error")}`) && nativeProgram) {
    const expected = path.join(work, "huge.native");
    runNative(input, expected);
    const got = await download(page, path.join(work, "huge.page"));
    sameFiles(got.file, expected, "200 MiB listing");
  }
  const m = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
  console.log(`200 MiB listing, ${samples} samples: JS heap ${m(before.usedSize)} before, peak ${m(peakHeap)}; ` +
    `array buffers peak ${m(peakBacking)}; module memory peak ${m(peakWasm)}; slowest answer ${slowest.toFixed(0)} ms`);
  check(samples >= 5, "too few samples of the heap during the run");
  check(peakHeap < 48 * MiB, `the JS heap reached ${m(peakHeap)}`);
  // Pieces already read wait for the garbage collector, which V8 runs as
  // their memory grows.
  check(peakBacking < 96 * MiB, `array buffers reached ${m(peakBacking)}`);
  check(peakWasm > 0 && peakWasm <= 2 * MiB, `the module's memory was ${m(peakWasm)}`);
  check(slowest < 3000, `the page took ${slowest.toFixed(0)} ms to answer during the run`);
  await context.close();
}

// Runs the example by paste and by drop and downloads it, recording every
// request the page makes.
async function offlineRun(browser, url, inWorker = false) {
  const context = inWorker ? await withoutSuspending(browser) : await browser.newContext({ acceptDownloads: true });
  const requests = [];
  context.on("request", (request) => requests.push(request.url()));
  const page = await openPage(context, url);
  const listing = fs.readFileSync(path.join(examplesDir, "sample.lst"));
  const annotated = fs.readFileSync(path.join(examplesDir, "sample.annotated.lst"));
  for (const how of ["drop", "paste"]) {
    const state = how === "drop"
      ? await dropBytes(page, "sample.lst", listing)
      : await pasteText(page, listing.toString("utf-8"));
    if (check(state === "done", `${url} by ${how}: the run ended ${state}`))
      check(fs.readFileSync((await download(page)).file).equals(annotated),
        `${url} by ${how}: the download is not sample.annotated.lst`);
  }
  const resources = await page.evaluate(() => performance.getEntriesByType("resource").map((r) => r.name));
  await context.close();
  // The download, and the worker's script, are blob: URLs of the page's own
  // making, not requests that leave it.
  const others = [...requests, ...resources].filter((r) => r !== url && !r.startsWith("blob:"));
  check(others.length === 0, `${url}: requests other than the page: ${others.join(", ")}`);
  check(requests.includes(url), `${url}: the page itself was not seen as a request`);
  console.log(`${url}${inWorker ? " (worker)" : ""}: ${requests.length} request(s), all of them the page or its own blobs`);
}

async function testOffline(browser) {
  await offlineRun(browser, pageURL);
  await offlineRun(browser, pageURL, true);
  // Served, the same page; the server answers every other path with 404,
  // which the request record would show.
  const server = http.createServer((request, response) => {
    if (request.url === "/ordnames.html") {
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      response.end(fs.readFileSync(pagePath));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    await offlineRun(browser, `http://127.0.0.1:${server.address().port}/ordnames.html`);
  } finally {
    server.close();
  }
}

// Lines annotated and lines with " (Unknown)", from the example's input and
// expected output.
function exampleCounts() {
  const split = (file) =>
    fs.readFileSync(path.join(examplesDir, file), "latin1").split("\n").map((l) => l.replace(/\r$/, ""));
  const input = split("sample.lst");
  const output = split("sample.annotated.lst");
  const added = output.filter((line, i) => line.length > (input[i] ?? "").length);
  return { lines: output.length - 1, annotated: added.length, unknown: added.filter((l) => l.endsWith(" (Unknown)")).length };
}

async function testScreens(browser) {
  const shots = path.resolve("web-screenshots");
  fs.mkdirSync(shots, { recursive: true });
  const shot = async (page, name) => {
    const file = path.join(shots, name);
    await page.screenshot({ path: file, fullPage: true });
    console.log(`screenshot ${file}`);
  };
  const visible = async (page, selector, what) =>
    check(await page.locator(selector).first().isVisible(), `${what}: ${selector} is not visible`);
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 800 } });

  // The empty page, and the way in by keyboard.
  let page = await openPage(context);
  // Listening from the start: the browser is told to hand file choosers
  // to the test, which takes a moment.
  let choosers = 0;
  page.on("filechooser", () => choosers++);
  for (const selector of ["h1", "#drop-zone", "label[for=file-input]", "#paste-box summary", "#status"])
    await visible(page, selector, "empty page");
  check((await page.textContent("#status")) === "No listing yet.", "empty page: no status");
  check(!(await page.locator("#download-line").isVisible()), "empty page: a download is offered");
  await shot(page, "empty.png");
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.id) === "file-input", "the first Tab does not reach the file chooser");
  await page.keyboard.press("Space");
  for (let waited = 0; choosers === 0 && waited < 5000; waited += 100)
    await new Promise((resolve) => setTimeout(resolve, 100));
  check(choosers === 1, "Space on the file chooser opens no chooser");
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.matches("#paste-box summary")), "the second Tab does not reach the paste box");
  await page.keyboard.press("Enter");
  check(await page.evaluate(() => document.getElementById("paste-box").open), "Enter does not open the paste box");
  await page.close();

  // A finished run of the example.
  page = await openPage(context);
  const counts = exampleCounts();
  const state = await chooseFile(page, path.join(examplesDir, "sample.lst"));
  check(state === "done", `the example ended ${state}`);
  for (const selector of ["#download", "#summary", "#counts", "#view", "#view ins", "#summary a[href^='#L']"])
    await visible(page, selector, "finished run");
  check((await page.textContent("#download")) === "Download sample.annotated.lst", "finished run: no download link for sample.annotated.lst");
  const countText = await page.textContent("#counts");
  check(countText === `${counts.lines} lines, ${counts.annotated} annotated, ${counts.unknown} of them (Unknown).`,
    `finished run: the counts say "${countText}", expected ${JSON.stringify(counts)}`);
  check(await page.locator("#view ins").count() === counts.annotated, "finished run: not every added name is marked");
  // Every link of the summary leads to its line in the view.
  const links = await page.locator("#summary a").evaluateAll((as) =>
    as.map((a) => document.querySelector(a.getAttribute("href")) !== null));
  check(links.length > 0 && links.every(Boolean), "finished run: a summary link leads nowhere");
  await page.evaluate(() => document.querySelectorAll("#summary details").forEach((d) => (d.open = true)));
  await shot(page, "finished.png");
  // Narrow windows, as at 200% zoom of a 1280 pixel window and on a phone:
  // nothing is cut off at the side.
  for (const width of [640, 320]) {
    await page.setViewportSize({ width, height: 800 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    check(overflow <= 0, `at ${width} pixels the page is ${overflow} pixels too wide`);
  }
  await shot(page, "narrow.png");
  await page.close();

  // An error: a file that changed on disk after it was chosen.
  page = await openPage(context);
  const changing = path.join(work, "changing.lst");
  const listing = "call far ptr imp KERNEL.3\r\n".repeat(100);
  fs.writeFileSync(changing, listing);
  const picker = await page.evaluateHandle(() => Object.assign(document.createElement("input"), { type: "file" }));
  await picker.setInputFiles(changing);
  // The browser learns the file's size and time when they are first asked
  // for; only then does a change count as one.
  check(await picker.evaluate((input) => input.files[0].size) === listing.length, "the chosen file has not its size");
  changeFile(changing, "changed\r\n");
  const failed = await finishedRun(page, () =>
    page.evaluate((input) => {
      const dropped = new DataTransfer();
      dropped.items.add(input.files[0]);
      document.getElementById("drop-zone").dispatchEvent(
        new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true }));
    }, picker));
  check(failed === "failed", `a changed file: the run ended ${failed}`);
  await visible(page, "#error", "error");
  const errorText = await page.textContent("#error");
  check(/^Error reading changing\.lst: the browser says “.+”\./.test(errorText), `error: the page says "${errorText}"`);
  // Nothing was read, so, as the command-line program writes nothing,
  // nothing is offered.
  check(/Nothing was read before the failure/.test(errorText), "error: the page does not say that nothing was read");
  check(!(await page.locator("#download-line").isVisible()), "error: an empty output is offered");
  await shot(page, "error.png");
  await page.close();
  await context.close();

  // The colours follow the system's setting.
  const background = async (scheme) => {
    const schemed = await browser.newContext({ colorScheme: scheme });
    const schemedPage = await openPage(schemed);
    const rgb = await schemedPage.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await schemed.close();
    const [r, g, b] = rgb.match(/\d+/g).map(Number);
    return (r + g + b) / 3;
  };
  check(await background("light") > 200, "the light scheme is not light");
  check(await background("dark") < 60, "the dark scheme is not dark");
}

const parts = { cases: testCases, large: testLarge, streaming: testStreaming, offline: testOffline, screens: testScreens };
if (!parts[mode]) {
  console.log(`unknown mode ${mode}; one of ${Object.keys(parts).join(", ")}`);
  process.exit(2);
}
const browser = await launch();
try {
  await parts[mode](browser);
} catch (error) {
  check(false, error.stack || String(error));
} finally {
  await browser.close();
}
console.log(failures ? `${mode}: ${failures} check(s) failed` : `${mode}: all checks passed`);
process.exit(failures ? 1 : 0);
