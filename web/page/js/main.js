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
import { LogStore } from './sessionlog.js';
import { get, put } from './storage.js';

const $ = (id) => document.getElementById(id);
// Lets the browser answer the user before going on: with the scheduler's
// yield where there is one (a timer's wait grows to 4 ms when repeated).
const nextTask = () => (globalThis.scheduler?.yield ? globalThis.scheduler.yield()
  : new Promise((resume) => setTimeout(resume, 0)));

// While a file's inputs replay, piece by piece as the engine cuts them,
// the console tells how far it is at most this often.
const toldEvery = 250;
const panelsKey = 'brantel.panels';

const notKept = 'The session is not kept in this browser (its storage is full): save it to keep it.';

class Page {
  constructor(engine, store) {
    this.engine = engine;
    this.store = store;
    this.console = new ConsoleView($('console'), engine);
    this.history = new HistoryStore(engine);
    this.history.load();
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

  // Runs a typed line: its entry on the console, announced, kept. The
  // engine runs nothing while a file replays: the line keeps its text.
  evaluate(text) {
    const { entry, quit, kept, saved, total } = this.engine.run(text);
    if (!entry) return false;
    if (!this.history.keep(text, saved)) {
      this.trouble('Inputs are not saved to the history (is the browser\'s storage full?); this tab keeps them.');
    }
    if (!kept) this.trouble(notKept);
    this.console.added(entry, total);
    this.variables?.refresh();
    this.plot?.draw();
    this.announce(entry);
    if (quit) this.end();
    return true;
  }

  show() {
    this.console.update();
    this.variables?.refresh();
    this.plot?.draw();
  }

  // Whether the storage holds all of the session; told to the user when
  // it does not. (The engine writes each change as it is made.)
  keep() {
    if (this.engine.log().complete) return true;
    this.trouble(notKept);
    return false;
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
    // What the storage refused is kept in this tab only: starting afresh
    // would lose it. (The storage may refuse after the engine wrote.)
    let answer = this.store.refused ? { refusal: '', unkept: true } : this.engine.restart();
    if (answer.unkept) {
      if (!window.confirm('Part of this session is not kept in this browser (is its storage full?). '
        + 'Start a new session all the same, and lose that part unless you save the session first?')) return;
      answer = this.engine.restart(true);
      if (answer.done) this.store.resume();
    }
    if (answer.refusal !== '') {
      this.trouble(answer.refusal);
      return;
    }
    this.plot?.reset();
    this.loadedPlot = null;
    this.console.clear();
    $('inputForm').hidden = false;
    $('keypad').hidden = false;
    $('ended').hidden = true;
    this.show();
    this.input.input.focus();
  }

  // Opens a session file's bytes; the engine refuses it while another
  // replays.
  async openSession(bytes, name) {
    const mark = `Opened ${name}`;
    const begun = this.engine.open(bytes, name, mark);
    if (begun.refusal !== '') {
      this.trouble(begun.refusal);
      return;
    }
    await this.replay(begun, mark);
  }

  // Runs the replay begun, piece by piece, each kept in the log as it
  // runs; the page answers between pieces, shows how far it is, and can
  // stop it. Returns its last piece.
  async replay(begun, mark) {
    if (begun.plot && this.plot) this.plot.setPlot(begun.plot, false);
    else if (begun.plot) this.loadedPlot = begun.plot;
    $('ok').disabled = true;
    let piece;
    let kept = true;
    try {
      let told = performance.now();
      for (piece = this.engine.replay(); !piece.ended; piece = this.engine.replay()) {
        kept &&= piece.kept;
        if (performance.now() - told >= toldEvery) {
          this.console.progress(`${mark}: ${piece.done.toLocaleString('en')} of ${piece.total.toLocaleString('en')} inputs run\u2026`);
          $('stopReplay').hidden = false;
          told = performance.now();
        }
        await nextTask();
      }
      kept &&= piece.kept;
    } finally {
      $('ok').disabled = false;
      $('stopReplay').hidden = true;
    }
    if (!kept) this.trouble(notKept);
    this.show();
    return piece;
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
    const bytes = new Uint8Array(await file.slice(0, this.engine.largestFile + 1).arrayBuffer());
    await this.openSession(bytes, file.name);
  }

  wireBar() {
    $('newSession').addEventListener('click', () => this.newSession());
    $('stopReplay').addEventListener('click', () => this.engine.stop());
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

  // Replays an ended session's log into this one, this tab holding its
  // lock; the old log goes once this session's log holds all of it, or
  // keeps the rest when the replay is stopped (and is offered again).
  async continueSession(session) {
    if (!await this.store.hold(session.id)) {
      this.trouble('Another tab is continuing that session.');
      return;
    }
    // As it is now: another tab may have continued it since it was offered.
    await this.store.refresh();
    const mark = `Continued the session of ${session.when}`;
    const begun = this.engine.continueSession(session.id, mark);
    if (begun.why !== '') {
      this.store.unlock(session.id);
      this.trouble(begun.why === 'gone' ? 'That session is no longer there: another tab may have continued it.'
        : begun.why === 'held' ? 'Another tab is continuing that session.' : begun.refusal);
      return;
    }
    const last = await this.replay(begun, mark);
    if (!last.complete) await this.offerEnded();
  }

  // Offers the sessions that ended (a reload, a closed tab) to continue.
  async offerEnded() {
    await this.store.refresh();
    const ended = this.engine.ended().map((id) => ({ id, ...this.engine.describeEnded(this.store.read(id) ?? '', this.store.endedAt(id)) }));
    const bar = $('continueBar');
    if (ended.length === 0) {
      bar.hidden = true;
      return;
    }
    const choice = $('continueChoice');
    if (ended.length === 1) {
      $('continueText').textContent = `Previous session from ${ended[0].description}`;
      choice.hidden = true;
    } else {
      $('continueText').textContent = `${ended.length} earlier sessions are kept; choose one to continue:`;
      choice.replaceChildren(...ended.map((session) => new Option(session.description, session.id)));
      choice.hidden = false;
    }
    bar.hidden = false;
    $('continueButton').onclick = async () => {
      const session = ended.find((one) => one.id === (ended.length === 1 ? ended[0].id : choice.value));
      bar.hidden = true;
      await this.continueSession(session);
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
    let page = null;
    const store = new LogStore((text) => page?.trouble(text));
    // The sessions are read while the engine loads, and the page is ready
    // without waiting for them: what is typed meanwhile goes into the log
    // once it starts.
    const opening = store.open();
    const engine = await Engine.load({ logStore: store });
    page = new Page(engine, store);
    window.brantelPage = page;
    $('loading').hidden = true;
    page.console.update();
    page.input.input.focus();
    // Since the page was asked for: what a user waits.
    document.documentElement.dataset.ready = String(Math.round(performance.now()));
    await opening;
    if (!engine.startLog()) page.trouble(notKept);
    await page.offerEnded();
    // The session kept, and the ended ones offered.
    document.documentElement.dataset.kept = String(Math.round(performance.now()));
    // Kept for use offline, where the browser allows it.
    navigator.serviceWorker?.register('sw.js').catch(() => {});
  } catch (error) {
    $('loading').textContent = `Brantel Calc could not start: ${error.message ?? error}`;
  }
}

start();
