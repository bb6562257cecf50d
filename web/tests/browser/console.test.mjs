// SPDX-License-Identifier: MIT
// Typing, results and errors on the console, the preview, completion, the
// keypad and typed symbols, in a real browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { consoleEntries, enter, openPage, withBrowser } from './support.mjs';

const context = withBrowser();

test('lines typed show their results, and errors in the console red', async () => {
  const page = await openPage(context);
  await enter(page, 'a = 2');
  await enter(page, 'a * 3 +');
  await enter(page, 'a ^ 10');
  const entries = await consoleEntries(page);
  assert.deepEqual(entries.map(({ echo, result, error }) => [echo, result, error]), [
    ['>> a = 2', '2', false],
    ['>> a * 3 +', 'near line 2: Value Error', true],
    ['>> a ^ 10', '1024', false],
  ]);
  const red = await page.$eval('#console .error', (element) => getComputedStyle(element).color);
  assert.equal(red, 'rgb(255, 0, 0)');
  // The result is announced through the live region.
  await page.waitForFunction(() => document.getElementById('announce').textContent === '1024');
  assert.equal(await page.$eval('#input', (input) => input.value), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the preview shows what the line would give, and changes nothing', async () => {
  const page = await openPage(context);
  await enter(page, 'x = 5');
  await page.type('#input', 'x = x * 2');
  assert.equal(await page.$eval('#preview', (element) => element.textContent), '= 10');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#input', (input) => input.value), '');
  assert.equal(await page.$eval('#preview', (element) => element.textContent), '');
  await enter(page, 'x');
  assert.equal((await consoleEntries(page)).at(-1).result, '5');
  await page.close();
});

test('typed symbols and the keypad read as the window reads them', async () => {
  const page = await openPage(context);
  await enter(page, '2 × π − 1');
  await enter(page, '6 ÷ 4\u00a0+\u00a01');
  const clickKey = async (label) => {
    const keys = await page.$$('#keypad button');
    for (const key of keys) {
      if (await key.evaluate((button) => button.textContent) === label) return key.click();
    }
    throw new Error(`no key ${label}`);
  };
  for (const label of ['√', '1', '6']) await clickKey(label);
  await page.keyboard.press('End');
  for (const label of ['+', '2', '÷', '4']) await clickKey(label);
  assert.equal(await page.$eval('#input', (input) => input.value), 'sqrt(16)+2/4');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 3);
  assert.deepEqual((await consoleEntries(page)).map((entry) => entry.result), ['5.28318530717959', '2.5', '4.5']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'input');
  await page.close();
});

test('names and members complete from the engine, with what they are', async () => {
  const page = await openPage(context);
  await enter(page, 'point = Object()');
  await enter(page, 'point.east = 3');
  await page.type('#input', 'sq');
  await page.waitForSelector('#completions:not([hidden])');
  const offered = await page.$$eval('#completions li', (items) => items.map((item) => item.textContent));
  assert.deepEqual(offered, ['sqrtsquare root']);
  await page.keyboard.press('Tab');
  assert.equal(await page.$eval('#input', (input) => input.value), 'sqrt');
  await page.keyboard.type('(point.e');
  await page.waitForSelector('#completions:not([hidden])');
  await page.keyboard.press('Tab');
  await page.keyboard.type(')');
  assert.equal(await page.$eval('#input', (input) => input.value), 'sqrt(point.east)');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 3);
  assert.equal((await consoleEntries(page)).at(-1).result, '1.73205080756888');
  // The line leaves and takes the focus back at once: names offered since
  // stay offered.
  await page.click('#togglePlot');
  await page.focus('#input');
  await page.keyboard.type('sq');
  await page.waitForSelector('#completions:not([hidden])');
  await new Promise((later) => setTimeout(later, 300));
  assert.equal(await page.$eval('#completions', (list) => list.hidden), false);
  await page.close();
});

test('quit ends the session, and a new one starts afresh', async () => {
  const page = await openPage(context);
  await enter(page, 'kept = 1');
  await enter(page, 'quit');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await page.$eval('#inputForm', (form) => form.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'endedNew');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended', { hidden: true });
  assert.deepEqual(await consoleEntries(page), []);
  await enter(page, 'kept');
  assert.deepEqual((await consoleEntries(page)).map((entry) => entry.result), ['near line 1: Variable "kept" is undefined']);
  await page.close();
});
