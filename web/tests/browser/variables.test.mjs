// SPDX-License-Identifier: MIT
// The Variables panel's filter: names and members at any depth, the
// built-in names found shown open, as the window shows them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { enter, openPage, showPanel, withBrowser } from './support.mjs';

const context = withBrowser();

// The tree as shown: each row's name, indented by its level, with "+" when
// it can open and "-" when it is open.
function shownTree(page) {
  return page.$$eval('#variablesTree [role="treeitem"]', (items) => items.map((item) => {
    const expanded = item.getAttribute('aria-expanded');
    const mark = expanded === null ? '' : expanded === 'true' ? ' -' : ' +';
    const name = item.querySelector('.row > span').textContent.replace(/^[▸▾]/, '');
    return `${'  '.repeat(Number(item.getAttribute('aria-level')) - 1)}${name}${mark}`;
  }));
}

async function filterBy(page, text) {
  await page.$eval('#variablesFilter', (filter, value) => {
    filter.value = value;
    filter.dispatchEvent(new Event('input'));
  }, text);
}

test('the filter finds names, built-in ones and members at any depth', async () => {
  const page = await openPage(context);
  for (const line of ['sinus = 1', 'cost = 2', 'o = Object()', 'o.inner.width = 3', 'o.inner.height = 1', 'o.other = 1',
    'o.sub.deeper = 2']) {
    await enter(page, line);
  }
  await showPanel(page, 'variables');
  await filterBy(page, 'SIN');
  assert.deepEqual(await shownTree(page), ['sinus', 'Built-in -', '  asin', '  sin', '  sinh']);
  await filterBy(page, 'zzz');
  assert.deepEqual(await shownTree(page), []);

  // What leads to a member found is shown open with only what leads on.
  await filterBy(page, 'WIDTH');
  assert.deepEqual(await shownTree(page), ['o -', '  inner -', '    width']);
  await enter(page, 'o.sub.widths = 4');
  assert.deepEqual(await shownTree(page), ['o -', '  inner -', '    width', '  sub -', '    widths']);
  // Closed by hand, it stays closed while the filter is the same.
  await page.click('#variable-o\\.inner > .row');
  assert.deepEqual(await shownTree(page), ['o -', '  inner +', '  sub -', '    widths']);
  await enter(page, 'o.other = 5');
  assert.deepEqual(await shownTree(page), ['o -', '  inner +', '  sub -', '    widths']);

  // A name that matches opens into all its members.
  await filterBy(page, 'inner');
  assert.deepEqual(await shownTree(page), ['o -', '  inner +']);
  await page.click('#variable-o\\.inner > .row');
  assert.deepEqual(await shownTree(page), ['o -', '  inner -', '    height', '    width']);
  await filterBy(page, '');
  assert.deepEqual((await shownTree(page)).slice(0, 3), ['cost', 'o +', 'sinus']);
  assert.deepEqual(page.errors, []);
  await page.close();
});
