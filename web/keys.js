// The page's keys while the view shows a listing. The browser's own find
// sees only the rows drawn, so Ctrl+F goes to the page's Find, and F3 and
// Shift+F3 find the next and the previous match; Ctrl+G goes to the line
// box; N and Shift+N (in the listing) and Alt+Down and Alt+Up (anywhere)
// go to the next and the previous annotated line. With no listing shown,
// every key is the browser's.

const viewShown = () => view !== null && !view.closed && !$("view-section").hidden;

// The line the view is on: the line marked (gone to, found) while it is
// drawn, else none.
function markedLine() {
  return view.target && document.querySelector(`#view .line[data-line="${view.target}"]`) ? view.target : 0;
}

// The next (or previous) annotated line after (or before) the line marked,
// or the line at the top.
function goToAnnotated(forward) {
  if (!viewShown()) return;
  const bits = view.bits;
  const marked = markedLine();
  let line = 0;
  if (forward) {
    const after = marked || view.currentLine() - 1;
    const before = bits.rank(after + 1);
    if (before < bits.count) line = bits.select(before);
    $("annotated-result").textContent = line
      ? `Annotated line ${(before + 1).toLocaleString("en")} of ${bits.count.toLocaleString("en")}: line ${line.toLocaleString("en")}.`
      : `No annotated line after line ${after.toLocaleString("en")}.`;
  } else {
    const from = marked || view.currentLine();
    const before = bits.rank(from);
    if (before > 0) line = bits.select(before - 1);
    $("annotated-result").textContent = line
      ? `Annotated line ${before.toLocaleString("en")} of ${bits.count.toLocaleString("en")}: line ${line.toLocaleString("en")}.`
      : `No annotated line before line ${from.toLocaleString("en")}.`;
  }
  if (line) view.goTo(line);
}

// The previous match of the Find box, as "Find next" finds the next.
function findBackward() {
  if (viewShown()) findFromBox(true);
}

function focusField(id) {
  $(id).focus();
  $(id).select();
}

$("find-previous").addEventListener("click", findBackward);
$("next-annotated").addEventListener("click", () => goToAnnotated(true));
$("previous-annotated").addEventListener("click", () => goToAnnotated(false));

document.addEventListener("keydown", (event) => {
  if (event.defaultPrevented || !viewShown()) return;
  const { key, shiftKey, altKey } = event;
  const command = (event.ctrlKey || event.metaKey) && !altKey;
  const letter = key.length === 1 ? key.toLowerCase() : "";
  let action = null;
  if (command && !shiftKey && letter === "f") action = () => focusField("find-text");
  else if (command && !shiftKey && letter === "g") action = () => focusField("go-line");
  else if (key === "F3" && !command && !altKey)
    action = () => (!$("find-text").value ? focusField("find-text") : shiftKey ? findBackward() : $("find-form").requestSubmit());
  else if (altKey && !command && !shiftKey && (key === "ArrowDown" || key === "ArrowUp"))
    action = () => goToAnnotated(key === "ArrowDown");
  // A letter alone only in the listing, so that it never takes a key
  // meant for a box or for a screen reader elsewhere.
  else if (!command && !altKey && letter === "n" && $("view").contains(event.target))
    action = () => goToAnnotated(!shiftKey);
  if (!action) return;
  event.preventDefault();
  action();
});
