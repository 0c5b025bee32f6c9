// The address names a line of the view, as #L123. Opened with one, the
// page goes to that line once a run has made it; as the reader moves, the
// address follows (replacing itself, not adding to the history): it names
// the line marked while that is on screen, else the third line from the
// top, where "Go to line" puts a line, so that the address opens the view
// where it was. At the start of the listing the address names no line.

const anchorPattern = /^#L(\d+)$/;
const lineInAddress = () => Number(location.hash.match(anchorPattern)?.[1] ?? 0);
// A line to go to when the next run's view is shown.
let anchorWanted = lineInAddress();

function setAddressLine(line) {
  if (line === lineInAddress() && (line || !location.hash)) return;
  const url = `${location.pathname}${location.search}${line ? `#L${line}` : ""}`;
  try {
    history.replaceState(history.state, "", url);
  } catch {
    // A page whose address cannot be changed keeps it.
  }
}

function followAddress(line) {
  anchorWanted = 0;
  if (line > view.lines) {
    $("annotated-result").textContent =
      `The address names line ${line.toLocaleString("en")}, but the output has ${plural(view.lines, "line", "lines")}.`;
    return;
  }
  view.goTo(line, false).then(() => $("view").scrollIntoView({ block: "nearest" }));
}

// The line the view is on, from the rows drawn; 0 at the start.
function lineOnScreen() {
  const rows = [...document.querySelectorAll("#view .line[data-line]")];
  if (rows.length === 0) return -1;
  const box = $("view").getBoundingClientRect();
  const marked = markedLine();
  // A row more than half of which is on screen.
  const shown = (row) => {
    const r = row.getBoundingClientRect();
    const half = r.height / 2;
    return r.bottom > box.top + half && r.top < box.bottom - half;
  };
  const markedRow = marked && rows.find((row) => Number(row.dataset.line) === marked);
  if (markedRow && shown(markedRow)) return marked;
  const top = Math.max(0, rows.findIndex(shown));
  const first = view.onlyAnnotated ? view.bits.select(0) : 1;
  if (Number(rows[top].dataset.line) === first) return 0;
  return Number(rows[Math.min(rows.length - 1, top + 2)].dataset.line);
}

let addressTimer = 0;
new MutationObserver(() => {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(() => {
    if (anchorWanted || !viewShown()) return;
    const line = lineOnScreen();
    if (line >= 0) setAddressLine(line);
  }, 200);
}).observe($("view"), { childList: true, subtree: true });

// Once a run has shown its view, the line the address asked for.
new MutationObserver(() => {
  if (anchorWanted && ["done", "failed"].includes(document.body.dataset.state) && viewShown())
    followAddress(anchorWanted);
}).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });

addEventListener("hashchange", () => {
  const line = lineInAddress();
  if (!line) return;
  if (viewShown()) followAddress(line);
  else anchorWanted = line;
});
