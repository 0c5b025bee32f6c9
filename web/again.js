// Run again: the last input given, once more, by the button beside the
// status once a run has ended. A file is read as it is now; one changed on
// disk since it was chosen is refused by the browser, and the page says
// so (choose it again then). Pasted text is the text that was run, not
// what the box holds now. The view goes back to the line it was on.

let lastInput = null; // start() sets it

// What clearResult() calls: a result cleared has nothing to run again
// until a run starts.
function forgetLastInput() {
  lastInput = null;
  $("again").hidden = true;
}

function showRunAgain() {
  const button = $("again");
  const ended = ["done", "failed", "stopped"].includes(document.body.dataset.state);
  button.hidden = !(ended && lastInput);
  if (!button.hidden)
    button.textContent = lastInput.file ? `Annotate ${lastInput.file.name} again` : "Annotate the pasted text again";
}

new MutationObserver(showRunAgain).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });

$("again").addEventListener("click", () => {
  if (!lastInput) return;
  anchorWanted = lineInAddress();
  begin(lastInput);
});
