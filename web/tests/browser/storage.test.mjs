// SPDX-License-Identifier: MIT
// What the browser keeps: the history across a reload and across tabs
// open at once, the half-typed line, and the session itself, offered
// after a reload and continued with the same console.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { consoleEntries, enter, newProfile, openPage, ready, withBrowser } from './support.mjs';

const context = withBrowser();

async function walkUp(page, times) {
  await page.focus('#input');
  const seen = [];
  for (let i = 0; i < times; ++i) {
    await page.keyboard.press('ArrowUp');
    seen.push(await page.$eval('#input', (input) => input.value));
  }
  return seen;
}

test('two tabs typing at once lose no input from the history', async () => {
  const profile = await newProfile(context);
  const first = await openPage(context, { profile });
  const second = await openPage(context, { profile });
  for (let i = 0; i < 5; ++i) {
    await enter(first, `${i} + 100`);
    await enter(second, `${i} + 200`);
  }
  await first.reload();
  await ready(first);
  const walked = await walkUp(first, 10);
  assert.deepEqual([...walked].sort(), [0, 1, 2, 3, 4].flatMap((i) => [`${i} + 100`, `${i} + 200`]).sort());
  // Down past the newest brings the draft back.
  await first.keyboard.press('ArrowDown');
  await first.$eval('#input', (input) => { input.value = ''; });
  await profile.close();
});

test('the half-typed line and the session survive a reload', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await enter(page, 'kept = 6 * 7');
  await enter(page, 'kept +');
  await page.type('#input', 'kept / 2');
  const before = await consoleEntries(page);
  await page.reload();
  await ready(page);
  assert.equal(await page.$eval('#input', (input) => input.value), 'kept / 2', 'the draft');
  await page.waitForSelector('#continueBar:not([hidden])');
  const offer = await page.$eval('#continueText', (element) => element.textContent);
  assert.match(offer, /^Previous session from (today|yesterday), \d\d:\d\d — 2 inputs: kept = 6 \* 7 … kept \+$/);
  await page.click('#continueButton');
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 2);
  assert.deepEqual(await consoleEntries(page), before);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 3);
  assert.equal((await consoleEntries(page)).at(-1).result, '21');
  // Continued once: the next visit offers only this tab's session, which
  // now holds all of it.
  const other = await openPage(context, { profile });
  await other.waitForSelector('#continueBar:not([hidden])', { timeout: 2000 }).catch(() => {});
  assert.equal(await other.$eval('#continueBar', (bar) => bar.hidden), true, 'the tab that is open holds its session');
  await page.close();
  await other.reload();
  await ready(other);
  await other.waitForSelector('#continueBar:not([hidden])');
  assert.match(await other.$eval('#continueText', (element) => element.textContent), /3 inputs: kept = 6 \* 7 … kept \/ 2/);
  await profile.close();
});

test('an ended session is continued by one tab only', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await enter(page, 'once = 1');
  await page.close();
  const [first, second] = [await openPage(context, { profile }), await openPage(context, { profile })];
  for (const tab of [first, second]) await tab.waitForSelector('#continueBar:not([hidden])');
  // The first tab is still replaying it when the second asks: held by
  // the first, it is not the second's to continue.
  const id = await first.evaluate(() => window.brantelPage.engine.ended()[0]);
  await first.evaluate((name) => new Promise((held) => {
    navigator.locks.request(name, () => new Promise((release) => {
      window.releaseHeld = release;
      held();
    }));
  }), `brantel.session.${id}`);
  await second.click('#continueButton');
  await second.waitForSelector('#trouble:not([hidden])');
  assert.equal(await second.$eval('#trouble', (note) => note.textContent), 'Another tab is continuing that session.');
  assert.deepEqual(await consoleEntries(second), []);
  await first.evaluate(() => window.releaseHeld());
  await first.bringToFront();
  await first.click('#continueButton');
  await first.waitForFunction(() => document.querySelectorAll('#console .entry').length === 1);
  assert.equal((await consoleEntries(first))[0].result, '1');
  // Continued: another try (the offer still on the second tab's page)
  // finds it gone.
  await second.bringToFront();
  await second.$eval('#continueButton', (button) => button.click());
  await second.waitForFunction(() => document.getElementById('trouble').textContent.includes('no longer there'));
  assert.deepEqual(await consoleEntries(second), []);
  await profile.close();
});
