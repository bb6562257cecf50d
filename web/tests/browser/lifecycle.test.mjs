// SPDX-License-Identifier: MIT
// A session being continued is never lost to what the user does while it
// replays: New Session, Open and a dropped file are refused, told so,
// whenever they come, with or without the scheduler's yield. A log is
// offered by what it holds, whatever became of the note kept beside it,
// and New Session asks before it throws away what the storage refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { consoleEntries, enter, newProfile, openPage, ready, withBrowser } from './support.mjs';

const context = withBrowser();
const waitForReplay = 'A session is being opened: wait until all its inputs have run.';
const inputs = 60_000;

// An ended session's log, as an earlier version of the page left it in
// the local storage (the next start moves it into the database), stored
// under `id`.
function seed(page, count, id) {
  return page.evaluate((n, key) => {
    const lines = ['#!/usr/bin/env -S brantel-calc-cli -f'];
    for (let i = 0; i < n; ++i) lines.push(`a=${i}`, `# ${i}`);
    localStorage.setItem(`brantel.log.${key}.00000000`, `${lines.join('\n')}\n`);
  }, count, id);
}

// Every log in the storage, summed up by the engine: [{id, inputs, first, last}].
function logsHeld(page) {
  return page.evaluate(async () => {
    const { store, engine } = window.brantelPage;
    await store.refresh();
    return [...store.logs.keys()].map((id) => ({ id, ...engine.summary(store.read(id)) }));
  });
}

// Whether the seeded session is gone from the storage (and, for the
// second, no replay runs).
const seededGone = () => ![...window.brantelPage.store.logs.keys()].some((id) => id.endsWith('.seeded'));
const seededGoneAndIdle = () => ![...window.brantelPage.store.logs.keys()].some((id) => id.endsWith('.seeded'))
  && !window.brantelPage.engine.replaying();

// A tab with the ended session offered; without the scheduler's yield
// when `noYield`, as in browsers that lack it.
async function tabOffering(profile, { noYield }) {
  const page = await openPage(context, { profile });
  await seed(page, inputs, '000000000000001.00000001.seeded');
  if (noYield) await page.evaluateOnNewDocument(() => { delete Object.getPrototypeOf(globalThis.scheduler ?? {}).yield; });
  await page.reload();
  await ready(page);
  // A slower machine: each piece takes 20 ms longer, so that the replay
  // lasts long enough for the user to act while it runs.
  await page.evaluate(() => {
    const { engine } = window.brantelPage;
    const replay = engine.replay.bind(engine);
    engine.replay = () => {
      const start = performance.now();
      while (performance.now() - start < 20);
      return replay();
    };
  });
  await page.waitForSelector('#continueBar:not([hidden])');
  return page;
}

const actions = {
  'New Session': (page) => page.click('#newSession'),
  Open: async (page, file) => {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#openFile')]);
    await chooser.accept([file]);
  },
  'a drop': (page) => page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['b = 1\n'], 'dropped.calc'));
    document.getElementById('console').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }),
};

test('nothing the user does while a session is continued loses any of it', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'brantel-lifecycle-'));
  const file = join(folder, 'other.calc');
  await writeFile(file, 'b = 1\n');
  let refusals = 0;
  try {
    for (const noYield of [false, true]) {
      for (const [name, act] of Object.entries(actions)) {
        for (const delay of [0, 80, 200, 500]) {
          const what = `${name} ${delay} ms after Continue${noYield ? ', no scheduler.yield' : ''}`;
          const profile = await newProfile(context);
          const page = await tabOffering(profile, { noYield });
          await page.click('#continueButton');
          await new Promise((resume) => setTimeout(resume, delay));
          await act(page, file);
          // The continued log goes once another holds all of it.
          await page.waitForFunction(seededGoneAndIdle, { timeout: 60_000 });
          const refused = await page.$eval('#trouble', (note, text) => note.textContent === text, waitForReplay);
          if (refused) {
            ++refusals;
            assert.equal(await page.evaluate(() => window.brantelPage.engine.entryCount()), inputs, what);
          }
          // Every input is kept, in order, in one log, with the other
          // file's before or after them when it opened before the
          // Continue began or after it ended.
          const whole = (await logsHeld(page)).filter((log) => log.inputs >= inputs);
          assert.equal(whole.length, 1, what);
          const [log] = whole;
          const ends = `${log.first} … ${log.last}`;
          if (refused || name === 'New Session') {
            assert.deepEqual([log.inputs, ends], [inputs, `a=0 … a=${inputs - 1}`], what);
          } else {
            assert.ok([`a=0 … a=${inputs - 1}`, 'a=0 … b = 1', `b = 1 … a=${inputs - 1}`].includes(ends), `${what}: ${ends}`);
            assert.equal(log.inputs, ends === `a=0 … a=${inputs - 1}` ? inputs : inputs + 1, what);
          }
          assert.deepEqual(page.errors, [], what);
          await profile.close();
        }
      }
    }
    // Many came while the replay ran (the earliest may come before it
    // begins, the latest after it has ended).
    assert.ok(refusals >= 6, `${refusals} refused`);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('a stopped Continue keeps what ran here and leaves the rest to continue', async () => {
  const profile = await newProfile(context);
  const page = await tabOffering(profile, { noYield: false });
  // Stop is pressed as soon as it shows (the page is too busy for the
  // test's own polling to see it in time).
  await page.evaluate(() => {
    const button = document.getElementById('stopReplay');
    const once = new MutationObserver(() => {
      if (button.hidden) return;
      once.disconnect();
      button.click();
    });
    once.observe(button, { attributes: true });
  });
  await page.click('#continueButton');
  await page.waitForFunction(() => !window.brantelPage.engine.replaying() && window.brantelPage.engine.entryCount() > 0);
  const ran = await page.evaluate(() => window.brantelPage.engine.entryCount());
  assert.ok(ran > 0 && ran < inputs, `${ran} ran`);
  await enter(page, 'after = 1');
  // The rest is offered at once, and this tab's log holds what ran here.
  await page.waitForSelector('#continueBar:not([hidden])');
  assert.match(await page.$eval('#continueText', (element) => element.textContent),
    new RegExp(`— ${(inputs - ran).toLocaleString('en')} inputs: a=${ran} … a=${inputs - 1}$`));
  const logs = await logsHeld(page);
  const mine = logs.find((log) => log.first === 'a=0');
  const rest = logs.find((log) => log.first === `a=${ran}`);
  assert.deepEqual([mine.inputs, mine.last], [ran + 1, 'after = 1']);
  assert.deepEqual([rest.inputs, rest.last], [inputs - ran, `a=${inputs - 1}`]);
  // Continued, the rest follows what ran.
  await page.click('#continueButton');
  await page.waitForFunction((n) => !window.brantelPage.engine.replaying()
    && window.brantelPage.engine.entryCount() === n, {}, inputs + 1);
  await page.waitForFunction(seededGone);
  const [whole] = await logsHeld(page);
  assert.deepEqual([whole.inputs, whole.first, whole.last], [inputs + 1, 'a=0', `a=${inputs - 1}`]);
  await profile.close();
});

// The browser's database takes what its local storage could not (a few
// MB): a session of the size the window keeps.
test('a session of many megabytes is kept and offered after a reload', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'brantel-large-'));
  const file = join(folder, 'large.calc');
  const padding = '0'.repeat(100);
  await writeFile(file, Array.from({ length: 100_000 }, (_, i) => `v = ${i} + 0*${padding}\n`).join(''));
  try {
    const profile = await newProfile(context);
    const page = await openPage(context, { profile });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#openFile')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => window.brantelPage.engine.entryCount() === 100_000 && !window.brantelPage.engine.replaying(),
      { timeout: 60_000 });
    await page.evaluate(() => window.brantelPage.store.writing);
    assert.equal(await page.$eval('#trouble', (note) => note.hidden), true, 'nothing refused');
    await page.reload();
    await ready(page);
    await page.waitForSelector('#continueBar:not([hidden])');
    assert.match(await page.$eval('#continueText', (element) => element.textContent), /— 100,000 inputs: v = 0 \+ 0\*0/);
    await profile.close();
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('a log is offered by what it holds, even without the note beside it', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await enter(page, 'kept = 1');
  await enter(page, 'kept + 1');
  // As if the storage had lost the note of when it was written.
  await page.evaluate(async () => {
    const { store } = window.brantelPage;
    store.write(['abouts'], (transaction) => transaction.objectStore('abouts').clear());
    await store.writing;
  });
  await page.close();
  const next = await openPage(context, { profile });
  await next.waitForSelector('#continueBar:not([hidden])');
  assert.match(await next.$eval('#continueText', (element) => element.textContent),
    /— 2 inputs: kept = 1 … kept \+ 1$/);
  await next.click('#continueButton');
  await next.waitForFunction(() => document.querySelectorAll('#console .entry').length === 2);
  assert.equal((await consoleEntries(next))[1].result, '2');
  await profile.close();
});

test('New Session asks before it drops what the storage did not take', async () => {
  const profile = await newProfile(context);
  const page = await openPage(context, { profile });
  await enter(page, 'first = 1');
  // The storage refuses from now on, as a full one does.
  await page.evaluate(() => window.brantelPage.store.db.close());
  await enter(page, 'second = 2');
  await page.waitForSelector('#trouble:not([hidden])');
  const asked = [];
  page.on('dialog', async (dialog) => {
    asked.push(dialog.message());
    await (asked.length === 1 ? dialog.dismiss() : dialog.accept());
  });
  await page.click('#newSession');
  assert.equal(asked.length, 1);
  assert.match(asked[0], /^Part of this session is not kept in this browser/);
  assert.equal((await consoleEntries(page)).length, 2, 'kept when the user says no');
  await page.click('#newSession');
  assert.equal(asked.length, 2);
  await page.waitForFunction(() => document.querySelectorAll('#console .entry').length === 0);
  await profile.close();
});
