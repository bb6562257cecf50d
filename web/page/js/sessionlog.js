// SPDX-License-Identifier: MIT
// Where the page keeps its sessions' logs, for the engine's keeper (the
// shared rule of which ended sessions are offered, continued and removed):
// each log in the browser's storage as pieces, each piece an item of its
// own, so that growing a log never rewrites it; the note the keeper keeps
// beside a log; and the browser's locks, which say which logs an open tab
// holds. A log that no tab holds is a session that ended.
import { get, keysUnder, newKeyPart, put, remove } from './storage.js';

const logPrefix = 'brantel.log.';
const notePrefix = 'brantel.note.';
// When a log was started and last written: {started, ended}, a time only.
const aboutPrefix = 'brantel.about.';
const lockPrefix = 'brantel.session.';
// Pieces a log may have before they are joined into one.
const mostPieces = 100;

// A piece's key: the log, then its number; a piece whose number ends in
// "w" holds the whole log, and the pieces before it are left over.
const pieceKey = (id, number, whole = false) => `${logPrefix}${id}.${String(number).padStart(8, '0')}${whole ? 'w' : ''}`;

function aboutOf(id) {
  try {
    return JSON.parse(get(aboutPrefix + id) ?? 'null');
  } catch {
    return null;
  }
}

// When the log `id` was started: its key begins with that time.
const startOf = (id) => Number.parseInt(id, 10) || 0;

export class LogStore {
  constructor() {
    // Locks this tab holds: the lock's name, and how to let go of it.
    this.mine = new Map();
    // Those the browser said were held, by any tab.
    this.heldNow = new Set();
    this.numbers = new Map();
  }

  // Asks the browser which logs are held now, for held().
  async refresh() {
    if (!navigator.locks) return;
    const state = await navigator.locks.query();
    this.heldNow = new Set((state.held ?? []).map((lock) => lock.name));
  }

  // The pieces that make the log now, in order.
  pieces(id) {
    const keys = keysUnder(`${logPrefix}${id}.`);
    const whole = keys.findLastIndex((key) => key.endsWith('w'));
    return whole < 0 ? keys : keys.slice(whole);
  }

  nextNumber(id) {
    if (!this.numbers.has(id)) {
      const keys = keysUnder(`${logPrefix}${id}.`);
      this.numbers.set(id, keys.length === 0 ? 0 : Number.parseInt(keys.at(-1).slice(-9), 10) + 1);
    }
    const number = this.numbers.get(id);
    this.numbers.set(id, number + 1);
    return number;
  }

  // The logs as lines "id size modified", newest first.
  list() {
    const ids = new Set();
    for (const key of keysUnder(logPrefix)) {
      const rest = key.slice(logPrefix.length);
      ids.add(rest.slice(0, rest.lastIndexOf('.')));
    }
    const logs = [...ids].map((id) => {
      // In characters, not bytes: the keeper asks only whether a log holds
      // more than its first line.
      const size = this.pieces(id).reduce((sum, key) => sum + (get(key)?.length ?? 0), 0);
      return { id, size, modified: this.endedAt(id) };
    });
    logs.sort((a, b) => b.modified - a.modified);
    return logs.map(({ id, size, modified }) => `${id} ${size} ${modified}`).join('\n');
  }

  // When the log `id` was last written (or started), in milliseconds
  // since 1970.
  endedAt(id) {
    const about = aboutOf(id);
    return about?.ended ?? about?.started ?? startOf(id);
  }

  newId() {
    return newKeyPart();
  }

  read(id) {
    const keys = this.pieces(id);
    return keys.length === 0 ? null : keys.map((key) => get(key) ?? '').join('');
  }

  exists(id) {
    return this.pieces(id).length > 0;
  }

  append(id, text) {
    if (text === '') return true;
    if (!put(pieceKey(id, this.nextNumber(id)), text)) return false;
    this.wrote(id);
    if (this.pieces(id).length > mostPieces) this.replace(id, this.read(id));
    return true;
  }

  // The whole log in one piece, written before the old pieces go: killed
  // in between, the log reads from the whole piece on.
  replace(id, text) {
    const old = keysUnder(`${logPrefix}${id}.`);
    if (!put(pieceKey(id, this.nextNumber(id), true), text)) return false;
    for (const key of old) remove(key);
    this.wrote(id);
    return true;
  }

  wrote(id) {
    const about = aboutOf(id) ?? { started: startOf(id) };
    about.ended = Date.now();
    put(aboutPrefix + id, JSON.stringify(about));
  }

  remove(id) {
    for (const key of keysUnder(`${logPrefix}${id}.`)) remove(key);
    remove(aboutPrefix + id);
    remove(notePrefix + id);
    this.numbers.delete(id);
  }

  note(id) {
    return get(notePrefix + id);
  }

  writeNote(id, text) {
    return put(notePrefix + id, text);
  }

  removeNote(id) {
    remove(notePrefix + id);
    return true;
  }

  // Takes a log's lock for the keeper: one this tab took already (its own
  // log, or an ended one it asked the browser for), or one no tab was
  // seen holding.
  lock(id) {
    const name = lockPrefix + id;
    if (this.mine.has(name)) return true;
    if (this.heldNow.has(name)) return false;
    this.take(name);
    return true;
  }

  unlock(id) {
    const name = lockPrefix + id;
    this.mine.get(name)?.();
    this.mine.delete(name);
    return true;
  }

  held(id) {
    const name = lockPrefix + id;
    return this.mine.has(name) || this.heldNow.has(name);
  }

  // Holds the browser's lock `name` until let go of.
  take(name) {
    let release = () => {};
    const released = new Promise((resolve) => { release = resolve; });
    this.mine.set(name, release);
    navigator.locks?.request(name, () => released);
  }

  // Asks the browser for an ended session's lock, so that no other tab
  // continues it at the same time: false when another tab holds it.
  async hold(id) {
    const name = lockPrefix + id;
    if (this.mine.has(name)) return true;
    if (!navigator.locks) {
      this.mine.set(name, () => {});
      return true;
    }
    return new Promise((answer) => {
      navigator.locks.request(name, { ifAvailable: true }, (lock) => {
        if (!lock) {
          answer(false);
          return undefined;
        }
        const released = new Promise((resolve) => { this.mine.set(name, resolve); });
        answer(true);
        return released;
      });
    });
  }
}
