// SPDX-License-Identifier: MIT
// The page: the engine loaded, then the console, the input line, the
// keypad and the panels wired to it, the session kept in the browser's
// storage as it goes, and the previous sessions offered. The panels and
// the files' code are loaded when first wanted, so that the page is ready
// sooner.
import { Engine } from './engine.js';
import { ConsoleView } from './console.js';
import { InputLine } from './inputline.js';
import { buildKeypad } from './keypad.js';
import { HistoryStore } from './history.js';
import { SessionLog, endedSessions, forget, logOf, whenText, whileHolding } from './sessionlog.js';
import { get, put } from './storage.js';

const $ = (id) => document.getElementById(id);
// Lets the browser answer the user before going on: with the scheduler's
// yield where there is one (a timer's wait grows to 4 ms when repeated).
const nextTask = () => (globalThis.scheduler?.yield ? globalThis.scheduler.yield()
  : new Promise((resume) => setTimeout(resume, 0)));

// A file's inputs replay in pieces of this many, and the page answers
// between stretches of this long; the console tells how far it is at most
// this often.
const replayedAtOnce = 500;
const busyFor = 50;
const toldEvery = 250;
const panelsKey = 'brantel.panels';
// As large as a session file may be (the engine refuses larger ones).
const largestFile = 16 * 1024 * 1024;

class Page {
  constructor(engine) {
    this.engine = engine;
    this.console = new ConsoleView($('console'), engine);
    this.history = new HistoryStore(engine);
    this.history.load();
    this.log = new SessionLog(engine);
    this.replaying = false;
    this.input = new InputLine({
      input: $('input'), form: $('inputForm'), preview: $('preview'), list: $('completions'), engine,
      history: this.history, evaluate: (text) => this.evaluate(text), trouble: (text) => this.trouble(text),
    });
    buildKeypad($('keypad'), this.input);
    // Made when first shown; a plot read from a file before then waits.
    this.variables = null;
    this.plot = null;
    this.loadedPlot = null;
    this.wireBar();
    this.wireFiles();
  }

  async variablesPanel() {
    if (!this.variables) {
      const { VariablesPanel } = await import('./variables.js');
      this.variables ??= new VariablesPanel({
        panel: $('variables'), tree: $('variablesTree'), filter: $('variablesFilter'), engine: this.engine,
        insert: (chain) => {
          this.input.insert(chain);
          this.input.input.focus();
        },
      });
    }
    return this.variables;
  }

  async plotPanel() {
    if (!this.plot) {
      const { PlotPanel } = await import('./plot.js');
      this.plot ??= new PlotPanel({
        panel: $('plot'), variable: $('plotVariable'), from: $('plotFrom'), to: $('plotTo'), curves: $('plotCurves'),
        addCurve: $('addCurve'), canvas: $('plotCanvas'), status: $('plotStatus'), engine: this.engine,
        edited: () => this.keep(), initial: this.loadedPlot,
      });
      this.loadedPlot = null;
    }
    return this.plot;
  }

  // Runs a typed line: its entry on the console, announced, kept. Not
  // while a file replays.
  evaluate(text) {
    if (this.replaying) return false;
    if (!this.history.add(text)) {
      this.trouble('Inputs are not saved to the history (is the browser\'s storage full?); this tab keeps them.');
    }
    const { entry, quit } = this.engine.run(text);
    this.changed();
    this.announce(entry);
    if (quit) this.end();
    return true;
  }

  // The session changed: whatever shows it reads it again, and it is kept.
  changed() {
    this.show();
    this.keep();
  }

  show() {
    this.console.update();
    this.variables?.refresh();
    this.plot?.draw();
  }

  keep() {
    if (!this.log.write()) {
      this.trouble('The session is not kept in this browser (its storage is full): save it to keep it.');
    }
  }

  announce(entry) {
    const region = $('announce');
    region.textContent = '';
    // A new text in a cleared region is read even when it repeats.
    requestAnimationFrame(() => {
      region.textContent = entry.failed ? `Error: ${entry.output}` : `${entry.output}`;
    });
  }

  trouble(text) {
    const note = $('trouble');
    note.textContent = text;
    note.hidden = false;
    clearTimeout(this.troubleTimer);
    this.troubleTimer = setTimeout(() => { note.hidden = true; }, 8000);
  }

  // exit or quit ran: this session takes no more input.
  end() {
    $('inputForm').hidden = true;
    $('keypad').hidden = true;
    $('ended').hidden = false;
    $('endedNew').focus();
  }

  newSession() {
    this.keep();
    this.engine.restart();
    this.log.restart();
    this.plot?.reset();
    this.loadedPlot = null;
    this.console.clear();
    $('inputForm').hidden = false;
    $('keypad').hidden = false;
    $('ended').hidden = true;
    this.changed();
    this.input.input.focus();
  }

  // Opens a session file's bytes, or continues an ended session's log.
  async openSession(bytes, name, mark, whole = false) {
    const { refusal, plot, waiting } = this.engine.open(bytes, name, mark, whole);
    if (refusal !== '') {
      this.trouble(refusal);
      return false;
    }
    if (plot && this.plot) this.plot.setPlot(plot, false);
    else if (plot) this.loadedPlot = plot;
    this.replaying = true;
    $('ok').disabled = true;
    try {
      let told = performance.now();
      for (let left = waiting; left > 0;) {
        const stretch = performance.now();
        while (left > 0 && performance.now() - stretch < busyFor) left = this.engine.replay(replayedAtOnce);
        if (left > 0 && performance.now() - told >= toldEvery) {
          this.console.progress(`${mark}: ${(waiting - left).toLocaleString('en')} of ${waiting.toLocaleString('en')} inputs run\u2026`);
          told = performance.now();
        }
        if (left > 0) await nextTask();
      }
    } finally {
      this.replaying = false;
      $('ok').disabled = false;
    }
    this.show();
    // A long file's log is written once the console shows it, after the
    // next frame (a typed line or leaving the page writes it sooner).
    requestAnimationFrame(() => setTimeout(() => this.keep(), 0));
    return true;
  }

  wireFiles() {
    const picker = $('filePicker');
    $('openFile').addEventListener('click', () => picker.click());
    picker.addEventListener('change', async () => {
      const [file] = picker.files;
      picker.value = '';
      if (file) await this.openFile(file);
    });
    const files = () => import('./files.js');
    $('saveFile').addEventListener('click', async () => (await files()).saveSession(this.engine));
    $('exportAs').addEventListener('change', (event) => {
      const kind = event.target.value;
      event.target.value = '';
      if (kind) files().then(({ exportSession }) => exportSession(this.engine, kind));
    });
    document.addEventListener('dragover', (event) => {
      if ([...event.dataTransfer.types].includes('Files')) event.preventDefault();
    });
    document.addEventListener('drop', async (event) => {
      const [file] = event.dataTransfer.files;
      if (!file) return;
      event.preventDefault();
      await this.openFile(file);
    });
    document.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      if (event.key === 's') {
        event.preventDefault();
        files().then(({ saveSession }) => saveSession(this.engine));
      } else if (event.key === 'o') {
        event.preventDefault();
        picker.click();
      }
    });
  }

  async openFile(file) {
    // One byte past the largest session file is enough to refuse a larger
    // one.
    const bytes = new Uint8Array(await file.slice(0, largestFile + 1).arrayBuffer());
    await this.openSession(bytes, file.name, `Opened ${file.name}`);
  }

  wireBar() {
    $('newSession').addEventListener('click', () => this.newSession());
    $('endedNew').addEventListener('click', () => this.newSession());
    // Which panels are shown is kept for the next visit.
    const kept = (() => {
      try {
        return JSON.parse(get(panelsKey) ?? '{}');
      } catch {
        return {};
      }
    })();
    const show = (button, panel, shown, visible) => {
      panel.hidden = !visible;
      button.setAttribute('aria-pressed', String(visible));
      $('side').hidden = $('variables').hidden && $('plot').hidden;
      kept[panel.id] = visible;
      shown();
    };
    const toggle = (button, panel, shown) => {
      button.addEventListener('click', () => {
        show(button, panel, shown, panel.hidden);
        put(panelsKey, JSON.stringify(kept));
      });
      if (kept[panel.id]) show(button, panel, shown, true);
    };
    toggle($('toggleVariables'), $('variables'), () => this.variablesPanel().then((panel) => panel.refresh()));
    toggle($('togglePlot'), $('plot'), () => this.plotPanel().then((panel) => panel.draw()));
  }

  // Replays an ended session's log into this one; the old log goes once
  // this session's log holds all of it.
  async continueSession(session) {
    const text = logOf(session.id);
    if (text === '') {
      this.trouble('That session is no longer there: another tab may have continued it.');
      return;
    }
    if (await this.openSession(text, 'session', `Continued the session of ${whenText(session.ended)}`, true)) {
      if (this.log.write()) forget(session.id);
    }
  }

  // Offers the sessions that ended (a reload, a closed tab) to continue.
  async offerEnded() {
    await this.log.held;
    const ended = await endedSessions(this.log.id);
    const bar = $('continueBar');
    if (ended.length === 0) {
      bar.hidden = true;
      return;
    }
    const describe = (session) => `${whenText(session.ended)} \u2014 ${session.inputs} input${session.inputs === 1 ? '' : 's'}: `
      + (session.inputs === 1 ? session.first : `${session.first} \u2026 ${session.last}`);
    const choice = $('continueChoice');
    if (ended.length === 1) {
      $('continueText').textContent = `Previous session from ${describe(ended[0])}`;
      choice.hidden = true;
    } else {
      $('continueText').textContent = `${ended.length} earlier sessions are kept; choose one to continue:`;
      choice.replaceChildren(...ended.map((session) => new Option(describe(session), session.id)));
      choice.hidden = false;
    }
    bar.hidden = false;
    $('continueButton').onclick = async () => {
      const session = ended.find((one) => one.id === (ended.length === 1 ? ended[0].id : choice.value));
      bar.hidden = true;
      if (!await whileHolding(session.id, () => this.continueSession(session))) {
        this.trouble('Another tab is continuing that session.');
      }
      this.input.input.focus();
    };
    $('dismissButton').onclick = () => {
      bar.hidden = true;
      this.input.input.focus();
    };
  }
}

async function start() {
  try {
    const engine = await Engine.load();
    const page = new Page(engine);
    window.brantelPage = page;
    $('loading').hidden = true;
    page.console.update();
    page.input.input.focus();
    // Since the page was asked for: what a user waits.
    document.documentElement.dataset.ready = String(Math.round(performance.now()));
    await page.offerEnded();
    window.addEventListener('pagehide', () => page.keep());
    // Kept for use offline, where the browser allows it.
    navigator.serviceWorker?.register('sw.js').catch(() => {});
  } catch (error) {
    $('loading').textContent = `Brantel Calc could not start: ${error.message ?? error}`;
  }
}

start();
