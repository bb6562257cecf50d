// SPDX-License-Identifier: MIT
// Session files and exports: a session saved as a .calc download, opened
// again from the picker into a fresh page with the same console and plot;
// a file that is no session refused; the exports written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { consoleEntries, enter, newProfile, openPage, showPanel, withBrowser } from './support.mjs';

const context = withBrowser();

// Downloads of a profile (the default one without) go to a folder of the
// test's own.
async function allowDownloads(profile = null) {
  await rm(context.downloads, { recursive: true, force: true });
  await mkdir(context.downloads, { recursive: true });
  const session = await context.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: context.downloads, ...(profile ? { browserContextId: profile.id } : {}),
  });
}

async function downloaded(name) {
  for (let i = 0; i < 100; ++i) {
    const files = (await readdir(context.downloads)).filter((file) => file.match(name) && !file.endsWith('.crdownload'));
    if (files.length > 0) return readFile(join(context.downloads, files[0]), 'utf8');
    await new Promise((resume) => setTimeout(resume, 50));
  }
  throw new Error(`nothing downloaded like ${name}`);
}

test('a saved session opens again with the same console and plot', async () => {
  await allowDownloads();
  const page = await openPage(context);
  await enter(page, 'r = 3');
  await enter(page, 'area = pi * r ^ 2');
  await enter(page, 'r +');
  await showPanel(page, 'plot');
  await page.$eval('#plotCurves input[type="text"]', (input) => { input.value = ''; });
  await page.type('#plotCurves input[type="text"]', 'r * x');
  await page.click('#saveFile');
  const file = await downloaded(/\.calc$/);
  assert.match(file, /^#!\/usr\/bin\/env -S brantel-calc-cli -f\nr = 3\n# 3\narea = pi \* r \^ 2\n# 28\.2743338823081\n/);
  assert.match(file, /#plot curve #1f77b4 r \* x\n$/);
  const before = await consoleEntries(page);

  const profile = await newProfile(context);
  const fresh = await openPage(context, { profile });
  const path = join(context.downloads, 'again.calc');
  await writeFile(path, file);
  const [chooser] = await Promise.all([fresh.waitForFileChooser(), fresh.click('#openFile')]);
  await chooser.accept([path]);
  await fresh.waitForFunction(() => document.querySelectorAll('#console .entry').length === 3);
  assert.deepEqual(await consoleEntries(fresh), before);
  await showPanel(fresh, 'plot');
  assert.equal(await fresh.$eval('#plotCurves input[type="text"]', (input) => input.value), 'r * x');

  // Exported: the marks say where entries came from.
  await allowDownloads(profile);
  await fresh.select('#exportAs', 'markdown');
  const markdown = await downloaded(/\.md$/);
  assert.match(markdown, /\*Opened again\.calc\*/);
  assert.match(markdown, /area = pi \* r \^ 2/);
  await fresh.select('#exportAs', 'html');
  assert.match(await downloaded(/\.html$/), /near line 3: Value Error/);
  await page.close();
  await profile.close();
});

test('a file that is no session is refused, saying why', async () => {
  const page = await openPage(context);
  const path = join(context.downloads, 'picture.calc');
  await writeFile(path, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x00, 0x0a]));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#openFile')]);
  await chooser.accept([path]);
  await page.waitForSelector('#trouble:not([hidden])');
  assert.equal(await page.$eval('#trouble', (note) => note.textContent), 'picture.calc is not a text file.');
  assert.equal((await consoleEntries(page)).length, 0);
  await page.close();
});

test('a session file dropped on the page opens', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['#!/usr/bin/env -S brantel-calc-cli -f\nw = 4\n# 4\nw * 2\n# 9\n'], 'dropped.calc'));
    document.getElementById('console').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 2);
  assert.deepEqual((await consoleEntries(page)).map(({ echo, result, note }) => [echo, result, note]),
    [['>> w = 4', '4', ''], ['>> w * 2', '8', 'was: 9']]);
  await profile.close();
});
