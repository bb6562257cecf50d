// SPDX-License-Identifier: MIT
// The engine in its WebAssembly module, called as plain functions: texts
// go in as UTF-8 through the module's input buffer, each after its length,
// and answers come out through its output buffer, structured ones as JSON
// (see web/engine/exports.cpp).
import createEngine from '../brantel-engine.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export const ExportFormat = Object.freeze({ html: 0, markdown: 1, text: 2 });

export class Engine {
  // Loads the module; `wasmBinary` may hand over its bytes (node, tests).
  // In the page, the module compiled while the page loaded is used.
  // `logStore` keeps the session's logs (see sessionlog.js).
  static async load(options = {}) {
    // Where that failed (a server that does not say application/wasm), the
    // loader fetches it again its own way.
    const compiled = options.wasmBinary ? null : await globalThis.brantelWasm?.catch(() => null);
    // The module lies beside the page, a folder above its code (bundled
    // with the loader, the loader's own idea of its folder would be ours).
    options = { locateFile: (name) => new URL(`../${name}`, import.meta.url).href, ...options };
    if (compiled) {
      options = {
        ...options,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        },
      };
    }
    return new Engine(await createEngine(options));
  }

  constructor(module) {
    this.module = module;
    // Where the module tells the output's place and size after each call.
    this.outputView = module._brantel_output_view() >>> 2;
  }

  // Writes the texts (or bytes) of a call into the input buffer, each after
  // its length, then the end mark: encoded straight into the module's
  // memory, in room for their longest encoding.
  put(...texts) {
    const most = texts.reduce((sum, text) => sum + 4 + (typeof text === 'string' ? 3 * text.length : text.length), 4);
    const at = this.module._brantel_input(most);
    if (at === 0) throw new Error('The engine has no memory left for this text.');
    const memory = this.module.HEAPU8;
    const view = new DataView(memory.buffer);
    let offset = at;
    for (const text of texts) {
      const room = memory.subarray(offset + 4, at + most);
      let written;
      if (typeof text === 'string') {
        written = encoder.encodeInto(text, room).written;
      } else {
        room.set(text);
        written = text.length;
      }
      view.setUint32(offset, written, true);
      offset += 4 + written;
    }
    view.setUint32(offset, 0xffffffff, true);
  }

  output() {
    const [at, size] = this.module.HEAPU32.subarray(this.outputView, this.outputView + 2);
    return decoder.decode(this.module.HEAPU8.subarray(at, at + size));
  }

  json() {
    const text = this.output();
    return text === '' ? null : JSON.parse(text);
  }

  // Runs a typed line, keeps it in the session's log and adds it to the
  // history: {entry (null, nothing run, while a file replays), quit, kept
  // (false when the storage refused the log's write), saved (whether the
  // history keeps it between visits), total (the entries now)}.
  run(typed) {
    this.put(typed);
    this.module._brantel_run();
    return this.json() ?? { entry: null, total: this.entryCount() };
  }

  // What the line would show: {shown, failed}, or null.
  preview(typed) {
    this.put(typed);
    this.module._brantel_preview();
    return this.json();
  }

  // The names completing the word before the cursor: {prefix, offers}.
  complete(beforeCursor) {
    this.put(beforeCursor);
    this.module._brantel_complete();
    return this.json() ?? { prefix: '', offers: [] };
  }

  // Variables: the global bindings, or the members of what `chain` names.
  rows(chain = '') {
    this.put(chain);
    this.module._brantel_rows();
    return this.json() ?? [];
  }

  // What the filter finds: the global bindings that match, and those with
  // members that match, each followed by the members found under it, in
  // depth-first order ({depth, leads} besides a row's fields).
  filteredRows(filter) {
    this.put(filter);
    this.module._brantel_filtered_rows();
    return this.json() ?? [];
  }

  // The curve at each of `xs`: {ys (NaN without a number), error}.
  sample(expression, variable, xs) {
    const at = this.module._brantel_xs(xs.length);
    new Float64Array(this.module.HEAPF64.buffer, at, xs.length).set(xs);
    this.put(expression, variable);
    const ys = this.module._brantel_sample();
    const values = ys === 0 ? new Float64Array(xs.length).fill(NaN)
      : new Float64Array(this.module.HEAPF64.buffer, ys, xs.length).slice();
    return { ys: values, error: this.output() };
  }

  // Keeps the plot with the session, and in its log; false when the
  // storage refused that.
  setPlot(plot) {
    const lines = [plot.variable, plot.from, plot.to];
    for (const curve of plot.curves) lines.push(curve.expression, curve.color ?? '');
    this.put(...lines.map((line) => line.replace(/[\r\n]+/g, ' ')));
    return this.module._brantel_set_plot() === 1;
  }

  // The plot drawn at a canvas's size (see web/engine/plotfigure.h).
  figure(width, height, charWidth, lineHeight) {
    this.module._brantel_plot_figure(width, height, charWidth, lineHeight);
    return this.json();
  }

  // The colour a new curve takes in turn.
  curveColor(index) {
    this.module._brantel_curve_color(index);
    return this.output();
  }

  plotText() {
    this.module._brantel_plot_text();
    return this.output();
  }

  fileText() {
    this.module._brantel_file_text();
    return this.output();
  }

  // What a session file's text holds: {inputs, first, last}.
  summary(text) {
    this.put(text);
    this.module._brantel_summary();
    return this.json() ?? { inputs: 0, first: '', last: '' };
  }

  // How an ended session with the log `text` is offered, as the window
  // offers it: {inputs, when: "today, 14:02", description: "today, 14:02
  // — 90 inputs: a = 3 … o.c"}. It ended at `ended` (milliseconds since
  // 1970).
  describeEnded(text, ended, now = new Date()) {
    const when = new Date(ended);
    const date = when.toLocaleDateString([], { dateStyle: 'short' });
    const separator = (1_000_000).toLocaleString().match(/\D+/)?.[0] ?? '';
    this.put(text, date, separator);
    const local = (d) => [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes()];
    this.module._brantel_describe_ended(...local(when), ...local(now));
    return this.json() ?? { inputs: 0, when: '', description: '' };
  }

  // Reads a session file (bytes or text) and begins replaying its inputs,
  // which replay() then runs piece by piece: {refusal, why, plot}.
  // Refused while another replays.
  open(file, name, mark) {
    this.put(file, name, mark);
    this.module._brantel_open();
    return this.json() ?? { refusal: 'The file cannot be read.', why: 'unreadable', plot: null };
  }

  // Begins to continue the ended session `id`, whose lock this tab holds:
  // {refusal, why ('', 'replaying', 'gone', 'held' or 'unreadable'), plot}.
  continueSession(id, mark) {
    this.put(id, mark);
    this.module._brantel_continue();
    return this.json() ?? { refusal: 'That session cannot be read.', why: 'unreadable', plot: null };
  }

  // Runs the next piece of the replay and keeps it in the log: {done,
  // total, ended, complete, kept}. Once ended, it was complete when every
  // input ran.
  replay() {
    this.module._brantel_replay();
    return this.json() ?? { done: 0, total: 0, ended: true, complete: false, kept: true };
  }

  // Starts the session's log in the storage; false when it refused.
  startLog() {
    return this.module._brantel_start_log() === 1;
  }

  // The session's log: {id, complete}.
  log() {
    const complete = this.module._brantel_log() === 1;
    return { id: this.output(), complete };
  }

  // The ids of the ended sessions to offer, newest first.
  ended() {
    this.module._brantel_ended();
    return this.output().split('\n').filter((id) => id !== '');
  }

  // The ended session a Continue was stopped in, or ''.
  stoppedContinue() {
    this.module._brantel_stopped_continue();
    return this.output();
  }

  // Whether a file's inputs are replaying.
  replaying() {
    return this.module._brantel_state() !== 0;
  }

  // Ends the replay after the current piece, with what ran kept.
  stop() {
    this.module._brantel_stop();
  }

  // The entries from `first` on: {entries, total}.
  entries(first) {
    const total = this.module._brantel_entries(first);
    return { entries: this.json() ?? [], total };
  }

  entryCount() {
    return this.module._brantel_entry_count();
  }

  exported(format) {
    this.module._brantel_export(format);
    return this.output();
  }

  // Starts afresh with a new log: {done, refusal (while a file replays),
  // unkept (part of the session is not in the storage: asked again with
  // evenIfUnkept, it is dropped)}.
  restart(evenIfUnkept = false) {
    const answer = this.module._brantel_restart(evenIfUnkept ? 1 : 0);
    return { done: answer === 0, refusal: answer === 1 ? this.output() : '', unkept: answer === 2 };
  }

  // The history (a typed line is added by run()).
  historyOlder(current) {
    this.put(current);
    this.module._brantel_history_older();
    return this.output();
  }

  historyNewer(current) {
    this.put(current);
    this.module._brantel_history_newer();
    return this.output();
  }

  // Entries kept from earlier sessions, oldest first.
  historyLoad(entries) {
    this.put(...entries);
    this.module._brantel_history_load();
  }

  // The largest file opened as a session, in bytes.
  get largestFile() {
    return this.module._brantel_largest_file();
  }

  get historyCapacity() {
    return this.module._brantel_history_capacity();
  }
}
