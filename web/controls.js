// The page's controls: the file chooser, the drop, the paste box, the
// prompt to save to a file, Stop, the copy, and the view's forms.

// Asks where to save the output, then runs. `large` says that the input
// was not meant to be saved but its output may be too large to download:
// the user may still choose the download.
function pendingSave(input, large = false) {
  const name = annotatedName(input.file ? input.file.name : "pasted.txt");
  // The run under way ends now: the prompt, or the picker, stands alone.
  run?.stop(true);
  clearResult();
  setState("asking");
  say(`Waiting for the choice of where to save ${name}.`);
  const pick = async () => {
    let handle;
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name });
    } catch (error) {
      if (error.name === "AbortError") {
        say("No file was chosen to save to; nothing was annotated.");
        setState("idle");
        return;
      }
      showError(`Error: the file to save to cannot be chosen: ${reasonOf(error)}`);
      setState("failed");
      return;
    }
    start(input, handle);
  };
  // The picker opens at once on a click; a drop or the file chooser
  // gives the page no user action to open it with, and it asks for one.
  if (!large && navigator.userActivation?.isActive) return pick();
  $("save-why").textContent = large
    ? `${input.file.name} is ${megabytes(input.file.size)}: its output may be more than the browser keeps for a download. `
    : "";
  $("save-name").textContent = name;
  $("download-anyway").hidden = !large;
  $("save-prompt").hidden = false;
  $("save-as").onclick = () => {
    $("save-prompt").hidden = true;
    pick();
  };
  $("download-anyway").onclick = () => {
    $("save-prompt").hidden = true;
    start(input);
  };
  $("save-as").focus();
}

function begin(input) {
  if (canSave && ($("save-choice").checked || (input.file && input.file.size > blobLimit)))
    return pendingSave(input, !$("save-choice").checked);
  start(input);
}

function startFiles(files) {
  if (!files || files.length === 0) {
    run?.stop(true);
    clearResult();
    say("Nothing was annotated.");
    showError("Error: what was dropped holds no file. Drop a listing file, or paste its text.");
    setState("failed");
    return;
  }
  const replaced = run !== null;
  begin({ file: files[0] });
  const notes = [];
  if (replaced) notes.push("The run before was stopped for this one.");
  if (files.length > 1)
    notes.push(`${files.length} files were given; only the first, ${files[0].name}, is annotated. Give the others one at a time.`);
  if (notes.length) notice(notes.join(" "));
}

$("file-input").addEventListener("change", (event) => {
  startFiles(event.target.files);
  event.target.value = "";
});
const largePaste = 1e6;
// A large paste is kept out of the box: a browser lays out a text box of
// millions of characters again at every change of the page, for seconds.
// The text is held here, as the clipboard gives it, until the run.
let heldPaste = null;
function holdPaste(text) {
  heldPaste = text;
  $("paste-text").value = "";
  $("paste-held-count").textContent = plural(text.length, "character", "characters");
  $("paste-held").hidden = text === null;
}
// Where the page may read the clipboard, a paste is read by the clipboard
// API, which brings the text over in the background; the paste event's own
// copy comes in one step, a quarter of a second for 50 MB.
let clipboardReadable = false;
navigator.permissions?.query({ name: "clipboard-read" }).then((status) => {
  clipboardReadable = status.state === "granted";
  status.addEventListener("change", () => (clipboardReadable = status.state === "granted"));
}, () => {});
function takePaste(box, pasted, from, to) {
  if (heldPaste === null && box.value.length - (to - from) + pasted.length <= largePaste) {
    // Small enough for the box: as if the browser had pasted it.
    box.setSelectionRange(from, to);
    if (!document.execCommand("insertText", false, pasted)) box.setRangeText(pasted, from, to, "end");
    return;
  }
  const before = heldPaste ?? box.value.slice(0, from);
  const after = heldPaste === null ? box.value.slice(to) : "";
  holdPaste(before + pasted + after);
}
$("paste-text").addEventListener("paste", (event) => {
  const box = event.target;
  const from = box.selectionStart;
  const to = box.selectionEnd;
  if (clipboardReadable) {
    event.preventDefault();
    navigator.clipboard.readText().then((pasted) => takePaste(box, pasted, from, to),
      () => say("The browser did not let the page read the clipboard; paste again, or choose a file."));
    return;
  }
  const pasted = event.clipboardData?.getData("text/plain") ?? "";
  if (heldPaste === null && box.value.length - (to - from) + pasted.length <= largePaste) return; // the box takes it
  event.preventDefault();
  takePaste(box, pasted, from, to);
});
$("paste-text").addEventListener("input", () => {
  if (heldPaste !== null) {
    heldPaste = null;
    $("paste-held").hidden = true;
  }
});
$("paste-clear").addEventListener("click", () => {
  heldPaste = null;
  $("paste-held").hidden = true;
  $("paste-text").focus();
});
$("paste-run").addEventListener("click", () => {
  const text = heldPaste ?? $("paste-text").value;
  if (text.length === 0) {
    run?.stop(true);
    clearResult();
    say("Nothing was annotated.");
    showError("Error: there is no text to annotate. Paste a listing into the box first.");
    setState("failed");
    return;
  }
  // A large text in an open box costs the browser dearly at every change
  // of the page as it runs: the box is closed (the text stays in it), and
  // the run handed over in a task of its own.
  if (text.length > largePaste) {
    $("paste-box").open = false;
    setTimeout(() => begin({ text }), 0);
    return;
  }
  begin({ text });
});
$("stop").addEventListener("click", () => run?.stop(false));
if (canSave) $("save-option").hidden = false;

$("copy").addEventListener("click", async () => {
  if (!result?.readable) return;
  const text = await result.readable.text();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Where the clipboard API is refused (as on some file:// pages),
    // the older way through a selection.
    const box = element("textarea", { value: text, readOnly: true });
    box.style.position = "fixed";
    box.style.opacity = "0";
    document.body.append(box);
    box.select();
    const copied = document.execCommand("copy");
    box.remove();
    if (!copied) {
      $("action-result").textContent = "The browser did not allow the copy; use the download.";
      return;
    }
  }
  $("action-result").textContent = `Copied the output (${plural(result.lines, "line", "lines")}) to the clipboard.`;
});

// The view's own controls: a summary link, the line box, the search, the
// switch to annotated lines only.
$("summary").addEventListener("click", (event) => {
  const link = event.target.closest("a.line-link");
  if (!link || !view) return;
  event.preventDefault();
  view.goTo(Number(link.getAttribute("href").slice(2)));
});
$("go-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const line = Number($("go-line").value);
  if (view && line >= 1) view.goTo(line);
});
$("only-annotated").addEventListener("change", (event) => view?.showOnlyAnnotated(event.target.checked));
// The Find box's search, onwards from the last match or the line at the
// top, or (`backward`) back from it, and what it found.
async function findFromBox(backward) {
  const needle = $("find-text").value;
  if (!view || !needle) return;
  const shown = view;
  const from = view.lastFound ?? view.currentLine() - (backward ? 0 : 1);
  const progress = (part) => {
    $("find-progress").textContent = `${Math.round(part * 100)}%`;
  };
  $("find-result").textContent = "Searching\u2026";
  const found = backward
    ? await view.findPrevious(needle, from, progress)
    : await view.find(needle, from, progress);
  $("find-progress").textContent = "";
  if (shown !== view || found < 0) return;
  view.lastFound = found || undefined;
  $("find-result").textContent = found
    ? `\u201c${needle}\u201d found on line ${found.toLocaleString("en")}.`
    : `\u201c${needle}\u201d is not in the ${view.onlyAnnotated ? "annotated lines" : "listing"}.`;
  view.found = found ? { line: found, needle } : null;
  if (found) await view.goTo(found, false);
}
$("find-form").addEventListener("submit", (event) => {
  event.preventDefault();
  findFromBox(false);
});
$("find-text").addEventListener("input", () => {
  if (view) view.lastFound = undefined;
});

// Dropping anywhere on the page, so that a missed drop does not open the
// file in place of the page.
const zone = $("drop-zone");
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = canRun ? "copy" : "none";
  if (canRun) zone.classList.add("over");
});
document.addEventListener("dragleave", (event) => {
  if (!event.relatedTarget) zone.classList.remove("over");
});
document.addEventListener("drop", (event) => {
  event.preventDefault();
  zone.classList.remove("over");
  if (canRun) startFiles(event.dataTransfer.files);
});
// Without the module nothing can run: no control that starts a run is
// offered as if it could.
if (!canRun) {
  for (const id of ["file-input", "paste-run", "paste-text", "save-choice"]) $(id).disabled = true;
  zone.classList.add("disabled");
  zone.setAttribute("aria-disabled", "true");
  zone.querySelector("p").textContent = "This browser cannot annotate a listing here.";
  showError(cannotRun);
}
