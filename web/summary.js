// The summary: the counts, each module's imports with their number of
// lines, their first line and, on demand, every line that calls them (from
// the module's notes of the run); a filter by module, name or ordinal; and
// the CSV and JSON of them all.

const summaryRowsShown = 1000;
const siteLinksShown = 1000;
// Each import as [module index, ordinal, count, first line, name or null,
// index in the run's imports].
function importEntries(got) {
  if (got.entries) return got.entries;
  const { keys, counts, lines } = got.imports;
  const names = new Map(got.names);
  got.entries = Array.from(keys, (key, i) => [key >> 16, (key << 16) >> 16, counts[i], lines[i], names.get(i) ?? null, i]);
  return got.entries;
}

// The lines that call import `i`, in order.
function callSites(got, i) {
  const { sites, starts } = got.imports;
  return sites.subarray(starts[i], starts[i + 1]);
}

const lineLink = (line, text = `line ${line.toLocaleString("en")}`) =>
  element("a", { href: `#L${line}`, className: "line-link" }, text);

// A row of the table, and the row of its call sites below it when asked.
function importRow(got, entry) {
  const [, ordinal, count, first, name, index] = entry;
  const shown = name ?? "Unknown";
  const row = element("tr", {},
    element("td", { className: "ordinal" }, String(ordinal)),
    element("td", {}, shown),
    element("td", { className: "count" }),
    element("td", {}, lineLink(first)));
  if (count === 1) {
    row.cells[2].textContent = "1";
    return [row];
  }
  const toggle = element("button", { type: "button", className: "sites-toggle",
    title: `Every line that calls ${shown}` }, count.toLocaleString("en"));
  toggle.setAttribute("aria-expanded", "false");
  row.cells[2].append(toggle);
  let sitesRow = null;
  toggle.addEventListener("click", () => {
    if (sitesRow) {
      sitesRow.remove();
      sitesRow = null;
      toggle.setAttribute("aria-expanded", "false");
      return;
    }
    const lines = callSites(got, index);
    const links = [];
    for (const line of lines.subarray(0, siteLinksShown)) links.push(lineLink(line, line.toLocaleString("en")), " ");
    if (lines.length > siteLinksShown)
      links.push(`\u2026 ${plural(lines.length - siteLinksShown, "more line is", "more lines are")} in the summary's JSON file.`);
    sitesRow = element("tr", { className: "sites" },
      element("td", { colSpan: 4 }, element("span", { className: "sites-label" }, `The ${count.toLocaleString("en")} lines that call ${shown}: `), ...links));
    row.after(sitesRow);
    toggle.setAttribute("aria-expanded", "true");
  });
  return [row];
}

// Whether an entry is wanted by the filter's text (already lower case).
function entryMatches(got, entry, wanted) {
  if (!wanted) return true;
  const [module, ordinal, , , name] = entry;
  const lower = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  return lower(got.modules[module]).includes(wanted) || lower(name ?? "unknown").includes(wanted) ||
    String(ordinal) === wanted || lower(`${got.modules[module]}.${ordinal}`) === wanted;
}

function showSummary(got) {
  const imports = importEntries(got);
  const summary = $("summary");
  summary.append(element("p", { id: "counts" },
    `${plural(got.lines, "line", "lines")}, ${plural(got.annotated, "annotated", "annotated")}, ` +
    `${got.unknown.toLocaleString("en")} of them (Unknown).`));
  const byModule = got.modules.map(() => []);
  for (const entry of imports) byModule[entry[0]].push(entry);
  const modules = [];
  let filter = "";
  byModule.forEach((entries, m) => {
    if (entries.length === 0) return;
    entries.sort((a, b) => a[1] - b[1]);
    const total = entries.reduce((sum, e) => sum + e[2], 0);
    const body = element("tbody", {});
    const more = element("p", { hidden: true });
    const details = element("details", { className: "module" },
      element("summary", {}, `${got.modules[m]}: ${plural(entries.length, "import", "imports")}, ${plural(total, "call", "calls")}`),
      element("div", { className: "table-box" }, element("table", {},
        element("thead", {}, element("tr", {},
          element("th", { scope: "col" }, "Ordinal"), element("th", { scope: "col" }, "Name"),
          element("th", { scope: "col" }, "Lines"), element("th", { scope: "col" }, "First"))),
        body)),
      more);
    // The rows are made when the module is opened, and again when the
    // filter changes.
    let filled = null;
    const fill = () => {
      if (filled === filter) return;
      filled = filter;
      const wanted = entries.filter((e) => entryMatches(got, e, filter));
      body.replaceChildren(...wanted.slice(0, summaryRowsShown).flatMap((e) => importRow(got, e)));
      more.hidden = wanted.length <= summaryRowsShown;
      more.textContent = `${plural(wanted.length - summaryRowsShown, "more import is", "more imports are")} in the summary's CSV and JSON files.`;
    };
    details.addEventListener("toggle", () => details.open && fill());
    details.open = imports.length <= 30;
    if (details.open) fill();
    summary.append(details);
    modules.push({ details, entries, fill, opened: details.open });
  });
  if (imports.length) {
    const box = element("input", { type: "search", id: "summary-filter", autocomplete: "off", spellcheck: false });
    const found = element("span", { id: "summary-filter-result", role: "status" });
    box.addEventListener("input", () => {
      filter = box.value.trim().replace(/[A-Z]/g, (c) => c.toLowerCase());
      let shown = 0;
      for (const module of modules) {
        const matching = module.entries.filter((e) => entryMatches(got, e, filter)).length;
        module.details.hidden = matching === 0;
        module.details.open = filter ? matching > 0 : module.opened;
        if (module.details.open) module.fill();
        shown += matching;
      }
      found.textContent = filter ? `${plural(shown, "import", "imports")} of ${imports.length.toLocaleString("en")} shown.` : "";
    });
    summary.firstChild.after(element("p", { className: "summary-filter" },
      element("label", { htmlFor: "summary-filter" }, "Filter the imports (module, name or ordinal)"), " ", box, " ", found));
    const csv = element("button", { type: "button", id: "csv" }, "Download the summary as CSV");
    csv.addEventListener("click", () => saveCSV(got));
    const json = element("button", { type: "button", id: "json" }, "Download the summary as JSON");
    json.addEventListener("click", () => saveJSON(got));
    summary.append(element("p", {}, csv, " ", json));
  }
  summary.hidden = false;
}

const sortedEntries = (got) => [...importEntries(got)].sort((a, b) => a[0] - b[0] || a[1] - b[1]);

function saveFile(parts, type, name) {
  const link = element("a", {
    href: URL.createObjectURL(new Blob(parts, { type })),
    download: name,
  });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function saveCSV(got) {
  const rows = ["module,ordinal,name,lines,first line"];
  for (const [module, ordinal, count, line, name] of sortedEntries(got))
    rows.push(`${got.modules[module]},${ordinal},${name ?? "(Unknown)"},${count},${line}`);
  saveFile([rows.join("\r\n") + "\r\n"], "text/csv", annotatedName(result.about.name, ".summary", ".csv"));
}

// One object per import, with every line that calls it: made a piece at
// a time, as the lines of a large output run into millions.
function saveJSON(got) {
  const parts = ["[\n"];
  sortedEntries(got).forEach(([module, ordinal, count, , name, index], n) => {
    const head = JSON.stringify({ module: got.modules[module], ordinal, name: name ?? "(Unknown)", count });
    parts.push(`${n ? ",\n" : ""}  ${head.slice(0, -1)}, "lines": [`);
    const lines = callSites(got, index);
    for (let at = 0; at < lines.length; at += 65536)
      parts.push((at ? "," : "") + Array.prototype.join.call(lines.subarray(at, at + 65536), ","));
    parts.push("]}");
  });
  parts.push("\n]\n");
  saveFile(parts, "application/json", annotatedName(result.about.name, ".summary", ".json"));
}
