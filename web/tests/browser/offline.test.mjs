// SPDX-License-Identifier: MIT
// Once loaded, the page works without a network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { consoleEntries, enter, newProfile, openPage, ready, withBrowser } from './support.mjs';

const context = withBrowser();

test('a page loaded once starts and calculates offline', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    // Installed: every file is kept.
    await new Promise((done) => {
      if (registration.active?.state === 'activated') done();
      else registration.active?.addEventListener('statechange', done);
    });
  });
  await page.setOfflineMode(true);
  await page.reload();
  await ready(page);
  await enter(page, '6 * 7');
  assert.equal((await consoleEntries(page)).at(-1).result, '42');
  await profile.close();
});
