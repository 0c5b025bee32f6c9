// Browser tests of ordnames.html in headless Chromium, one part per run:
//   node web_test.mjs MODE PAGE CASE_DIRECTORY LONG_CASE_DIRECTORY EXAMPLES [NATIVE]
// MODE is one of
//   cases      every case of the end-to-end table through the page, by file
//              drop and (where its bytes survive a text box) by paste, and
//              by drop again with the worker reading without suspending;
//              the download must be the expected output, byte for byte,
//              and the summary's counts those of the case
//   controls   on small inputs: stop, the save prompt (which stops a run
//              under way), a new file during a run, several files, an
//              empty paste, a small paste by Ctrl+V, nothing read, the
//              summary's links, its CSV, the copy; and on a listing of
//              1.3 million lines the view's keys and wheel (a line, a
//              screen), its position, search (with the match marked), line
//              box and switch to annotated lines; a browser without SIMD
//   large      a generated listing of 64 MiB by the file chooser, in both
//              read paths, against the native program's output, with the
//              longest task the page ran; a file that is cut short,
//              appended to or overwritten while it is read, in both paths;
//              the blob storage held full, then let go of; a real 50 MB
//              paste (Ctrl+V); and the time table: from handing over a
//              64 MiB CR LF listing to the download ready, the page in
//              both read paths against the browser's own floor
//              (floor.html) and the native program, median of 7
//   streaming  a 50 MiB and a 200 MiB listing in both read paths, sampling
//              the JS heap (DevTools protocol) and the module's memory,
//              which must stay bounded, with the renderer's peak memory,
//              which must not grow with the input, counting the status
//              line's announcements, and timing the page's answers
//   offline    from file:// (also reading without suspending) and from a
//              local server, no request but the page itself; served, the
//              output saved straight into a file in both read paths
//   screens    screenshots of the empty page, a finished run and an error,
//              checked for what must be on them; keyboard, narrow window,
//              200% zoom, dark scheme; axe before, during and after a run,
//              light and dark, at 360 pixels and at 200% zoom. They are
//              left in web-screenshots/ under the working directory.
//   features   what a reader of the listing uses: the keys (Ctrl+F, F3,
//              Shift+F3, Ctrl+G, N, Shift+N, Alt+Down), every line of an
//              import and the summary's filter, the summary as JSON, the
//              #L address, Run again; axe with all of them shown
// Chromium is ORDNAMES_CHROMIUM (run.sh finds it).
import { chromium } from "playwright-core";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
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

// What the tests watch on every page, from its start: the page's long
// tasks, the changes of its status line, when a listing was handed over
// and when the download was ready.
function watchThePage() {
  if (window.watched) return;
  const watch = (window.watched = { tasks: [], statusChanges: 0, givenAt: 0, readyAt: 0 });
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) watch.tasks.push([task.startTime, task.duration]);
  }).observe({ type: "longtask", buffered: true });
  document.addEventListener("DOMContentLoaded", () => {
    new MutationObserver((records) => (watch.statusChanges += records.length))
      .observe(document.getElementById("status"), { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => {
      if (document.getElementById("download").getAttribute("href") !== "#") watch.readyAt = performance.now();
    }).observe(document.getElementById("download"), { attributes: true, attributeFilter: ["href"] });
  });
  const given = () => (watch.givenAt = performance.now());
  document.addEventListener("change", (event) => event.target.id === "file-input" && given(), true);
  document.addEventListener("click", (event) => event.target.id === "paste-run" && given(), true);
  document.addEventListener("drop", given, true);
  document.addEventListener("paste", () => (watch.pastedAt = performance.now()), true);
}

// Starts watching afresh; then, after a run, the longest task since.
const rewatch = (page) => page.evaluate(() => {
  window.watched.tasks = [];
  window.watched.statusChanges = 0;
  window.watched.readyAt = 0;
});
const watched = (page) => page.evaluate(() => ({
  ...window.watched,
  longest: Math.max(0, ...window.watched.tasks.map((t) => t[1])),
  seconds: (window.watched.readyAt - window.watched.givenAt) / 1000,
}));

async function openPage(context, url = pageURL) {
  await context.addInitScript(watchThePage);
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
    () => ["done", "failed", "stopped"].includes(document.body.dataset.state), null, { timeout });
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
  if (bytes.length === 0) return "is empty, and the page refuses an empty paste";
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
function writeListing(file, size, crlfOnly = false) {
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
      text += line + (random(10) === 0 && !crlfOnly ? "\n" : "\r\n");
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
  const cutCases = [];
  for (const { name, input, output } of cases) {
    const fileName = `${name}.in`;
    const state = await dropBytes(page, fileName, input);
    if (check(state === "done", `${name} by drop: the run ended ${state}: ${await page.textContent("#error")}`)) {
      const got = await download(page);
      check(got.name === `${name}.annotated.in`, `${name} by drop: download named ${got.name}`);
      check(fs.readFileSync(got.file).equals(output), `${name} by drop: the download is not ${name}.out`);
      const counts = await page.textContent("#counts");
      check(counts === countsText(input, output), `${name} by drop: the summary says "${counts}", not "${countsText(input, output)}"`);
      // A Ctrl-Z ends the input: the page says where, and counts what came before.
      const status = await page.textContent("#status");
      const cut = input.indexOf(0x1a);
      const said = cut < 0 ? !/Ctrl-Z/.test(status)
        : status.startsWith(`Annotated ${fileName}: ${cut.toLocaleString("en")} ${cut === 1 ? "byte" : "bytes"} in, `) &&
          status.endsWith(` The input ends at a Ctrl-Z at byte ${(cut + 1).toLocaleString("en")} of ${input.length.toLocaleString("en")}; the rest was not read.`);
      check(said, `${name} by drop: the status says "${status}"`);
      if (cut >= 0) cutCases.push(name);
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
  console.log(`${cases.length} cases by drop, ${pasted} by paste; cut by a Ctrl-Z: ${cutCases.join(", ")}`);
  check(cutCases.length > 0, "no case is cut by a Ctrl-Z");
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

// The bytes read before a read error, as the page's error says.
function bytesReadBefore(errorText) {
  const said = errorText.match(/the first ([\d,]+) bytes? of/);
  return said ? Number(said[1].replaceAll(",", "")) : errorText.includes("Nothing was read") ? 0 : null;
}

// The native program's output for the first `count` bytes of `input`.
function nativePrefix(input, count, output) {
  const prefix = path.join(work, "prefix.lst");
  const fd = fs.openSync(input, "r");
  const bytes = Buffer.alloc(count);
  fs.readSync(fd, bytes, 0, count, 0);
  fs.closeSync(fd);
  fs.writeFileSync(prefix, bytes);
  runNative(prefix, output);
}

// The peak resident memory of the page's renderer process (its worker
// included), from the process's own record: the renderer that is new
// since `before`.
async function rendererPeak(browser, before) {
  try {
    const cdp = await browser.newBrowserCDPSession();
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    await cdp.detach();
    const ids = processInfo.filter((p) => p.type === "renderer" && !before.includes(p.id)).map((p) => p.id);
    let peak = 0;
    for (const id of ids) {
      const status = fs.readFileSync(`/proc/${id}/status`, "utf-8");
      peak = Math.max(peak, Number(status.match(/VmHWM:\s+(\d+) kB/)?.[1] ?? 0) * 1024);
    }
    return peak;
  } catch {
    return 0;
  }
}
async function renderers(browser) {
  try {
    const cdp = await browser.newBrowserCDPSession();
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    await cdp.detach();
    return processInfo.filter((p) => p.type === "renderer").map((p) => p.id);
  } catch {
    return [];
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const longTaskLimit = 200;

async function testLarge(browser) {
  if (!check(nativeProgram, "no native program given to compare with")) return;
  const input = path.join(work, "large.lst");
  const expected = path.join(work, "large.native");
  writeListing(input, 64 * MiB);
  runNative(input, expected);
  // The file that changes is large, so that the change comes long before
  // the page has read to its end.
  const source = path.join(work, "source.lst");
  writeListing(source, 256 * MiB);
  const paths = [["suspending", (b) => b.newContext({ acceptDownloads: true })], ["without suspending", withoutSuspending]];
  for (const [way, makeContext] of paths) {
    const context = await makeContext(browser);
    const page = await openPage(context);
    await rewatch(page);
    const state = await chooseFile(page, input, 300000);
    await new Promise((resolve) => setTimeout(resolve, 1000)); // and a while after
    const seen = await watched(page);
    if (check(state === "done", `64 MiB listing, ${way}: the run ended ${state}: ${await page.textContent("#error")}`)) {
      const got = await download(page, path.join(work, "large.page"));
      check(got.name === "large.annotated.lst", `64 MiB listing, ${way}: download named ${got.name}`);
      sameFiles(got.file, expected, `64 MiB listing, ${way}`);
      const first = await page.locator("#view .line").first().getAttribute("data-line");
      check(first === "1", `64 MiB listing, ${way}: the view does not start at line 1`);
    }
    console.log(`64 MiB listing, ${way}: longest task ${seen.longest.toFixed(0)} ms`);
    check(seen.longest <= longTaskLimit, `64 MiB listing, ${way}: a task of ${seen.longest.toFixed(0)} ms`);

    // A file that changes while it is read: never "done", and what is
    // offered is the native program's output for the bytes read.
    const changes = [
      ["cut short", (file) => fs.truncateSync(file, 30 * 1000 * 1000)],
      ["appended to", (file) => fs.appendFileSync(file, "more\r\n")],
      // Near the end, which the page has not read when the change comes.
      ["overwritten at the same size", (file) => {
        const fd = fs.openSync(file, "r+");
        fs.writeSync(fd, Buffer.alloc(MiB, "x"), 0, MiB, 250 * MiB);
        fs.closeSync(fd);
      }],
    ];
    const changing = path.join(work, "changing.lst");
    for (const [how, change] of changes) {
      fs.copyFileSync(source, changing);
      const what = `a file ${how} while read, ${way}`;
      const ended = await finishedRun(page, async () => {
        await page.setInputFiles("#file-input", changing);
        await page.waitForFunction(() => document.getElementById("progress").value > 2 * 1024 * 1024);
        change(changing);
        // The browser takes a file with another modification time than
        // when it was chosen as changed; within one tick of the clock a
        // change could go unseen.
        const longAgo = new Date("2000-01-01T00:00:00Z");
        fs.utimesSync(changing, longAgo, longAgo);
      }, 300000);
      const said = (await page.textContent("#error")) ?? "";
      if (!check(ended === "failed" && /^Error reading changing\.lst/.test(said), `${what}: the run ended ${ended}: "${said}"`)) continue;
      const read = bytesReadBefore(said);
      if (!check(read !== null && read < 256 * MiB, `${what}: the page does not say how much was read: "${said}"`)) continue;
      const offered = await page.locator("#download-line").isVisible();
      check(offered === read > 0, `${what}: ${offered ? "a" : "no"} download after ${read} bytes read`);
      if (read > 0 && offered) {
        check((await page.textContent("#download-note")) === "(partial output)", `${what}: the output is not marked partial`);
        nativePrefix(source, read, path.join(work, "prefix.native"));
        const got = await download(page, path.join(work, "prefix.page"));
        sameFiles(got.file, path.join(work, "prefix.native"), `${what}: the first ${read} bytes`);
      }
      console.log(`${what}: said so after ${read.toLocaleString("en")} bytes read, and offered their output`);
    }

    // The browser's storage for blobs held full (by blobs of the test's
    // own, in the page): the 64 MiB listing is annotated but cannot be
    // kept for a download, which the page says, never "done". Then, those
    // blobs let go of, the same listing: its "done" has a download that can
    // be read, as the page has the storage given back first.
    await page.evaluate(async () => {
      const piece = new Uint8Array(16 * 1024 * 1024).fill(0x41);
      window.heldBlobs = [];
      for (let i = 0; i < 64; i++) {
        const blob = new Blob([piece]);
        window.heldBlobs.push(blob);
        try {
          await blob.slice(blob.size - 1).arrayBuffer();
        } catch {
          break;
        }
      }
    });
    const full = await chooseFile(page, input, 300000);
    const fullSaid = `${await page.textContent("#status")} ${await page.locator("#error").isVisible() ? await page.textContent("#error") : ""}`;
    if (full === "done") {
      check(!(await page.locator("#view-note").textContent()).includes("cannot be read back"),
        `64 MiB listing with the blob storage full, ${way}: ${await page.textContent("#view-note")}`);
      sameFiles((await download(page, path.join(work, "full.page"))).file, expected, `64 MiB listing with the blob storage full, ${way}`);
    } else {
      check(full === "failed" && /could not keep the output/.test(fullSaid),
        `64 MiB listing with the blob storage full, ${way}: the run ended ${full}: "${fullSaid}"`);
    }
    await page.evaluate(() => (window.heldBlobs = null));
    const after = await chooseFile(page, input, 300000);
    if (check(after === "done", `64 MiB listing after the storage was let go of, ${way}: the run ended ${after}: ${await page.textContent("#error")}`)) {
      check(!(await page.locator("#view-note").textContent()).includes("cannot be read back"),
        `64 MiB listing after the storage was let go of, ${way}: ${await page.textContent("#view-note")}`);
      sameFiles((await download(page, path.join(work, "after.page"))).file, expected, `64 MiB listing after the storage was let go of, ${way}`);
    }
    console.log(`64 MiB listing, ${way}: with the blob storage full "${fullSaid}"; then ${after}`);
    await context.close();
  }

  // A large paste, for real: 50 MB put on the clipboard (CR LF line
  // ends, as a listing copied elsewhere has them) and pasted into the box
  // with Ctrl+V, then the button. Within 2 s from the paste to the
  // download, no long task, the native program's output; and again after
  // the download is clicked.
  {
    const context = await browser.newContext({ acceptDownloads: true });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const page = await openPage(context);
    const piece = fs.readFileSync(path.join(examplesDir, "sample.lst"), "latin1").replaceAll("\r\n", "\n");
    const times = Math.ceil(50e6 / piece.length);
    const pasted = path.join(work, "pasted.lst");
    fs.writeFileSync(pasted, piece.repeat(times), "latin1");
    runNative(pasted, path.join(work, "pasted.native"));
    await page.evaluate(([text, n]) => navigator.clipboard.writeText(text.replaceAll("\n", "\r\n").repeat(n)), [piece, times]);
    await page.evaluate(() => (document.getElementById("paste-box").open = true));
    await page.focus("#paste-text");
    await rewatch(page);
    await page.keyboard.press("Control+V");
    await page.waitForFunction(() => !document.getElementById("paste-held").hidden || document.getElementById("paste-text").value !== "");
    const state = await finishedRun(page, () => page.click("#paste-run"), 120000);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const seen = await watched(page);
    const fromPaste = (seen.readyAt - seen.pastedAt) / 1000;
    if (check(state === "done", `50 MB paste: the run ended ${state}: ${await page.textContent("#error")}`))
      sameFiles((await download(page, path.join(work, "pasted.page"))).file, path.join(work, "pasted.native"), "50 MB paste");
    await new Promise((resolve) => setTimeout(resolve, 500));
    const afterDownload = await watched(page);
    console.log(`50 MB paste by Ctrl+V: ${fromPaste.toFixed(2)} s from the paste to the download (${seen.seconds.toFixed(2)} s from the button), ` +
      `longest task ${seen.longest.toFixed(0)} ms, ${afterDownload.longest.toFixed(0)} ms with the download`);
    check(seen.pastedAt > 0 && fromPaste <= 2, `50 MB paste: ${fromPaste.toFixed(2)} s from the paste to the download`);
    check(afterDownload.longest <= longTaskLimit, `50 MB paste: a task of ${afterDownload.longest.toFixed(0)} ms`);
    await context.close();
  }

  // The time table: a 64 MiB CR LF listing, from handing it over to the
  // download ready, in both read paths, against the browser's own floor
  // (floor.html: every byte read by File.stream() and a blob made of as
  // many bytes) and the native program from file to file; the runs
  // alternate, median of 7. Reported, not checked: a time depends on the
  // machine and its load.
  const crlf = path.join(work, "crlf.lst");
  writeListing(crlf, 64 * MiB, true);
  const runs = 7;
  const nativeTimes = [];
  const floorContext = await browser.newContext();
  const floorPage = await floorContext.newPage();
  await floorPage.goto(pathToFileURL(path.join(path.dirname(new URL(import.meta.url).pathname), "floor.html")).href);
  const ways = [];
  for (const [way, makeContext] of paths) {
    const before = await renderers(browser);
    const context = await makeContext(browser);
    ways.push({ way, before, context, page: await openPage(context), times: [], longest: 0 });
  }
  const floors = { streamed: [], sliced: [] };
  for (let i = 0; i < runs; i++) {
    nativeTimes.push(runNative(crlf, path.join(work, "crlf.native")));
    await floorPage.evaluate(() => (window.floor = null));
    await floorPage.setInputFiles("#file", crlf);
    const floor = await (await floorPage.waitForFunction(() => window.floor, null, { timeout: 120000 })).jsonValue();
    floors.streamed.push(floor.streamed / 1000);
    floors.sliced.push(floor.sliced / 1000);
    for (const w of ways) {
      await rewatch(w.page);
      const state = await chooseFile(w.page, crlf, 300000);
      const seen = await watched(w.page);
      check(state === "done", `64 MiB CR LF listing, ${w.way}: the run ended ${state}`);
      w.times.push(seen.seconds);
      if (i === runs - 1) {
        const t = JSON.parse(await w.page.evaluate(() => document.body.dataset.timing));
        const [givenAt, readyAt] = await w.page.evaluate(() => [window.watched.givenAt, window.watched.readyAt].map((t) => t + performance.timeOrigin));
        console.log(`  ${w.way}, last run: the module began ${(t.at - givenAt).toFixed(0)} ms after the file was given, ran ${t.ran.toFixed(0)} ms ` +
          `(${t.waiting.toFixed(0)} ms waiting for slices, ${t.writing.toFixed(0)} ms handing the output on); the page had its result ` +
          `${(t.finished - t.at - t.ran).toFixed(0)} ms after (${(t.posted - t.at - t.ran).toFixed(0)} ms in the worker), and the download ${(readyAt - t.finished).toFixed(0)} ms after that`);
      }
      w.longest = Math.max(w.longest, seen.longest);
    }
  }
  await floorContext.close();
  const floor = median(floors.streamed);
  const native = median(nativeTimes);
  console.log(`time table (median of ${runs}), 64 MiB CR LF: the browser's floor ${floor.toFixed(3)} s by File.stream() ` +
    `(${median(floors.sliced).toFixed(3)} s by 8 MiB slices), the native program ${native.toFixed(3)} s`);
  console.log("  read path, page, against the floor, against the native program, peak renderer memory, longest task");
  for (const w of ways) {
    const peak = await rendererPeak(browser, w.before);
    const time = median(w.times);
    console.log(`  ${w.way}: ${time.toFixed(3)} s, ${(time / floor).toFixed(2)}x, ${(time / native).toFixed(1)}x, ` +
      `${peak ? `${(peak / MiB).toFixed(0)} MiB` : "unknown"}, ${w.longest.toFixed(0)} ms`);
    await w.context.close();
  }
}

// Memory that does not grow with the input, in both read paths: a 50 MiB
// and a 200 MiB listing, each in a page of its own, with the renderer's
// peak memory; and the run of 200 MiB sampled as below.
async function testStreaming(browser) {
  const paths = [["suspending", (b) => b.newContext({ acceptDownloads: true })], ["without suspending", withoutSuspending]];
  const small = path.join(work, "small.lst");
  writeListing(small, 50 * MiB);
  const input = path.join(work, "huge.lst");
  writeListing(input, 200 * MiB);
  if (nativeProgram) runNative(input, path.join(work, "huge.native"));
  for (const [way, makeContext] of paths) {
    const peaks = [];
    for (const [file, label] of [[small, "50 MiB"], [input, "200 MiB"]])
      peaks.push(await streamingRun(browser, way, makeContext, file, label));
    const m = (bytes) => `${(bytes / MiB).toFixed(0)} MiB`;
    console.log(`peak renderer memory, ${way}: ${m(peaks[0])} for 50 MiB, ${m(peaks[1])} for 200 MiB`);
    if (peaks[0] && peaks[1]) {
      check(peaks[1] < 448 * MiB, `200 MiB listing, ${way}: the renderer reached ${m(peaks[1])}`);
      check(peaks[1] < peaks[0] + 128 * MiB, `${way}: the renderer's memory grows with the input: ${m(peaks[0])} for 50 MiB, ${m(peaks[1])} for 200 MiB`);
    }
  }
}

// One run, sampling the JS heap, the array buffers and the module's memory
// and timing the page's answers; the renderer's peak memory.
async function streamingRun(browser, way, makeContext, input, label) {
  const renderersBefore = await renderers(browser);
  const context = await makeContext(browser);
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
      const asked = process.hrtime.bigint();
      const wasm = Number(await page.evaluate(() => document.body.dataset.wasmMemory ?? 0));
      slowest = Math.max(slowest, Number(process.hrtime.bigint() - asked) / 1e6);
      peakWasm = Math.max(peakWasm, wasm);
      samples++;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })();
  await rewatch(page);
  const state = await chooseFile(page, input, 400000);
  running = false;
  await sampler;
  const seen = await watched(page);
  const peakRenderer = await rendererPeak(browser, renderersBefore);
  const what = `${label} listing, ${way}`;
  if (check(state === "done", `${what}: the run ended ${state}: ${await page.textContent("#error")}`) && nativeProgram && input.endsWith("huge.lst")) {
    const expected = path.join(work, "huge.native");
    const got = await download(page, path.join(work, "huge.page"));
    sameFiles(got.file, expected, what);
  }
  const m = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
  console.log(`${what}, ${samples} samples: JS heap ${m(before.usedSize)} before, peak ${m(peakHeap)}; ` +
    `array buffers peak ${m(peakBacking)}; module memory peak ${m(peakWasm)}; slowest answer ${slowest.toFixed(0)} ms; ` +
    `${seen.statusChanges} status announcements; longest task ${seen.longest.toFixed(0)} ms; ` +
    `peak renderer memory ${peakRenderer ? m(peakRenderer) : "unknown"}`);
  // The run takes half a second or less; each sample waits on the page.
  check(samples >= (label === "200 MiB" ? 3 : 1), `${what}: too few samples of the heap during the run`);
  check(peakHeap < 48 * MiB, `the JS heap reached ${m(peakHeap)}`);
  check(peakBacking < 96 * MiB, `array buffers reached ${m(peakBacking)}`);
  check(peakWasm > 0 && peakWasm <= 2 * MiB, `the module's memory was ${m(peakWasm)}`);
  check(slowest < 3000, `the page took ${slowest.toFixed(0)} ms to answer during the run`);
  check(seen.statusChanges <= 30, `the status line changed ${seen.statusChanges} times`);
  check(seen.longest <= longTaskLimit, `${what}: a task of ${seen.longest.toFixed(0)} ms`);
  await context.close();
  return peakRenderer;
}

// Files of these bytes, dropped at once.
async function dropFiles(page, files) {
  await page.evaluate((list) => {
    const dropped = new DataTransfer();
    for (const [name, base64] of list)
      dropped.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    document.getElementById("drop-zone").dispatchEvent(
      new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, Buffer.from(bytes).toString("base64")]));
}

const startedRun = (page) => page.waitForFunction(() =>
  document.body.dataset.state === "running" && document.getElementById("progress").value > 0);

async function testControls(browser) {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]).catch(() => {});
  const page = await openPage(context);
  const listing = fs.readFileSync(path.join(examplesDir, "sample.lst"));
  const annotated = fs.readFileSync(path.join(examplesDir, "sample.annotated.lst"));
  const big = path.join(work, "big.lst");
  writeListing(big, 96 * MiB);

  // Stop: the run ends, and nothing is offered.
  await page.setInputFiles("#file-input", big);
  await startedRun(page);
  // Beside the bar: how far, how fast, how long yet.
  await page.waitForFunction(() => document.getElementById("progress-text").textContent !== "");
  const beside = await page.textContent("#progress-text");
  check(/^[\d.,]+ MB of [\d.,]+ MB, [\d.,]+ MB\/s, about [\d,]+ s left$/.test(beside), `beside the bar: "${beside}"`);
  await page.click("#stop");
  await page.waitForFunction(() => document.body.dataset.state === "stopped");
  check(/^Stopped: big\.lst was not annotated\.$/.test(await page.textContent("#status")), "stop: the status does not say so");
  check(!(await page.locator("#download-line").isVisible()) && !(await page.locator("#stop").isVisible()),
    "stop: a download or the stop button is still shown");

  // A file whose output may pass what the browser keeps for a download:
  // the page offers to save it to a file, and says so again if the
  // download is chosen all the same (a sparse file, stopped at once).
  // Given during a run, it stops that run first: the prompt stands alone.
  const huge = path.join(work, "huge.lst");
  fs.closeSync(fs.openSync(huge, "w"));
  fs.truncateSync(huge, 450 * 1000 * 1000);
  const longer = path.join(work, "longer.lst");
  fs.closeSync(fs.openSync(longer, "w"));
  fs.truncateSync(longer, 4000 * 1000 * 1000);
  await page.setInputFiles("#file-input", longer);
  await page.waitForFunction(() => !document.getElementById("save-prompt").hidden);
  await page.click("#download-anyway");
  await startedRun(page);
  await page.setInputFiles("#file-input", huge);
  await page.locator("#save-prompt").waitFor();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const asking = await page.evaluate(() => ({
    state: document.body.dataset.state,
    status: document.getElementById("status").textContent,
    notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent,
    shown: ["stop", "download-line", "summary", "view-section", "progress"].filter((id) => !document.getElementById(id).hidden),
  }));
  check(asking.state !== "running" && asking.shown.length === 0 && !/longer\.lst/.test(asking.status) &&
    /run before was stopped/.test(asking.notice),
    `the save prompt during a run: ${JSON.stringify(asking)}`);
  const offer = await page.textContent("#save-prompt");
  check(/^huge\.lst is 450 MB: its output may be more than the browser keeps for a download\. Choose where to save huge\.annotated\.lst/.test(offer),
    `a 450 MB listing: the page offers "${offer}"`);
  await page.click("#download-anyway");
  await page.waitForFunction(() => document.body.dataset.state === "running");
  const warned = await page.textContent("#notice");
  check(await page.locator("#notice").isVisible() && /more than the browser keeps for a download/.test(warned) &&
    /Save the output to a file as it is made/.test(warned), `a 450 MB listing: the page says "${warned}"`);
  await page.click("#stop");
  fs.rmSync(huge);
  fs.rmSync(longer);

  // A file given during a run replaces it; the page says so.
  await page.setInputFiles("#file-input", big);
  await startedRun(page);
  let state = await finishedRun(page, () => dropFiles(page, [["sample.lst", listing]]));
  check(state === "done" && (await page.textContent("#download")) === "Download sample.annotated.lst",
    `a file during a run: the run ended ${state}, offering "${await page.textContent("#download")}"`);
  check(/run before was stopped/.test(await page.textContent("#notice")), "a file during a run: the page does not say the run before was stopped");
  check(fs.readFileSync((await download(page)).file).equals(annotated), "a file during a run: the download is not the example's output");

  // Several files: the first is annotated, and the page says so.
  state = await finishedRun(page, () => dropFiles(page, [["sample.lst", listing], ["other.lst", listing]]));
  check(state === "done" && /2 files were given; only the first, sample\.lst, is annotated/.test(await page.textContent("#notice")),
    `two files: the run ended ${state}, the notice says "${await page.textContent("#notice")}"`);

  // An empty paste runs nothing.
  await page.evaluate(() => (document.getElementById("paste-box").open = true));
  await page.fill("#paste-text", "");
  state = await finishedRun(page, () => page.click("#paste-run"));
  check(state === "failed" && /no text to annotate/.test(await page.textContent("#error")) &&
    !(await page.locator("#download-line").isVisible()), `an empty paste: the run ended ${state}, or offers a download`);

  // Pasted text can be copied; the clipboard gets the output.
  state = await pasteText(page, listing.toString("utf-8"));
  if (check(state === "done" && await page.locator("#copy").isVisible(), "a paste: no copy button")) {
    await page.click("#copy");
    await page.waitForFunction(() => document.getElementById("action-result").textContent !== "");
    const said = await page.textContent("#action-result");
    const copied = await page.evaluate(() => navigator.clipboard.readText().catch((error) => `(unread: ${error.message})`));
    check(/^Copied the output/.test(said) && copied === annotated.toString("latin1"),
      `the copy: "${said}", the clipboard holds ${copied.length} characters, not the output`);
  }

  // A small listing pasted for real, by Ctrl+V: it goes into the box, as
  // the browser would put it there, and annotates as the file does.
  await page.evaluate((text) => navigator.clipboard.writeText(text), listing.toString("latin1"));
  await page.fill("#paste-text", "");
  await page.focus("#paste-text");
  await page.keyboard.press("Control+V");
  await page.waitForFunction(() => document.getElementById("paste-text").value !== "");
  check(await page.inputValue("#paste-text") === listing.toString("latin1").replaceAll("\r\n", "\n") && !(await page.locator("#paste-held").isVisible()),
    "a small paste by Ctrl+V: the box does not hold the listing");
  state = await finishedRun(page, () => page.click("#paste-run"));
  check(state === "done" && fs.readFileSync((await download(page)).file).equals(annotated), `a small paste by Ctrl+V: the run ended ${state}, or its download is not the example's output`);

  // A byte-order mark at a line's start stays in the view.
  await dropBytes(page, "bom.lst", Buffer.from("\ufeffcall imp KERNEL.3\r\n", "utf-8"));
  const bomLine = await page.textContent("#view .line .text");
  check(bomLine.startsWith("\u2039BOM\u203a"), `a byte-order mark: the view shows "${bomLine}"`);

  // The summary of a reference at the end of a 1 MiB line, as CSV.
  const longCase = fs.readFileSync(path.join(longCasesDir, "long_ref_at_end.in"));
  state = await dropBytes(page, "long.lst", longCase);
  const [csvDownload] = await Promise.all([page.waitForEvent("download"), page.click("#csv")]);
  const csv = fs.readFileSync(await csvDownload.path(), "latin1").split("\r\n");
  check(csvDownload.suggestedFilename() === "long.summary.csv", `the CSV is named ${csvDownload.suggestedFilename()}`);
  check(csv[0] === "module,ordinal,name,lines,first line" && csv.includes("KERNEL,3,GETVERSION,1,1"),
    `the CSV of a reference at the end of a long line: ${csv.slice(0, 4).join(" / ")}`);

  // The example: Enter on a summary link puts the focus on its line.
  state = await dropBytes(page, "sample.lst", listing);
  const link = page.locator("#summary a.line-link").first();
  const target = (await link.textContent()).replace(/\D/g, "");
  await link.focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement.classList.contains("line"));
  check(await page.evaluate(() => document.activeElement.dataset.line) === target, "a summary link: the focus is not on its line");


  // The view of a large output: the line box, the search and the
  // annotated lines alone.
  state = await chooseFile(page, big, 300000);
  check(state === "done", `96 MiB listing: the run ended ${state}`);
  const lineShown = (n) => page.locator(`#view .line[data-line="${n}"]`);
  await page.fill("#go-line", "1000000");
  await page.click("#go-form button");
  await page.waitForFunction(() => document.activeElement.dataset?.line === "1000000");
  const jumped = await lineShown(1000000).textContent();
  const bigLines = fs.readFileSync(big, "latin1").split("\n");
  check(jumped.includes(bigLines[999999].replace(/\r$/, "").slice(0, 40)), `line 1,000,000 shows "${jumped.slice(0, 60)}"`);
  // Every line can be reached, at any size (this output has millions of
  // lines, more than a scroll bar's range holds a pixel each): one line
  // per arrow, a screen per Page Down, the wheel by its pixels as lines,
  // Home and End; and the view says which lines are on screen.
  const topLine = () => page.evaluate(() => Number(document.querySelector("#view .line").dataset.line));
  const screen = await page.evaluate(() => Math.floor(document.getElementById("view").clientHeight / document.querySelector("#view .line").getBoundingClientRect().height));
  const moves = [];
  const moved = async (what, act, expected) => {
    const before = await topLine();
    await act();
    await page.waitForFunction((b) => Number(document.querySelector("#view .line").dataset.line) !== b, before, { timeout: 5000 }).catch(() => {});
    const after = await topLine();
    moves.push(`${what} ${after - before}`);
    check(expected(after - before, after), `${what} in a view of ${bigLines.length.toLocaleString("en")} lines moves ${after - before} lines (from line ${before})`);
  };
  await moved("ArrowDown", () => page.keyboard.press("ArrowDown"), (d) => d === 1);
  await moved("ArrowUp", () => page.keyboard.press("ArrowUp"), (d) => d === -1);
  await moved("PageDown", () => page.keyboard.press("PageDown"), (d) => d === screen);
  await moved("PageUp", () => page.keyboard.press("PageUp"), (d) => d === -screen);
  const rowPixels = await page.evaluate(() => document.querySelector("#view .line").getBoundingClientRect().height);
  await page.locator("#view").scrollIntoViewIfNeeded();
  await page.mouse.move(...await page.evaluate(() => { const r = document.getElementById("view").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }));
  await moved("the wheel (100 pixels)", () => page.mouse.wheel(0, 100), (d) => Math.abs(d - 100 / rowPixels) <= 1);
  await page.focus("#view");
  await moved("End", () => page.keyboard.press("End"), (d, at) => at > bigLines.length - 2 * screen - 2);
  const lastShown = await page.evaluate(() => Math.max(...[...document.querySelectorAll("#view .line")].map((l) => Number(l.dataset.line))));
  const outputLineCount = bigLines.length - (bigLines[bigLines.length - 1] === "" ? 1 : 0);
  check(lastShown === outputLineCount, `End: the last line drawn is ${lastShown}, not ${outputLineCount}`);
  const position = await page.textContent("#view-position");
  check(new RegExp(`^Lines [\\d,]+\u2013${outputLineCount.toLocaleString("en")} of ${outputLineCount.toLocaleString("en")}, 100%$`).test(position), `End: the position says "${position}"`);
  await moved("Home", () => page.keyboard.press("Home"), (d, at) => at === 1);
  console.log(`moves in the view of ${outputLineCount.toLocaleString("en")} lines, ${screen} to a screen: ${moves.join(", ")}`);
  await page.fill("#go-line", "1000000");
  await page.click("#go-form button");
  await page.waitForFunction(() => document.activeElement.dataset?.line === "1000000");

  // The search goes on from the line at the top of the view, through the
  // output, which has the names the input has not.
  const top = Number(await page.locator("#view .line").first().getAttribute("data-line"));
  await page.fill("#find-text", "getversion");
  await page.click("#find-form button");
  await page.waitForFunction(() => /found on line|is not in/.test(document.getElementById("find-result").textContent));
  const found = Number((await page.textContent("#find-result")).match(/line ([\d,]+)/)?.[1].replaceAll(",", ""));
  runNative(big, path.join(work, "big.native"));
  const outputLines = fs.readFileSync(path.join(work, "big.native"), "latin1").split("\r\n");
  const expectedFound = outputLines.findIndex((line, i) => i + 1 >= top && line.includes("GETVERSION")) + 1;
  check(found === expectedFound, `the search from line ${top} found line ${found}, not ${expectedFound}`);
  await page.waitForFunction((n) => document.querySelector(`#view .line[data-line="${n}"]`), found);
  check(/GETVERSION/.test(await lineShown(found).textContent()), `the line found, ${found}, does not hold the word`);
  // The match itself is marked within the line.
  const marked = await lineShown(found).locator("mark").allTextContents();
  check(marked.length === 1 && marked[0] === "GETVERSION", `the line found marks ${JSON.stringify(marked)}, not the match`);
  await page.check("#only-annotated");
  await page.waitForFunction(() => document.querySelectorAll("#view .line").length > 0 &&
    [...document.querySelectorAll("#view .line")].every((row) => row.querySelector("ins")));
  check(/annotated lines of/.test(await page.textContent("#view-note")), "annotated lines only: the view does not say so");
  await context.close();

  // A browser without WebAssembly SIMD: a plain message, and no run.
  const old = await browser.newContext();
  await old.addInitScript(() => {
    WebAssembly.validate = () => false;
  });
  const oldPage = await openPage(old);
  check(/lacks WebAssembly SIMD/.test(await oldPage.textContent("#error")) &&
    await oldPage.isDisabled("#file-input") && await oldPage.isDisabled("#paste-run") && await oldPage.isDisabled("#save-choice"),
    "without SIMD: no message, or the controls are still enabled");
  const zoneText = await oldPage.textContent("#drop-zone");
  check(!/Drop a listing/.test(zoneText) && await oldPage.getAttribute("#drop-zone", "aria-disabled") === "true",
    `without SIMD: the drop zone still invites a drop: "${zoneText.trim()}"`);
  await dropFiles(oldPage, [["sample.lst", listing]]);
  check(await oldPage.evaluate(() => document.body.dataset.state) === "idle" && /lacks WebAssembly SIMD/.test(await oldPage.textContent("#error")),
    "without SIMD: a drop starts a run or hides the message");
  await old.close();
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
  // One file, small, that allows nothing it does not need.
  const html = fs.readFileSync(pagePath, "utf-8");
  check(html.length < 200 * 1024, `the page is ${html.length} bytes`);
  const policy = html.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)?.[1] ?? "";
  for (const rule of ["default-src 'none'", "form-action 'none'", "base-uri 'none'"])
    check(policy.split("; ").includes(rule), `the page's policy lacks ${rule}: ${policy}`);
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
    const url = `http://127.0.0.1:${server.address().port}/ordnames.html`;
    await offlineRun(browser, url);
    await savedRuns(browser, url);
  } finally {
    server.close();
  }
}

// The output saved straight into a file, in both read paths. The file
// picker, which a headless browser cannot show, is stood in for by a file
// of the page's own private storage (which needs a page that is served):
// a real file handle, written through the same calls.
async function savedRuns(browser, url) {
  if (!nativeProgram) return;
  const input = path.join(work, "saved.lst");
  writeListing(input, 24 * MiB);
  runNative(input, path.join(work, "saved.native"));
  const expected = digest(path.join(work, "saved.native"));
  for (const [way, makeContext] of [["suspending", (b) => b.newContext()], ["without suspending", withoutSuspending]]) {
    const context = await makeContext(browser);
    await context.addInitScript(() => {
      window.showSaveFilePicker = async ({ suggestedName }) =>
        (await navigator.storage.getDirectory()).getFileHandle(suggestedName, { create: true });
    });
    const requests = [];
    context.on("request", (request) => requests.push(request.url()));
    const page = await openPage(context, url);
    if (!check(await page.locator("#save-choice").isVisible(), `saving, ${way}: no choice to save to a file`)) continue;
    await page.check("#save-choice");
    const state = await finishedRun(page, async () => {
      await page.setInputFiles("#file-input", input);
      // Where the way the listing came gave the page no user action to
      // open the picker with, it asks for a click first.
      await page.waitForFunction(() => !document.getElementById("save-prompt").hidden || document.body.dataset.state !== "idle");
      if (await page.locator("#save-as").isVisible()) await page.click("#save-as");
    }, 120000);
    const status = await page.textContent("#status");
    if (check(state === "done", `saving, ${way}: the run ended ${state}: ${await page.textContent("#error")}`)) {
      check(/saved to saved\.annotated\.lst\.$/.test(status), `saving, ${way}: the status says "${status}"`);
      check(!(await page.locator("#download-line").isVisible()), `saving, ${way}: a download is offered as well`);
      const saved = await page.evaluate(async () => {
        const file = await (await (await navigator.storage.getDirectory()).getFileHandle("saved.annotated.lst")).getFile();
        const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", await file.arrayBuffer()));
        return [...hash].map((b) => b.toString(16).padStart(2, "0")).join("");
      });
      check(saved === expected, `saving, ${way}: the file saved is not the native program's output`);
      check(await page.locator("#view .line").count() > 0, `saving, ${way}: no view of the file saved`);
    }
    check(requests.every((r) => r === url || r.startsWith("blob:")), `saving, ${way}: requests ${requests.join(", ")}`);
    console.log(`saved to a file, ${way}: the native program's output`);
    await context.close();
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
  const numbers = new Set(output.map((line, i) => (line.length > (input[i] ?? "").length ? i + 1 : 0)).filter(Boolean));
  return { lines: output.length - 1, annotated: added.length, unknown: added.filter((l) => l.endsWith(" (Unknown)")).length, added: numbers };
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
  check(await page.evaluate(() => document.activeElement.id) === "save-choice", "the second Tab does not reach the choice to save to a file");
  await page.keyboard.press("Tab");
  check(await page.evaluate(() => document.activeElement.matches("#paste-box summary")), "the third Tab does not reach the paste box");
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
  // The lines in the view have their added names marked, and no others.
  const rows = await page.locator("#view .line").evaluateAll((lines) =>
    lines.map((line) => [Number(line.dataset.line), line.querySelector("ins") !== null]));
  check(rows.length > 10 && rows.every(([n, marked]) => marked === counts.added.has(n)),
    "finished run: the view marks other lines than those annotated");
  // Every link of the summary leads to an annotated line.
  const links = await page.locator("#summary a.line-link").evaluateAll((as) => as.map((a) => Number(a.getAttribute("href").slice(2))));
  check(links.length > 0 && links.every((n) => counts.added.has(n)), "finished run: a summary link leads to a line not annotated");
  await page.evaluate(() => document.querySelectorAll("#summary details").forEach((d) => (d.open = true)));
  await shot(page, "finished.png");
  // Narrow windows, as at 200% zoom of a 1280 pixel window and on a phone:
  // nothing is cut off at the side.
  for (const width of [640, 360, 320]) {
    await page.setViewportSize({ width, height: 800 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    check(overflow <= 0, `at ${width} pixels the page is ${overflow} pixels too wide`);
    // No word of the summary's tables is broken across lines.
    const broken = await page.locator("#summary th, #summary td").evaluateAll((cells) => cells.filter((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1;
    }).map((cell) => cell.textContent));
    check(broken.length === 0, `at ${width} pixels these cells break: ${broken.slice(0, 5).join(", ")}`);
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
  check((await page.textContent("#status")) === "Nothing of changing.lst could be read.", "error: the status does not say nothing was read");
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
  await accessibility(browser);
}

// axe finds no violation before, during and after a run (and after one
// stopped), light and dark, at 360 pixels and at 200% zoom of a 1280 by
// 800 pixel window.
async function accessibility(browser) {
  const axe = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf-8");
  const big = path.join(work, "axe.lst");
  writeListing(big, 200 * MiB);
  const sizes = [["360 pixels", { width: 360, height: 740 }, 1], ["200% zoom", { width: 640, height: 400 }, 2]];
  let checked = 0;
  for (const scheme of ["light", "dark"]) {
    for (const [size, viewport, deviceScaleFactor] of sizes) {
      const context = await browser.newContext({ colorScheme: scheme, viewport, deviceScaleFactor });
      const page = await openPage(context);
      await page.evaluate(axe);
      const scan = async (when) => {
        const violations = await page.evaluate(async () =>
          (await window.axe.run(document, { resultTypes: ["violations"] })).violations.map((v) =>
            `${v.id} (${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join("; ")})`));
        checked++;
        check(violations.length === 0, `axe, ${scheme}, ${size}, ${when}: ${violations.join(", ")}`);
      };
      await scan("before a run");
      await page.setInputFiles("#file-input", big);
      await startedRun(page);
      await scan("during a run");
      check(await page.evaluate(() => document.body.dataset.state) === "running", `axe, ${scheme}, ${size}: the run ended before the scan did`);
      await page.click("#stop");
      await scan("after a stopped run");
      check(await chooseFile(page, path.join(examplesDir, "sample.lst")) === "done", "axe: the example did not run");
      await page.evaluate(() => document.querySelectorAll("#summary details").forEach((d) => (d.open = true)));
      await scan("after a run");
      await page.fill("#find-text", "user");
      await page.click("#find-form button[type=submit]");
      await page.waitForFunction(() => /found on line|is not in/.test(document.getElementById("find-result").textContent));
      await page.fill("#summary-filter", "kernel");
      await scan("after a search and with the summary filtered");
      const calls = Array.from({ length: 20 }, (_, i) => (i % 3 === 0 ? "call far ptr imp KERNEL.3" : `mov ax,${i}`));
      await dropBytes(page, "calls.lst", Buffer.from(calls.join("\r\n") + "\r\n", "latin1"));
      await page.click("#summary button.sites-toggle");
      await scan("with an import's call sites shown");
      await context.close();
    }
  }
  console.log(`axe: ${checked} scans, light and dark, at 360 pixels and 200% zoom, before, during and after a run`);
}


// --- What a reader of the listing uses ------------------------------------

// Whether the page takes a key (a keydown it prevents) from the element
// that has the focus.
const takesKey = (page, key, init = {}) => page.evaluate(([key, init]) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
}, [key, init]);
const focusedLine = (page) => page.evaluate(() => Number(document.activeElement.dataset?.line ?? 0));
const markedLine = (page) => page.evaluate(() => Number(document.querySelector("#view .line.target")?.dataset.line ?? 0));
const addressLine = (page) => page.evaluate(() => location.hash);
// The first line on screen in the view (more than half of it).
const topLine = (page) => page.evaluate(() => {
  const box = document.getElementById("view").getBoundingClientRect();
  const row = [...document.querySelectorAll("#view .line")].find((r) => r.getBoundingClientRect().bottom > box.top + r.getBoundingClientRect().height / 2);
  return Number(row?.dataset.line ?? 0);
});
// Long enough for the view to draw and the page to follow it.
const settled = () => new Promise((resolve) => setTimeout(resolve, 400));

// The example: its bytes, its output, and the lines of the output.
function example() {
  const listing = fs.readFileSync(path.join(examplesDir, "sample.lst"));
  const annotated = fs.readFileSync(path.join(examplesDir, "sample.annotated.lst"));
  const counts = exampleCounts();
  const outputLines = annotated.toString("latin1").split("\r\n");
  return {
    listing,
    annotated,
    counts,
    annotatedLines: [...counts.added].sort((a, b) => a - b),
    holding: (word) => outputLines.flatMap((line, i) => (line.toLowerCase().includes(word) ? [i + 1] : [])),
  };
}

// Goes to a line by the line box and waits for the focus on it.
async function goToLine(page, line) {
  await page.fill("#go-line", String(line));
  await page.click("#go-form button");
  await page.waitForFunction((n) => document.activeElement.dataset?.line === n, String(line));
}

async function testFeatures(browser) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 800 } });
  const sample = example();
  for (const part of [featureKeys, featureCallSites, featureJSON, featureAddress, featureRunAgain])
    await part(context, sample);
  await context.close();
  await featuresAccessibility(browser);
}

// The keys: the browser's while no listing is shown, the page's once one
// is; Find forwards and backwards, the line box, the annotated lines one
// after the other.
async function featureKeys(context, { listing, counts, annotatedLines: a, holding }) {
  const page = await openPage(context);
  for (const [key, init] of [["f", { ctrlKey: true }], ["F3", {}], ["g", { ctrlKey: true }], ["ArrowDown", { altKey: true }]])
    check(!(await takesKey(page, key, init)), `with no listing, the page takes ${JSON.stringify([key, init])}`);
  check(await dropBytes(page, "sample.lst", listing) === "done", "keys: the example did not run");
  await page.keyboard.press("Control+f");
  check(await page.evaluate(() => document.activeElement.id) === "find-text", "Ctrl+F does not go to Find");
  const kernel = holding("kernel");
  await page.keyboard.type("kernel");
  const findResult = async (press) => {
    await page.evaluate(() => (document.getElementById("find-result").textContent = ""));
    await page.keyboard.press(press);
    await page.waitForFunction(() => /found on line|is not in/.test(document.getElementById("find-result").textContent));
    return Number((await page.textContent("#find-result")).match(/line ([\d,]+)/)?.[1].replaceAll(",", "") ?? 0);
  };
  // From the top: the first, the next; back; back again wraps to the last.
  const found = [];
  for (const press of ["Enter", "F3", "Shift+F3", "Shift+F3", "F3"]) found.push(await findResult(press));
  const expectedFound = [kernel[0], kernel[1], kernel[0], kernel.at(-1), kernel[0]];
  check(kernel.length >= 3 && found.join() === expectedFound.join(),
    `Enter, F3, Shift+F3 twice, F3 found lines ${found.join(", ")}, not ${expectedFound.join(", ")}`);
  await settled();
  check(await markedLine(page) === kernel[0], "the line found is not marked");
  // Backwards too, the match is marked within its line.
  await findResult("Shift+F3");
  await settled();
  const match = await page.locator(`#view .line[data-line="${kernel.at(-1)}"] mark`).allTextContents();
  check(match.length > 0 && match.every((m) => m.toLowerCase() === "kernel"), `the match found backwards is marked as ${JSON.stringify(match)}`);
  await page.keyboard.press("Control+g");
  check(await page.evaluate(() => document.activeElement.id) === "go-line", "Ctrl+G does not go to the line box");

  // The annotated lines, one after the other, from the line marked.
  await goToLine(page, 1);
  const stepped = [];
  for (const press of ["n", "n", "Shift+N", "Alt+ArrowDown", "Alt+ArrowDown", "Alt+ArrowUp"]) {
    await page.keyboard.press(press);
    await settled();
    stepped.push(await focusedLine(page));
  }
  const expectedSteps = [a[0], a[1], a[0], a[1], a[2], a[1]];
  check(stepped.join() === expectedSteps.join(), `N, N, Shift+N, Alt+Down twice, Alt+Up went to lines ${stepped.join(", ")}, not ${expectedSteps.join(", ")}`);
  const step = await page.textContent("#annotated-result");
  check(step === `Annotated line 2 of ${counts.annotated}: line ${a[1]}.`, `the step is said as "${step}"`);
  await goToLine(page, a[0]);
  await page.keyboard.press("Shift+N");
  check(await page.textContent("#annotated-result") === `No annotated line before line ${a[0]}.`, "before the first annotated line the page does not say so");
  // In a box, N is a letter; the buttons do what the keys do.
  await page.focus("#find-text");
  check(!(await takesKey(page, "n")), "N in the Find box is taken");
  await page.click("#next-annotated");
  await settled();
  check(await markedLine(page) === a[1], `the button for the next annotated line went to ${await markedLine(page)}, not ${a[1]}`);
  await page.click("#previous-annotated");
  await settled();
  check(await markedLine(page) === a[0], "the button for the previous annotated line did not go back");
  await page.close();
  console.log(`keys: Find ${found.join(", ")}; annotated lines ${stepped.join(", ")}`);
}

// A listing whose imports have known lines: KERNEL.3 on every 7th line,
// USER.5 on every 11th of the others, GDI.9999 (no such name) on every
// 13th of the rest.
function callSiteListing(lines) {
  const text = [];
  const sites = { "KERNEL.3": [], "USER.5": [], "GDI.9999": [] };
  for (let i = 1; i <= lines; i++) {
    const reference = i % 7 === 0 ? "KERNEL.3" : i % 11 === 0 ? "USER.5" : i % 13 === 0 ? "GDI.9999" : null;
    if (reference) sites[reference].push(i);
    text.push(reference ? `1000:${i.toString(16).padStart(4, "0")}  call far ptr imp ${reference}` : "        mov ax,bx");
  }
  return { bytes: Buffer.from(text.join("\r\n") + "\r\n", "latin1"), sites };
}

// The summary's row of an import, and the row it opens.
const importRow = (page, reference) =>
  page.locator("#summary tr", { has: page.locator(`button[aria-label$=" ${reference}"]`) });
const openedRow = (page, reference) => importRow(page, reference).locator("xpath=following-sibling::tr[1][@class='sites']");

// Every line of an import, from its row; the filter by module or import;
// more lines of an import than the page keeps.
async function featureCallSites(context) {
  const page = await openPage(context);
  const { bytes, sites } = callSiteListing(400);
  check(await dropBytes(page, "sites.lst", bytes) === "done", "the listing of known lines did not run");
  for (const [reference, lines] of Object.entries(sites)) {
    const toggle = importRow(page, reference).locator("button.sites-toggle");
    check(await toggle.textContent() === String(lines.length), `${reference}: the row counts ${await toggle.textContent()}`);
    await toggle.click();
    check(await toggle.getAttribute("aria-expanded") === "true", `${reference}: the row does not say it is open`);
    const links = await openedRow(page, reference).locator("a.line-link").evaluateAll((as) =>
      as.map((link) => [link.textContent, link.getAttribute("href")]));
    check(links.map((l) => l[0]).join() === lines.join() && links.every(([text, href]) => href === `#L${text}`),
      `${reference}: the row opens to lines ${links.map((l) => l[0]).slice(0, 8).join(", ")}, not ${lines.slice(0, 8).join(", ")}`);
  }
  // A line of the list goes to the view, the focus on it; a second click
  // closes the row.
  const site = openedRow(page, "KERNEL.3").locator("a.line-link").nth(5);
  const siteLine = await site.textContent();
  await site.focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => document.activeElement.dataset?.line === n, siteLine);
  await importRow(page, "USER.5").locator("button.sites-toggle").click();
  check(await page.locator("#summary tr.sites").count() === 2, "a second click does not close the row");

  const filtered = async (text) => {
    await page.fill("#summary-filter", text);
    await page.press("#summary-filter", "Enter");
    return page.locator("#summary details.module:not([hidden]) tbody tr:not(.sites) td:first-child").evaluateAll((cells) =>
      cells.map((cell) => `${cell.closest("details").querySelector("summary").textContent.split(":")[0]}.${cell.textContent}`));
  };
  for (const [text, expected] of [["user", ["USER.5"]], ["getversion", ["KERNEL.3"]], ["gdi.9999", ["GDI.9999"]],
    ["(unknown)", ["GDI.9999"]], ["kernel.30", []], ["", ["GDI.9999", "KERNEL.3", "USER.5"]]]) {
    const shown = (await filtered(text)).sort();
    check(shown.join() === expected.join(), `the filter "${text}" shows ${shown.join(", ") || "nothing"}, not ${expected.join(", ") || "nothing"}`);
  }
  check(await page.textContent("#summary-filter-result") === "", "an empty filter still says something");
  await filtered("nothing");
  check(await page.textContent("#summary-filter-result") === "No import matches \u201cnothing\u201d.", "a filter that matches nothing does not say so");

  // More lines of an import than the page keeps: the first ones, said so.
  check(await dropBytes(page, "many.lst", Buffer.from("call far ptr imp KERNEL.91\r\n".repeat(70000))) === "done",
    "the listing of 70,000 calls did not run");
  await importRow(page, "KERNEL.91").locator("button.sites-toggle").click();
  const opened = openedRow(page, "KERNEL.91");
  const said = await opened.textContent();
  check(/Only the first 65,536 of them are listed: the page keeps at most 65,536 lines of each import, and [\d,]+ in all\./.test(said),
    `70,000 calls: the row says "${said.slice(-200)}"`);
  check(await opened.locator("a.line-link").count() === 500, "70,000 calls: not 500 lines shown at first");
  await opened.locator("button").click();
  check(await opened.locator("a.line-link").count() === 1000 &&
    await page.evaluate(() => document.activeElement.textContent) === "501",
    "70,000 calls: more does not show the next 500, with the focus on the first of them");
  await page.close();
  console.log("call sites: every line of each import, the filter, and the first 65,536 of 70,000 calls");
}

async function savedJSON(page) {
  const [offered] = await Promise.all([page.waitForEvent("download"), page.click("#json")]);
  return { name: offered.suggestedFilename(), json: JSON.parse(fs.readFileSync(await offered.path(), "utf-8")) };
}

// The summary as JSON: the listing of known lines, the example against its
// CSV, and an import with more lines than the page keeps.
async function featureJSON(context, { listing }) {
  const page = await openPage(context);
  const { bytes, sites } = callSiteListing(400);
  check(await dropBytes(page, "sites.lst", bytes) === "done", "the listing of known lines did not run");
  const { name, json } = await savedJSON(page);
  check(name === "sites.summary.json", `the JSON is named ${name}`);
  const names = { "KERNEL.3": "GETVERSION", "USER.5": "INITAPP", "GDI.9999": null };
  const expectedImports = Object.entries(sites).map(([reference, lines]) => {
    const [module, ordinal] = reference.split(".");
    return { module, ordinal: Number(ordinal), name: names[reference], count: lines.length, lines };
  });
  const byReference = (list) => [...list].sort((x, y) => `${x.module}.${x.ordinal}`.localeCompare(`${y.module}.${y.ordinal}`));
  const total = Object.values(sites).reduce((n, l) => n + l.length, 0);
  check(JSON.stringify({ ...json, imports: byReference(json.imports) }) ===
    JSON.stringify({ input: "sites.lst", lines: 400, annotated: total, unknown: sites["GDI.9999"].length, imports: byReference(expectedImports) }),
    `the JSON is ${JSON.stringify(json).slice(0, 300)}`);
  // The example's JSON holds what its CSV holds, in the same order.
  check(await dropBytes(page, "sample.lst", listing) === "done", "the example did not run");
  const [csvOffered] = await Promise.all([page.waitForEvent("download"), page.click("#csv")]);
  const csvRows = fs.readFileSync(await csvOffered.path(), "latin1").trim().split("\r\n").slice(1);
  const fromJSON = (await savedJSON(page)).json.imports.map((i) => `${i.module},${i.ordinal},${i.name ?? "(Unknown)"},${i.count},${i.lines[0]}`);
  check(fromJSON.length > 0 && csvRows.join("\n") === fromJSON.join("\n"), "the example's JSON does not hold what its CSV holds");
  // The count stays whole where the lines stop.
  check(await dropBytes(page, "many.lst", Buffer.from("call far ptr imp KERNEL.91\r\n".repeat(70000))) === "done",
    "the listing of 70,000 calls did not run");
  const many = (await savedJSON(page)).json.imports[0];
  check(many.count === 70000 && many.lines.length === 65536 && many.lines.every((n, i) => n === i + 1),
    `70,000 calls: the JSON has a count of ${many.count} and ${many.lines.length} lines`);
  await page.close();
  console.log("JSON: the imports, their counts and lines");
}

// The #L address: none at the start; it follows the view as the reader
// moves, with no history entry; it opens the view where it was, once the
// run has made the line; a line past the end is said so; an address
// given in the bar is followed.
async function featureAddress(context, { listing, counts, annotatedLines: a, holding }) {
  let page = await openPage(context);
  check(await dropBytes(page, "sample.lst", listing) === "done", "address: the example did not run");
  check(await addressLine(page) === "", `a run at the start of its listing: the address has ${await addressLine(page)}`);
  const historyLength = await page.evaluate(() => history.length);
  await goToLine(page, 1);
  await page.keyboard.press("n");
  await page.keyboard.press("n");
  await settled();
  check(await addressLine(page) === `#L${a[1]}`, `after two steps the address is "${await addressLine(page)}", not #L${a[1]}`);
  await page.fill("#find-text", "kernel");
  await page.click("#find-form button[type=submit]");
  await page.waitForFunction(() => /found on line/.test(document.getElementById("find-result").textContent));
  await settled();
  const kernel = holding("kernel").find((line) => line > a[1]);
  check(await addressLine(page) === `#L${kernel}`, `after a search the address is "${await addressLine(page)}", not #L${kernel}`);
  check(await page.evaluate(() => history.length) === historyLength, "moving in the view added to the history");
  // Scrolled by keys to the end, the line marked out of sight.
  await page.focus("#view");
  await page.keyboard.press("End");
  await settled();
  const top = await topLine(page);
  const address = await addressLine(page);
  check(top > 1 && /^#L\d+$/.test(address) && address !== `#L${kernel}`, `scrolled to line ${top}, the address is "${address}"`);
  await page.close();
  page = await openPage(context, `${pageURL}${address}`);
  check(await dropBytes(page, "sample.lst", listing) === "done", `the example at ${address} did not run`);
  await settled();
  check(await topLine(page) === top && await addressLine(page) === address,
    `opened at ${address}: the view is at line ${await topLine(page)}, not ${top}, and the address "${await addressLine(page)}"`);
  await page.close();

  page = await openPage(context, `${pageURL}#L40`);
  check(await dropBytes(page, "sample.lst", listing) === "done", "the example at #L40 did not run");
  await page.waitForFunction(() => document.querySelector("#view .line.target")?.dataset.line === "40");
  await settled();
  check(await addressLine(page) === "#L40", `after following #L40 the address is "${await addressLine(page)}"`);
  await page.evaluate(() => (location.hash = "#L20"));
  await page.waitForFunction(() => document.querySelector("#view .line.target")?.dataset.line === "20");
  await page.close();
  page = await openPage(context, `${pageURL}#L9999`);
  check(await dropBytes(page, "sample.lst", listing) === "done", "the example at #L9999 did not run");
  const past = await page.textContent("#annotated-result");
  check(past === `The address names line 9,999, but the output has ${counts.lines} lines.`, `#L9999 of ${counts.lines} lines: the page says "${past}"`);
  await page.close();
  console.log(`address: kept as the view moved, and opened at ${address} on line ${top} again`);
}

// Run again: the same file, the view back on its line; the same pasted
// text, not what the box holds now; nothing to run again after a failure
// with no input, nor while the page asks where to save.
async function featureRunAgain(context, { listing, annotated }) {
  const page = await openPage(context);
  check(!(await page.locator("#again").isVisible()), "before a run there is something to run again");
  check(await dropBytes(page, "sample.lst", listing) === "done", "run again: the example did not run");
  await goToLine(page, 33);
  await settled();
  check(await page.locator("#again").isVisible() && await page.textContent("#again") === "Annotate sample.lst again",
    `the button says "${await page.textContent("#again")}"`);
  // (finishedRun marks the page idle first, which hides the button.)
  const runAgain = () => finishedRun(page, () => page.evaluate(() => document.getElementById("again").click()));
  let state = await runAgain();
  check(state === "done" && /^Annotated sample\.lst:/.test(await page.textContent("#status")), `run again: the run ended ${state}`);
  check(fs.readFileSync((await download(page)).file).equals(annotated), "run again: the download is not the example's output");
  await page.waitForFunction(() => document.querySelector("#view .line.target")?.dataset.line === "33");
  state = await pasteText(page, listing.toString("utf-8"));
  await page.fill("#paste-text", "call far ptr imp KERNEL.3\n");
  check(await page.locator("#again").isVisible() && await page.textContent("#again") === "Annotate the pasted text again",
    `after a paste the button says "${await page.textContent("#again")}"`);
  state = await runAgain();
  check(state === "done" && fs.readFileSync((await download(page)).file).equals(annotated),
    `run again on a paste: the run ended ${state}, or its output is not that of the text pasted`);
  await page.fill("#paste-text", "");
  await finishedRun(page, () => page.click("#paste-run"));
  check(!(await page.locator("#again").isVisible()), "after an empty paste there is something to run again");
  // A file changed on disk since it was chosen: refused, and said so.
  const changing = path.join(work, "again.lst");
  fs.writeFileSync(changing, listing);
  check(await chooseFile(page, changing) === "done", "run again: the file to change did not run");
  changeFile(changing, "changed\r\n");
  state = await runAgain();
  const error = await page.textContent("#error");
  check(state === "failed" && /^Error reading again\.lst: /.test(error), `run again on a changed file: the run ended ${state}: "${error}"`);
  check(await dropBytes(page, "sample.lst", listing) === "done", "run again: the example did not run");
  const huge = path.join(work, "again-huge.lst");
  fs.closeSync(fs.openSync(huge, "w"));
  fs.truncateSync(huge, 450 * 1000 * 1000);
  await page.setInputFiles("#file-input", huge);
  await page.locator("#save-prompt").waitFor();
  check(!(await page.locator("#again").isVisible()), "while the page asks where to save there is something to run again");
  fs.rmSync(huge);
  await page.close();
  console.log("run again: a file, with the view on its line, and a paste");
}

// axe with every new control shown, light and dark, at 360 pixels and 200%
// zoom; the page no wider than the window.
async function featuresAccessibility(browser) {
  const axe = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf-8");
  const { listing } = example();
  let scans = 0;
  for (const scheme of ["light", "dark"])
    for (const [size, viewport, deviceScaleFactor] of [["360 pixels", { width: 360, height: 740 }, 1], ["200% zoom", { width: 640, height: 400 }, 2]]) {
      const context = await browser.newContext({ colorScheme: scheme, viewport, deviceScaleFactor });
      const page = await openPage(context);
      await page.evaluate(axe);
      check(await dropBytes(page, "sample.lst", listing) === "done", "axe: the example did not run");
      await page.locator("#summary button.sites-toggle").first().click();
      await page.fill("#summary-filter", "kernel");
      await page.press("#summary-filter", "Enter");
      await page.click("#next-annotated");
      await settled();
      check(await page.locator("#again").isVisible(), "axe: no button to run again");
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      check(overflow <= 0, `${scheme}, ${size}: the page is ${overflow} pixels too wide`);
      const violations = await page.evaluate(async () =>
        (await window.axe.run(document, { resultTypes: ["violations"] })).violations.map((v) =>
          `${v.id} (${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join("; ")})`));
      scans++;
      check(violations.length === 0, `axe, ${scheme}, ${size}, the features shown: ${violations.join(", ")}`);
      await context.close();
    }
  console.log(`features: axe clean in ${scans} scans`);
}

const parts = { cases: testCases, controls: testControls, large: testLarge, streaming: testStreaming, offline: testOffline, screens: testScreens,
  features: testFeatures };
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
