// SPDX-License-Identifier: MIT
// Once loaded, the page works without a network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, readdir, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../serve.mjs';
import { consoleEntries, enter, newProfile, openPage, ready, site, withBrowser } from './support.mjs';

const context = withBrowser();

// Waits until the page's service worker is installed and in charge: every
// file is kept by then.
async function workerActive(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    await new Promise((done) => {
      if (registration.active?.state === 'activated') done();
      else registration.active?.addEventListener('statechange', done);
    });
  });
}

async function keptFiles(page) {
  return page.evaluate(async () => (await (await caches.open('brantel-calc')).keys())
    .map((request) => new URL(request.url).pathname));
}

test('a page loaded once starts and calculates offline', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await workerActive(page);
  await page.setOfflineMode(true);
  await page.reload();
  await ready(page);
  await enter(page, '6 * 7');
  assert.equal((await consoleEntries(page)).at(-1).result, '42');
  await profile.close();
});

test('a new build of the page is kept whole, and the old one\'s files go', async () => {
  // A copy of the page served by itself, so that it can be changed as a
  // new build changes it: one file of code under a new name.
  const folder = await mkdtemp(join(tmpdir(), 'brantel-site-'));
  await cp(site, folder, { recursive: true });
  const server = await serve(folder, 0);
  const profile = await newProfile(context);
  try {
    const page = await openPage(context, { profile, url: `http://127.0.0.1:${server.address().port}/` });
    await workerActive(page);
    const old = (await readdir(join(folder, 'js'))).find((name) => name.startsWith('files-'));
    assert.ok((await keptFiles(page)).includes(`/js/${old}`));

    const renamed = 'files-NEWBUILD.js';
    await rename(join(folder, 'js', old), join(folder, 'js', renamed));
    for (const file of ['js/main.js', 'sw.js']) {
      const text = await readFile(join(folder, file), 'utf8');
      assert.ok(text.includes(old));
      await writeFile(join(folder, file), text.replaceAll(old, renamed));
    }
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const changed = new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done));
      await registration.update();
      await changed;
    });
    await workerActive(page);
    const kept = await keptFiles(page);
    assert.ok(kept.includes(`/js/${renamed}`));
    assert.ok(!kept.includes(`/js/${old}`));

    // Offline, the new code is there when first wanted.
    await page.setOfflineMode(true);
    await page.reload();
    await ready(page);
    assert.equal(await page.evaluate(async () => typeof (await import('./js/files-NEWBUILD.js')).saveSession), 'function');
  } finally {
    await profile.close();
    server.close();
    await rm(folder, { recursive: true, force: true });
  }
});
