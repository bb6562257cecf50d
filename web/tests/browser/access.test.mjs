// SPDX-License-Identifier: MIT
// Everything by keyboard alone, and no accessibility violation that
// axe-core finds, with every part of the page shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { consoleEntries, enter, openPage, showPanel, withBrowser } from './support.mjs';

const context = withBrowser();
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.textContent);

test('the keyboard reaches every command, the panels and the tree', async () => {
  const page = await openPage(context);
  assert.equal(await focused(page), 'input', 'typing starts at once');
  await enter(page, 'o = Object()');
  await enter(page, 'o.width = 4');
  // Back from the input: the console (to scroll and copy), then the
  // commands.
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'console');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'togglePlot');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'toggleVariables');
  await page.keyboard.up('Shift');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#toggleVariables', (button) => button.getAttribute('aria-pressed')), 'true');
  await page.waitForSelector('#variablesTree [role="treeitem"]');
  // Into the tree: past the plot toggle, the console, the input and OK to
  // the filter, then the tree.
  for (let i = 0; i < 10 && (await focused(page)) !== 'variablesTree'; ++i) await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'variablesTree');
  // o is the first row; Right opens it, Down goes to its member, Enter puts
  // the member's name in the input line.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.$eval('#variablesTree', (tree) => tree.getAttribute('aria-activedescendant')), 'variable-o.width');
  await page.keyboard.press('Enter');
  assert.equal(await focused(page), 'input');
  await page.keyboard.type(' * 2');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 3);
  assert.equal((await consoleEntries(page)).at(-1).echo, '>> o.width * 2');
  assert.equal((await consoleEntries(page)).at(-1).result, '8');
  // Up recalls, Escape clears.
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.$eval('#input', (input) => input.value), 'o.width * 2');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#input', (input) => input.value), '');
  await page.close();
});

test('axe-core finds no violation, with every part shown', async () => {
  const page = await openPage(context);
  await enter(page, 'a = 1');
  await enter(page, 'a +');
  await showPanel(page, 'variables');
  await showPanel(page, 'plot');
  await page.focus('#input');
  await page.keyboard.type('a.');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('s');
  await page.waitForSelector('#completions:not([hidden])');
  await page.addScriptTag({ path: axePath });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(' ')}`);
  });
  assert.deepEqual(violations, []);
  await page.close();
});
