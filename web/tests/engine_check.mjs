// SPDX-License-Identifier: MIT
// The page's engine module under node, as the page calls it: results,
// errors (a build without WebAssembly exceptions compiles, then dies at
// the first error line), typed symbols, the preview, completion, the
// history walk, session files and export.
//   node web/tests/engine_check.mjs <site folder>
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const site = resolve(process.argv[2] ?? 'build-web/site');
const { Engine } = await import(pathToFileURL(join(site, 'js/engine.js')));
const wasmBinary = await readFile(join(site, 'brantel-engine.wasm'));
const load = () => Engine.load({ wasmBinary });

test('lines run, and an error line fails alone', async () => {
  const engine = await load();
  const rows = [
    ['1 + 2', '3', false],
    ['1/', 'near line 2: Value Error', true],
    ['x = 2 × π', '6.28318530717959', false],
    ['x − 1', '5.28318530717959', false],
    ['√(16) ÷ 2', '2', false],
    ['3\u00a0+\u202f4', '7', false],
    ['y', 'near line 7: Variable "y" is undefined', true],
    ['o = Object()', 'Object() {nativa code}', false],
    ['o.a = 3', '3', false],
  ];
  for (const [input, output, failed] of rows) {
    const { entry } = engine.run(input);
    assert.equal(entry.output, output, input);
    assert.equal(entry.failed, failed, input);
  }
  assert.equal(engine.run('x').entry.input, 'x');
  assert.deepEqual(engine.run('quit').quit, true);
});

test('the preview leaves the session as it was', async () => {
  const engine = await load();
  engine.run('a = 5');
  assert.deepEqual(engine.preview('a = a * 2'), { shown: '10', failed: false });
  assert.equal(engine.preview('   '), null);
  assert.equal(engine.run('a').entry.output, '5');
});

test('completion offers names and members with what they are', async () => {
  const engine = await load();
  engine.run('obj = Object()');
  engine.run('obj.alpha = 1');
  engine.run('obj.beta = 2');
  assert.deepEqual(engine.complete('1 + sq'), {
    prefix: 'sq', offers: [{ name: 'sqrt', description: 'square root' }],
  });
  assert.deepEqual(engine.complete('obj.').offers.map((offer) => offer.name), ['alpha', 'beta']);
  assert.equal(engine.complete('obj.al').offers[0].description, 'Number: 1');
  assert.deepEqual(engine.complete('12').offers, []);
});

test('the history walks as the window does', async () => {
  const engine = await load();
  engine.historyLoad(['old 1', 'old\n2']);
  assert.equal(engine.run('1+1').saved, true);
  assert.equal(engine.run('1+1').saved, false, 'the same input again');
  assert.equal(engine.run('9'.repeat(10_001)).saved, false, 'too long to keep between visits');
  engine.run('last');
  assert.equal(engine.historyOlder('draft'), 'last');
  engine.historyOlder('last');
  assert.equal(engine.historyOlder(''), '1+1');
  assert.equal(engine.historyOlder('1+1'), 'old\n2');
  assert.equal(engine.historyNewer('old\n2'), '1+1');
  engine.historyNewer('');
  engine.historyNewer('');
  assert.equal(engine.historyNewer('last'), 'draft');
});

test('a session file opens into the same console, plot and all', async () => {
  const engine = await load();
  engine.run('a = 2');
  engine.run('a +');
  engine.setPlot({ variable: 'x', from: '-pi', to: '2', curves: [{ expression: 'a*x', color: '#1f77b4' }] });
  const file = engine.fileText();
  assert.match(file, /^#!\/usr\/bin\/env -S brantel-calc-cli -f\na = 2\n# 2\n/);
  const again = await load();
  const { refusal, plot } = again.open(file, 'mine.calc', 'Opened mine.calc');
  assert.equal(refusal, '');
  assert.deepEqual(plot.curves, [{ expression: 'a*x', color: '#1f77b4' }]);
  assert.ok(again.replaying());
  assert.deepEqual(again.replay(), { done: 2, total: 2, ended: true, complete: true, kept: true });
  assert.ok(!again.replaying());
  const { entries, total } = again.entries(0);
  assert.equal(total, 2);
  assert.deepEqual(entries.map((entry) => [entry.input, entry.output, entry.note]),
    [['a = 2', '2', ''], ['a +', 'near line 2: Value Error', '']]);
  assert.match(again.exported(0), /Opened mine\.calc/);
  assert.equal(again.sample('a*x', 'x', [0, 1, 2]).ys.join(), '0,2,4');
  assert.equal(again.sample('1/', 'x', [0]).error, 'Value Error');
});

test('a million characters run and come back whole', async () => {
  const engine = await load();
  const long = '1+'.repeat(500_000) + '1';
  assert.equal(engine.run(long).entry.output, '500001');
  assert.equal(engine.entries(0).entries[0].input.length, long.length);
});

test('a file that is no session text is refused with its name', async () => {
  const engine = await load();
  const { refusal } = engine.open(new Uint8Array([0x31, 0xff, 0x0a]), 'odd.calc', 'Opened odd.calc');
  assert.equal(refusal, 'odd.calc is not UTF-8 text.');
  assert.ok(!engine.replaying());
  assert.equal(engine.entryCount(), 0);
});

test('while a file replays, nothing else runs and nothing takes its place', async () => {
  const engine = await load();
  const file = `${Array.from({ length: 5000 }, (_, i) => `v${i} = ${i}`).join('\n')}\n`;
  assert.equal(engine.open(file, 'long.calc', 'Opened long.calc').refusal, '');
  const wait = 'A session is being opened: wait until all its inputs have run.';
  assert.equal(engine.run('typed = 1').entry, null);
  assert.equal(engine.restart().refusal, wait);
  assert.equal(engine.open('1\n', 'other.calc', 'Opened other.calc').refusal, wait);
  let piece;
  do piece = engine.replay(); while (!piece.ended);
  assert.deepEqual(piece, { done: 5000, total: 5000, ended: true, complete: true, kept: true });
  assert.equal(engine.run('v4999').entry.output, '4999');
  assert.ok(engine.restart().done);
  // A stopped replay ends incomplete, with what ran kept.
  engine.open(file, 'long.calc', 'Opened long.calc');
  engine.stop();
  assert.deepEqual(engine.replay(), { done: 0, total: 5000, ended: true, complete: false, kept: true });
  assert.equal(engine.replay().complete, false);
});

test('a log is summed up from its own text', async () => {
  const engine = await load();
  engine.run('a = 1');
  engine.run('a + 1');
  assert.deepEqual(engine.summary(engine.fileText()), { inputs: 2, first: 'a = 1', last: 'a + 1' });
  assert.deepEqual(engine.summary(''), { inputs: 0, first: '', last: '' });
});

// Logs in memory, with locks that the tabs (modules) sharing it hold.
class MemoryStore {
  logs = new Map();
  notes = new Map();
  locks = new Set();
  made = 0;
  clock = 0;
  modified = new Map();
  list() {
    return [...this.logs.keys()].sort((a, b) => this.modified.get(b) - this.modified.get(a))
      .map((id) => `${id} ${Buffer.byteLength(this.logs.get(id))} ${this.modified.get(id)}`).join('\n');
  }
  newId() { return `log${++this.made}`; }
  read(id) { return this.logs.get(id) ?? null; }
  exists(id) { return this.logs.has(id); }
  append(id, text) { return this.replace(id, (this.logs.get(id) ?? '') + text); }
  replace(id, text) {
    this.logs.set(id, text);
    this.modified.set(id, ++this.clock);
    return true;
  }
  remove(id) { this.logs.delete(id); this.notes.delete(id); return true; }
  note(id) { return this.notes.get(id) ?? null; }
  writeNote(id, text) { this.notes.set(id, text); return true; }
  removeNote(id) { this.notes.delete(id); return true; }
  lock(id) {
    if (this.locks.has(id)) return false;
    this.locks.add(id);
    return true;
  }
  unlock(id) { this.locks.delete(id); return true; }
  held(id) { return this.locks.has(id); }
}

test('a tab ends, and the next continues its session through the shared keeper', async () => {
  const logStore = new MemoryStore();
  const first = await Engine.load({ wasmBinary, logStore });
  // What runs before the log starts goes into it when it does.
  first.run('a = 1');
  assert.ok(first.startLog());
  first.run('a + 1');
  assert.ok(first.log().complete);
  // The tab is closed: its locks go.
  logStore.locks.clear();
  const next = await Engine.load({ wasmBinary, logStore });
  assert.ok(next.startLog());
  const [id] = next.ended();
  assert.equal(next.ended().length, 1);
  assert.deepEqual(next.describeEnded(logStore.read(id), Date.now()).inputs, 2);
  const begun = next.continueSession(id, 'Continued');
  assert.equal(begun.why, '');
  assert.deepEqual(next.replay(), { done: 2, total: 2, ended: true, complete: true, kept: true });
  assert.ok(!logStore.exists(id));
  assert.equal(next.summary(logStore.read(next.log().id)).inputs, 2);
  assert.equal(next.run('a').entry.output, '1');
  // A fresh start: the session left is offered, as the window offers it.
  assert.ok(next.restart().done);
  assert.equal(next.ended().length, 1);
  assert.equal(next.summary(logStore.read(next.ended()[0])).inputs, 3);
});

test('the plot is worked out in pixels, with the curves described', async () => {
  const engine = await load();
  engine.setPlot({ variable: 'x', from: '-pi', to: 'pi', curves: [{ expression: 'sin(x)', color: '' }, { expression: '1/', color: '#000000' }] });
  const figure = engine.figure(480, 320, 7, 14);
  assert.equal(figure.error, '');
  assert.equal(figure.curves[0].color, '#1f77b4');
  assert.ok(figure.curves[0].runs.length >= 1);
  assert.equal(figure.curves[1].error, 'Value Error');
  assert.match(figure.description, /^x from -3.14159265358979 to 3.14159265358979, .* sin\(x\) crosses zero near 0\. 1\/ gives no number here\.$/);
  assert.ok(figure.x.length >= 3 && figure.y.length >= 3);
  engine.setPlot({ variable: 'x', from: '2', to: '1', curves: [] });
  assert.equal(engine.figure(480, 320, 7, 14).error, 'The range needs two numbers, the first smaller.');
});
