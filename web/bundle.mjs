// SPDX-License-Identifier: MIT
// Makes the page's folder from the staged page (its files with the
// engine's module and loader beside them):
//   - the JavaScript bundled by esbuild: js/main.js, the page, with what
//     it needs at start in one shared file, and the code loaded when first
//     wanted (the panels, the files) in files of their own; js/engine.js,
//     the engine alone, for other programs (node) to import;
//   - index.html told to fetch, beside main.js, the files main.js imports;
//   - the other files copied, and the service worker (sw.js) told every
//     file of the folder, to keep them for use offline.
//   node web/bundle.mjs <esbuild> <staged page> <site>
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

const [esbuild, staged, site] = process.argv.slice(2);

// Made afresh, so that no file of an earlier build stays behind.
rmSync(site, { recursive: true, force: true });
mkdirSync(join(site, 'js'), { recursive: true });
const metafile = join(dirname(site), 'bundle-meta.json');
execFileSync(esbuild, [
  join(staged, 'js/main.js'), join(staged, 'js/engine.js'), '--bundle', '--splitting', '--format=esm',
  `--outdir=${join(site, 'js')}`, '--entry-names=[name]', '--chunk-names=[name]-[hash]',
  '--legal-comments=none', '--log-level=warning', `--metafile=${metafile}`,
], { stdio: 'inherit' });
const outputs = JSON.parse(readFileSync(metafile, 'utf8')).outputs;

const files = (folder) => readdirSync(folder).flatMap((name) => {
  const path = join(folder, name);
  return statSync(path).isDirectory() ? files(path) : [path];
});
for (const source of files(staged)) {
  const name = relative(staged, source);
  if (name.startsWith('js/') || name === 'brantel-engine.js') continue;
  mkdirSync(dirname(join(site, name)), { recursive: true });
  copyFileSync(source, join(site, name));
}

// The page's own module asks for its imports only once it has arrived;
// named in the page, they are fetched at once beside it.
const mainOutput = Object.keys(outputs).find((path) => path.endsWith('/js/main.js'));
const preloads = outputs[mainOutput].imports.filter((imported) => imported.kind === 'import-statement')
  .map((imported) => `<link rel="modulepreload" href="js/${imported.path.replace(/.*\//, '')}">\n`);
const moduleTag = '<script type="module" src="js/main.js"></script>';
const page = readFileSync(join(staged, 'index.html'), 'utf8');
if (!page.includes(moduleTag)) throw new Error(`index.html has no ${moduleTag}`);
writeFileSync(join(site, 'index.html'), page.replace(moduleTag, `${preloads.join('')}${moduleTag}`));

const kept = files(site).map((path) => relative(site, path)).sort();
const worker = readFileSync(join(site, 'sw.js'), 'utf8');
const list = 'const files = [];';
if (!worker.includes(list)) throw new Error(`sw.js has no ${list}`);
writeFileSync(join(site, 'sw.js'), worker.replace(list, `const files = ${JSON.stringify(kept)};`));
