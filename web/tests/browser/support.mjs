// SPDX-License-Identifier: MIT
// What the browser tests share: the built page served on 127.0.0.1, and
// the system's chromium, headless, driven by puppeteer-core, with a
// profile of its own (its storage starts empty) that goes with it.
import { after, before } from 'node:test';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../../serve.mjs';

export const site = resolve(process.env.BRANTEL_SITE ?? 'build-web/site');
const chromium = process.env.BRANTEL_CHROMIUM ?? '/usr/bin/chromium';

// The page, the browser and a folder for downloads, made once for the
// tests of a file: `context.url`, `context.browser`, `context.downloads`.
export function withBrowser() {
  const context = {};
  before(async () => {
    context.server = await serve(site, 0);
    context.url = `http://127.0.0.1:${context.server.address().port}/`;
    context.profile = await mkdtemp(join(tmpdir(), 'brantel-chromium-'));
    context.downloads = join(context.profile, 'downloads');
    const root = typeof process.getuid === 'function' && process.getuid() === 0;
    context.browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: join(context.profile, 'profile'),
      args: [
        ...(root ? ['--no-sandbox'] : []),
        '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--window-size=1100,800',
      ],
      defaultViewport: { width: 1100, height: 800 },
    });
  });
  after(async () => {
    await context.browser?.close();
    context.server?.close();
    if (context.profile) await rm(context.profile, { recursive: true, force: true });
  });
  return context;
}

// A browser profile of its own, its storage empty, for the tabs of one
// test: `openPage(context, { profile })`.
export function newProfile(context) {
  return context.browser.createBrowserContext();
}

// A new tab on the page, ready: the engine loaded and the input focused.
// Whatever the page logs as an error is kept in `errors`.
export async function openPage(context, { profile = null, url = context.url } = {}) {
  const page = await (profile ?? context.browser).newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.goto(url);
  await ready(page);
  return page;
}

// Ready, with the session's log started and the ended sessions offered.
export async function ready(page) {
  await page.waitForFunction(() => document.documentElement.dataset.kept !== undefined, { timeout: 15_000 });
}

// Types a line into the input and presses Enter; waits for its entry.
export async function enter(page, text) {
  const before = await page.$$eval('#console .entry', (entries) => entries.length);
  await page.focus('#input');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.waitForFunction((count) => document.querySelectorAll('#console .entry').length > count, {}, before);
}

// Shows a panel ('variables' or 'plot') and waits until it is drawn: its
// code is loaded when it is first shown.
export async function showPanel(page, which) {
  await page.click(which === 'plot' ? '#togglePlot' : '#toggleVariables');
  await page.waitForSelector(which === 'plot' ? '#plotCurves .curve' : '#variablesTree [role="treeitem"]');
}

// The console's entries: [{echo, result, error, note}].
export function consoleEntries(page) {
  return page.$$eval('#console .entry', (entries) => entries.map((entry) => ({
    echo: entry.querySelector('.echo')?.textContent ?? '',
    result: entry.querySelector('.result')?.textContent ?? '',
    error: entry.querySelector('.result')?.classList.contains('error') ?? false,
    note: entry.querySelector('.note')?.textContent ?? '',
  })));
}
