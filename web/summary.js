// The summary: the counts, each module's imports with their number of
// lines and first line, and the CSV of them all.

const summaryRowsShown = 1000;
// Each import as [module index, ordinal, count, first line, name or null].
function importEntries(got) {
  if (got.entries) return got.entries;
  const { keys, counts, lines } = got.imports;
  const names = new Map(got.names);
  got.entries = Array.from(keys, (key, i) => [key >> 16, (key << 16) >> 16, counts[i], lines[i], names.get(i) ?? null]);
  return got.entries;
}

function showSummary(got) {
  const imports = importEntries(got);
  const summary = $("summary");
  summary.append(element("p", { id: "counts" },
    `${plural(got.lines, "line", "lines")}, ${plural(got.annotated, "annotated", "annotated")}, ` +
    `${got.unknown.toLocaleString("en")} of them (Unknown).`));
  const byModule = got.modules.map(() => []);
  for (const entry of imports) byModule[entry[0]].push(entry);
  byModule.forEach((entries, m) => {
    if (entries.length === 0) return;
    entries.sort((a, b) => a[1] - b[1]);
    const total = entries.reduce((sum, e) => sum + e[2], 0);
    const body = element("tbody", {});
    const details = element("details", { className: "module" },
      element("summary", {}, `${got.modules[m]}: ${plural(entries.length, "import", "imports")}, ${plural(total, "call", "calls")}`),
      element("div", { className: "table-box" }, element("table", {},
        element("thead", {}, element("tr", {},
          element("th", { scope: "col" }, "Ordinal"), element("th", { scope: "col" }, "Name"),
          element("th", { scope: "col" }, "Lines"), element("th", { scope: "col" }, "First"))),
        body)));
    // The rows are made when the module is opened.
    const fill = () => {
      if (body.childElementCount) return;
      body.append(...entries.slice(0, summaryRowsShown).map((e) =>
        element("tr", {},
          element("td", { className: "ordinal" }, String(e[1])),
          element("td", {}, e[4] ?? "Unknown"),
          element("td", { className: "count" }, e[2].toLocaleString("en")),
          element("td", {}, element("a", { href: `#L${e[3]}`, className: "line-link" }, `line ${e[3].toLocaleString("en")}`)))));
      if (entries.length > summaryRowsShown)
        details.append(element("p", {}, `${plural(entries.length - summaryRowsShown, "more import is", "more imports are")} in the summary's CSV file.`));
    };
    details.addEventListener("toggle", () => details.open && fill());
    details.open = imports.length <= 30;
    if (details.open) fill();
    summary.append(details);
  });
  if (imports.length) {
    const csv = element("button", { type: "button", id: "csv" }, "Download the summary as CSV");
    csv.addEventListener("click", () => saveCSV(got));
    summary.append(element("p", {}, csv));
  }
  summary.hidden = false;
}

function saveCSV(got) {
  const rows = ["module,ordinal,name,lines,first line"];
  const sorted = [...importEntries(got)].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  for (const [module, ordinal, count, line, name] of sorted)
    rows.push(`${got.modules[module]},${ordinal},${name ?? "(Unknown)"},${count},${line}`);
  const link = element("a", {
    href: URL.createObjectURL(new Blob([rows.join("\r\n") + "\r\n"], { type: "text/csv" })),
    download: annotatedName(result.about.name, ".summary", ".csv"),
  });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
