// SPDX-License-Identifier: MIT
// The page's figures, in headless chromium on this machine, beside the
// native terminal companion in the same run:
//   - ready: from asking for the page to the engine instantiated and the
//     input focused (no cache, fresh profile), median of RUNS loads;
//   - size: the WebAssembly module and its loader, gzip'd;
//   - 100,000 mixed lines (bench/generate-scripts' mix) opened as a session
//     file and shown, read and replayed by the page's engine alone (once
//     the browser has compiled it fully, and as the first run of a fresh
//     page), and run one by one as typed lines (without drawing), against
//     `brantel-calc-cli < mix`, medians of RUNS;
//   - a keystroke's preview in a session of 10,000 bindings: the engine's
//     preview alone and the input line's whole handling of a keystroke.
//   node bench/web.mjs <native build> <web build> [RUNS]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../web/serve.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const [nativeBuild = 'build-bench', webBuild = 'build-web', runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
const site = resolve(webBuild, 'site');
const require = createRequire(join(root, 'web/tests/package.json'));
const { default: puppeteer } = await import(require.resolve('puppeteer-core'));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const work = mkdtempSync(join(tmpdir(), 'brantel-web-bench-'));

execFileSync(join(root, 'bench/generate-scripts'), [work, '100000']);
const mix = readFileSync(join(work, 'mix'), 'utf8');
const lines = mix.split('\n').filter((line) => line !== '');

const gz = (path) => gzipSync(readFileSync(path), { level: 9 }).length;
const wasm = gz(join(site, 'brantel-engine.wasm'));
// The loader as Emscripten made it, before it was bundled with the page.
const loader = gz(resolve(webBuild, 'web/page/brantel-engine.js'));
// The page's own files, the loader bundled in: what it fetches at start
// (index.html, style.css, js/main.js and what that imports) and what it
// fetches when first wanted.
let pageFiles = gz(join(site, 'index.html')) + gz(join(site, 'style.css'));
for (const file of readdirSync(join(site, 'js'))) {
  if (file !== 'engine.js') pageFiles += gz(join(site, 'js', file));
}

const terminal = [];
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  const result = spawnSync(join(nativeBuild, 'cli/brantel-calc-cli'), [], { input: mix, maxBuffer: 1 << 28 });
  terminal.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (result.status !== 0) throw new Error(`the terminal failed: ${result.stderr}`);
}

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-background-networking',
    '--no-first-run', '--disable-component-update', '--disable-sync'],
  defaultViewport: { width: 1100, height: 800 },
});

async function freshPage() {
  const profile = await browser.createBrowserContext();
  const page = await profile.newPage();
  await page.setCacheEnabled(false);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready !== undefined);
  return { profile, page };
}

const ready = [];
for (let i = 0; i < runs; ++i) {
  const { profile, page } = await freshPage();
  ready.push(Number(await page.evaluate(() => document.documentElement.dataset.ready)));
  await profile.close();
}

// The engine reading and replaying the file through its exported
// functions, as the page does but without drawing or storing.
const replay = (text) => {
  const { engine } = window.brantelPage;
  engine.restart();
  const begin = performance.now();
  engine.open(text, 'mix.calc', '');
  while (!engine.replay().ended);
  return performance.now() - begin;
};

const opened = [];
const typed = [];
const replayed = [];
const replayedFirst = [];
const file = join(work, 'mix.calc');
writeFileSync(file, mix);
for (let i = 0; i < runs; ++i) {
  const { profile, page } = await freshPage();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#openFile')]);
  const start = await page.evaluate(() => performance.now());
  await chooser.accept([file]);
  // Shown: the frame in which the console has the file's last entry (what
  // the page does after that frame, writing the log, is not counted).
  const shown = await page.waitForFunction((count) => window.brantelPage.engine.entryCount() === count
    && document.querySelector('#console .entry:last-child') !== null && !window.brantelPage.engine.replaying()
    && performance.now(), { polling: 'raf' }, lines.length);
  opened.push(await shown.jsonValue() - start);
  typed.push(await page.evaluate((all) => {
    const { engine } = window.brantelPage;
    engine.restart();
    const begin = performance.now();
    for (const line of all) engine.run(line);
    return performance.now() - begin;
  }, lines));
  replayed.push(await page.evaluate(replay, mix));
  await profile.close();
  // The same as the first run of a fresh page, while the browser still
  // runs the module on code it compiled quickly.
  const fresh = await freshPage();
  replayedFirst.push(await fresh.page.evaluate(replay, mix));
  await fresh.profile.close();
}

const { profile, page } = await freshPage();
const keystroke = await page.evaluate(() => {
  const { engine, input } = window.brantelPage;
  for (let i = 0; i < 10_000; ++i) engine.run(`v${i} = ${i} * 1.5`);
  engine.run('o = Object()');
  const field = document.getElementById('input');
  // The browser's clock is coarse: each figure is a stretch of calls,
  // divided; the median of nine stretches.
  const times = (body) => {
    const taken = [];
    for (let round = 0; round < 9; ++round) {
      const begin = performance.now();
      for (let i = 0; i < 200; ++i) body(round * 200 + i);
      taken.push((performance.now() - begin) / 200);
    }
    return taken.sort((a, b) => a - b)[4];
  };
  const preview = times((i) => engine.preview(`v${i} * 2 + sqrt(v${i + 1})`));
  const handled = times((i) => {
    field.value = `v${i} * 2 + sqrt(v${i + 1}`;
    input.changed(true);
  });
  return { preview, handled };
});
await profile.close();
await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });

const ms = (value) => `${value.toFixed(value < 10 ? 3 : 0)} ms`;
console.log(`page ready (engine instantiated, input focused), median of ${runs}: ${ms(median(ready))} (target 300 ms)`);
console.log(`WebAssembly ${(wasm / 1024).toFixed(1)} KiB + loader ${(loader / 1024).toFixed(1)} KiB gzip'd = ${((wasm + loader) / 1024).toFixed(1)} KiB (target 150 KB); the page's own files with the loader ${(pageFiles / 1024).toFixed(1)} KiB`);
const native = median(terminal);
const ratio = (values) => `${ms(median(values))} (${(median(values) / native).toFixed(2)}x)`;
console.log(`100,000 mixed lines: terminal ${ms(native)}; in the page: opened as a file and shown ${ratio(opened)}, `
  + `read and replayed by the engine alone ${ratio(replayed)} (the first run in a fresh page ${ratio(replayedFirst)}), `
  + `run one by one as typed (without drawing) ${ratio(typed)} (target 3x)`);
console.log(`a keystroke with 10,000 bindings: preview ${ms(keystroke.preview)}, the whole keystroke ${ms(keystroke.handled)} (target 1 ms)`);
