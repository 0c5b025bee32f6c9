// Every line that calls each import, for the summary, from the module's
// reports of its annotations (never from reading the output again). While
// the run goes, each annotation's import key and line go into two arrays
// that grow by doubling; at the end they are grouped by import, in the
// order of the lines. Memory is bounded: of each import the first
// callSitesPerImport lines are kept, and callSitesKept in all (8 bytes
// each while the run goes, 4 once grouped: 48 MiB at most, for the
// largest inputs); the counts stay exact, and the summary says where a
// list stops.

const callSitesPerImport = 65536;
const callSitesKept = 4 * MiB;

class CallSites {
  constructor() {
    this.keys = new Int32Array(4096);
    this.lines = new Uint32Array(4096);
    this.count = 0;
  }
  // `seen` is how many lines of this import there are so far, this one
  // included.
  add(key, line, seen) {
    if (seen > callSitesPerImport || this.count === callSitesKept) return;
    if (this.count === this.lines.length) {
      const size = Math.min(callSitesKept, 2 * this.lines.length);
      const keys = new Int32Array(size);
      keys.set(this.keys);
      this.keys = keys;
      const lines = new Uint32Array(size);
      lines.set(this.lines);
      this.lines = lines;
    }
    this.keys[this.count] = key;
    this.lines[this.count++] = line;
  }
  // The lines grouped by import: those of import i (in the order imports
  // first came) are lines[offsets[i]] to lines[offsets[i + 1] - 1].
  // `indexOf[key]` is the import's index; the arrays kept so far are let go.
  grouped(indexOf, imports) {
    const offsets = new Uint32Array(imports + 1);
    for (let k = 0; k < this.count; k++) offsets[indexOf[this.keys[k]] + 1]++;
    for (let i = 0; i < imports; i++) offsets[i + 1] += offsets[i];
    const next = offsets.slice(0, imports);
    const lines = new Uint32Array(this.count);
    for (let k = 0; k < this.count; k++) lines[next[indexOf[this.keys[k]]]++] = this.lines[k];
    this.keys = this.lines = null;
    return { offsets, lines };
  }
}
