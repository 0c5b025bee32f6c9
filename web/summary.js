// The summary: the counts, each module's imports with their number of
// lines and first line, every line of an import (its row opens to them),
// a filter by module or by import, and the CSV and JSON of them all.

const summaryRowsShown = 1000;
// Of an opened row, the lines shown at first and at each "more".
const siteLinksShown = 500;
// Each import as [module index, ordinal, count, first line, name or null,
// its index in the order imports first came].
function importEntries(got) {
  if (got.entries) return got.entries;
  const { keys, counts, lines } = got.imports;
  const names = new Map(got.names);
  got.entries = Array.from(keys, (key, i) => [key >> 16, (key << 16) >> 16, counts[i], lines[i], names.get(i) ?? null, i]);
  return got.entries;
}

// The lines kept of an import, in order (callsites.js).
function siteLines(got, entry) {
  const { siteOffsets, sites } = got.imports;
  return sites.subarray(siteOffsets[entry[5]], siteOffsets[entry[5] + 1]);
}

// Whether an import answers the filter (in lower case): its module's name
// or its own name holds it, or it is that import, as "KERNEL.3".
function importMatches(got, entry, wanted) {
  const module = got.modules[entry[0]].toLowerCase();
  if (module.includes(wanted) || (entry[4] ?? "(Unknown)").toLowerCase().includes(wanted)) return true;
  const reference = wanted.match(/^(.+?)[.:_ ](-?\d+)$/);
  return reference !== null && reference[1] === module && Number(reference[2]) === entry[1];
}

function showSummary(got) {
  const imports = importEntries(got);
  const summary = $("summary");
  summary.append(element("p", { id: "counts" },
    `${plural(got.lines, "line", "lines")}, ${plural(got.annotated, "annotated", "annotated")}, ` +
    `${got.unknown.toLocaleString("en")} of them (Unknown).`));
  const byModule = got.modules.map(() => []);
  for (const entry of imports) byModule[entry[0]].push(entry);
  const groups = [];
  if (imports.length) summary.append(summaryFilter(got, groups));
  byModule.forEach((entries, m) => {
    if (entries.length === 0) return;
    entries.sort((a, b) => a[1] - b[1]);
    const total = entries.reduce((sum, e) => sum + e[2], 0);
    const heading = element("summary", {});
    const body = element("tbody", {});
    const more = element("p", { hidden: true });
    const details = element("details", { className: "module" }, heading,
      element("div", { className: "table-box" }, element("table", {},
        element("thead", {}, element("tr", {},
          element("th", { scope: "col" }, "Ordinal"), element("th", { scope: "col" }, "Name"),
          element("th", { scope: "col" }, "Lines"), element("th", { scope: "col" }, "First"))),
        body)),
      more);
    const group = {
      details,
      entries,
      shown: entries,
      filled: false,
      // The heading, of all the module's imports or of those the filter lets through.
      title() {
        heading.textContent = group.shown === entries
          ? `${got.modules[m]}: ${plural(entries.length, "import", "imports")}, ${plural(total, "call", "calls")}`
          : `${got.modules[m]}: ${group.shown.length.toLocaleString("en")} of ${plural(entries.length, "import", "imports")}`;
      },
      // The rows are made when the module is opened.
      fill() {
        if (group.filled) return;
        group.filled = true;
        body.replaceChildren(...group.shown.slice(0, summaryRowsShown).map((e) => importRow(got, e)));
        const left = group.shown.length - summaryRowsShown;
        more.hidden = left <= 0;
        if (left > 0) more.textContent = `${plural(left, "more import is", "more imports are")} in the summary's CSV and JSON files.`;
      },
    };
    group.title();
    details.addEventListener("toggle", () => details.open && group.fill());
    details.open = imports.length <= 30;
    if (details.open) group.fill();
    summary.append(details);
    groups.push(group);
  });
  if (imports.length) {
    const csv = element("button", { type: "button", id: "csv" }, "Download the summary as CSV");
    csv.addEventListener("click", () => saveCSV(got));
    const json = element("button", { type: "button", id: "json" }, "Download the summary as JSON");
    json.addEventListener("click", () => saveJSON(got));
    summary.append(element("p", { className: "summary-files" }, csv, " ", json));
  }
  summary.hidden = false;
}

// The box that keeps only the imports of a module, or of a name.
function summaryFilter(got, groups) {
  const box = element("input", { type: "search", id: "summary-filter", autocomplete: "off", spellcheck: false });
  const said = element("span", { id: "summary-filter-result", role: "status" });
  let timer = 0;
  const apply = () => {
    const wanted = box.value.trim().toLowerCase();
    let matched = 0;
    for (const group of groups) {
      group.shown = wanted ? group.entries.filter((e) => importMatches(got, e, wanted)) : group.entries;
      matched += group.shown.length;
    }
    for (const group of groups) {
      group.details.hidden = group.shown.length === 0;
      group.title();
      group.filled = false;
      if (wanted && group.shown.length) group.details.open = matched <= 30 || groups.length === 1;
      if (group.details.open) group.fill();
    }
    said.textContent = !wanted ? ""
      : matched ? `${plural(matched, "import matches", "imports match")}.`
      : `No import matches \u201c${box.value.trim()}\u201d.`;
  };
  box.addEventListener("input", () => {
    clearTimeout(timer);
    timer = setTimeout(apply, 150);
  });
  box.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    clearTimeout(timer);
    apply();
  });
  return element("p", { id: "summary-filter-line" },
    element("label", { htmlFor: "summary-filter" }, "Show only the imports of a module or name"), " ", box, " ", said);
}

// A row of the table; its count opens, below it, every line of the import.
function importRow(got, e) {
  const reference = `${got.modules[e[0]]}.${e[1]}`;
  const toggle = element("button", { type: "button", className: "sites-toggle" }, e[2].toLocaleString("en"));
  toggle.setAttribute("aria-label", `${plural(e[2], "line calls", "lines call")} ${reference}`);
  toggle.setAttribute("aria-expanded", "false");
  const row = element("tr", {},
    element("td", { className: "ordinal" }, String(e[1])),
    element("td", {}, e[4] ?? "Unknown"),
    element("td", { className: "count" }, toggle),
    element("td", {}, element("a", { href: `#L${e[3]}`, className: "line-link" }, `line ${e[3].toLocaleString("en")}`)));
  let opened = null;
  toggle.addEventListener("click", () => {
    const open = !opened;
    toggle.setAttribute("aria-expanded", String(open));
    if (opened) {
      opened.remove();
      opened = null;
      return;
    }
    opened = element("tr", { className: "sites" }, siteCell(got, e, reference));
    row.after(opened);
  });
  return row;
}

// The lines of an import as links to the view, a few hundred at a time.
function siteCell(got, e, reference) {
  const lines = siteLines(got, e);
  const list = element("p", { className: "site-links" });
  const more = element("button", { type: "button" });
  let shown = 0;
  const showMore = () => {
    const end = Math.min(lines.length, shown + siteLinksShown);
    const links = [];
    for (let k = shown; k < end; k++)
      links.push(element("a", { href: `#L${lines[k]}`, className: "line-link" }, lines[k].toLocaleString("en")), " ");
    list.append(...links);
    shown = end;
    more.hidden = shown >= lines.length;
    more.textContent = `Show ${Math.min(siteLinksShown, lines.length - shown).toLocaleString("en")} more of the ${(lines.length - shown).toLocaleString("en")} left`;
  };
  more.addEventListener("click", () => {
    const first = shown;
    showMore();
    list.querySelectorAll("a")[first]?.focus();
  });
  showMore();
  const cell = element("td", { colSpan: 4 },
    element("p", { className: "sites-title" }, `${e[2] === 1 ? "The line that calls" : `The ${e[2].toLocaleString("en")} lines that call`} ${reference}` +
      `${e[4] ? ` (${e[4]})` : ""}:`),
    list, more);
  if (lines.length < e[2])
    cell.append(element("p", {}, `${lines.length ? `Only the first ${lines.length.toLocaleString("en")}` : "None"} of them ` +
      `${lines.length === 1 ? "is" : "are"} listed: the page keeps at most ${callSitesPerImport.toLocaleString("en")} lines ` +
      `of each import, and ${callSitesKept.toLocaleString("en")} in all.`));
  return cell;
}

// Offers a file the page made, as a download.
function offerFile(blob, name) {
  const link = element("a", { href: URL.createObjectURL(blob), download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const byModuleAndOrdinal = (got) => [...importEntries(got)].sort((a, b) => a[0] - b[0] || a[1] - b[1]);

function saveCSV(got) {
  const rows = ["module,ordinal,name,lines,first line"];
  for (const [module, ordinal, count, line, name] of byModuleAndOrdinal(got))
    rows.push(`${got.modules[module]},${ordinal},${name ?? "(Unknown)"},${count},${line}`);
  offerFile(new Blob([rows.join("\r\n") + "\r\n"], { type: "text/csv" }), annotatedName(result.about.name, ".summary", ".csv"));
}

// One import a line; `name` is null for an import the tables do not know,
// and `lines` holds all its lines unless the page kept fewer than `count`.
function saveJSON(got) {
  const parts = [`{"input":${JSON.stringify(result.about.name)},"lines":${got.lines},` +
    `"annotated":${got.annotated},"unknown":${got.unknown},"imports":[`];
  byModuleAndOrdinal(got).forEach((e, k) => parts.push(`${k ? "," : ""}\r\n{"module":${JSON.stringify(got.modules[e[0]])},` +
    `"ordinal":${e[1]},"name":${JSON.stringify(e[4])},"count":${e[2]},"lines":[${siteLines(got, e).join(",")}]}`));
  parts.push("\r\n]}\r\n");
  offerFile(new Blob(parts, { type: "application/json" }), annotatedName(result.about.name, ".summary", ".json"));
}
