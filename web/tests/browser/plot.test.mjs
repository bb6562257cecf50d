// SPDX-License-Identifier: MIT
// The plot on its canvas: the curve's pixels where the engine's samples
// put them, in its colour; a curve with no number says why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { enter, openPage, showPanel, withBrowser } from './support.mjs';

const context = withBrowser();

// How many pixels of the canvas are near `rgb`, in each of its columns'
// quarters from the left, and the row (in CSS pixels) where they are most
// often found in the middle column.
function pixelsOf(page, rgb) {
  return page.$eval('#plotCanvas', (canvas, [r, g, b]) => {
    const { width, height } = canvas;
    const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    const quarters = [0, 0, 0, 0];
    const middleRows = [];
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = (y * width + x) * 4;
        if (Math.abs(data[at] - r) + Math.abs(data[at + 1] - g) + Math.abs(data[at + 2] - b) > 40) continue;
        quarters[Math.min(3, Math.floor((4 * x) / width))] += 1;
        if (Math.abs(x - width / 2) < 2) middleRows.push(y / height);
      }
    }
    return { quarters, middleRows };
  }, rgb);
}

test('a curve is drawn where its samples are, and errors are said', async () => {
  const page = await openPage(context);
  await enter(page, 'k = 2');
  await showPanel(page, 'plot');
  const curve = '#plotCurves input[type="text"]';
  await page.$eval(curve, (input) => { input.value = ''; });
  await page.type(curve, 'k * x');
  await page.waitForFunction(() => document.getElementById('plotCanvas').getAttribute('aria-label').includes('k * x crosses zero near 0'));
  const blue = await pixelsOf(page, [0x1f, 0x77, 0xb4]);
  // A straight line across the whole range, through the middle.
  for (const count of blue.quarters) assert.ok(count > 50, `curve pixels by quarter: ${blue.quarters}`);
  assert.ok(blue.middleRows.some((row) => Math.abs(row - 0.45) < 0.1), `rows ${blue.middleRows}`);
  // The session's own values: a new k draws the curve again.
  const label = () => page.$eval('#plotCanvas', (canvas) => canvas.getAttribute('aria-label'));
  const before = await label();
  await enter(page, 'k = 5');
  await page.waitForFunction((old) => document.getElementById('plotCanvas').getAttribute('aria-label') !== old, {}, before);
  assert.match(await label(), /y from -5\d/);
  // A curve that gives no number says why, as the console would.
  await page.$eval(curve, (input) => { input.value = ''; });
  await page.type(curve, 'q * x');
  await page.waitForFunction(() => document.querySelector('.curveerror').textContent !== '');
  assert.equal(await page.$eval('.curveerror', (element) => element.textContent), 'Variable "q" is undefined');
  assert.deepEqual((await pixelsOf(page, [0x1f, 0x77, 0xb4])).quarters.map((count) => count < 40), [true, true, true, true]);
  await page.close();
});
