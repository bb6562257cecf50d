// SPDX-License-Identifier: MIT
// Where the page keeps its sessions' logs, for the engine's keeper (the
// shared rule of which ended sessions are offered, continued and removed):
// the browser's IndexedDB, which holds logs as large as the window's,
// with persistent storage asked for. The keeper asks synchronously, so the
// logs are mirrored in memory, and every change is written to the database
// in the order it was made, each change one transaction (a log grows by
// pieces, so that an append never rewrites it). Should the database refuse
// a write, no later change is written: what the database holds is then
// the logs as they were at some moment, never a session removed before its
// copy was written. The browser's locks say which logs an open tab holds;
// a log that no tab holds is a session that ended.
import { get, keysUnder, newKeyPart, remove } from './storage.js';

const lockPrefix = 'brantel.session.';
const database = 'brantel-sessions';
// Logs an earlier version kept in the local storage, moved over once.
const oldLogPrefix = 'brantel.log.';
const oldAboutPrefix = 'brantel.about.';
const oldNotePrefix = 'brantel.note.';

// When the log `id` was started: its key begins with that time.
const startOf = (id) => Number.parseInt(id, 10) || 0;

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
const committed = (transaction) => new Promise((resolve, reject) => {
  transaction.oncomplete = () => resolve();
  transaction.onerror = () => reject(transaction.error);
  transaction.onabort = () => reject(transaction.error ?? new Error('The storage refused the write.'));
});

export class LogStore {
  // `trouble(text)` is told when the storage refuses a write.
  constructor(trouble = () => {}) {
    this.trouble = trouble;
    // id -> {parts (texts), next (the next piece's number), started, ended}
    this.logs = new Map();
    this.notes = new Map();
    // Locks this tab holds: the lock's name, and how to let go of it.
    this.mine = new Map();
    // Those the browser said were held, by any tab, and those of them this
    // tab has let go of since (the browser may not know yet).
    this.heldNow = new Set();
    this.letGo = new Set();
    this.db = null;
    this.writing = Promise.resolve();
    this.refused = false;
  }

  // Opens the database and reads the logs; without one (a browser that
  // refuses it), the logs live in this tab only and every write says so.
  async open() {
    try {
      this.db = await new Promise((resolve, reject) => {
        const request = indexedDB.open(database, 1);
        request.onupgradeneeded = () => {
          const made = request.result;
          made.createObjectStore('pieces');
          made.createObjectStore('abouts');
          made.createObjectStore('notes');
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      navigator.storage?.persist?.().catch(() => {});
      await this.moveOldLogs();
      await this.load();
    } catch {
      this.db = null;
    }
  }

  // The logs as the database holds them now (other tabs write there too),
  // once this tab's own writes are in.
  async refresh() {
    if (navigator.locks) {
      const state = await navigator.locks.query();
      this.heldNow = new Set((state.held ?? []).map((lock) => lock.name));
    }
    if (!this.db) return;
    await this.writing;
    if (!this.refused) await this.load();
  }

  // Reads every log from the database into the mirror.
  async load() {
    // Changes made while the database is read are this tab's last word.
    this.touched = new Set();
    const transaction = this.db.transaction(['pieces', 'abouts', 'notes'], 'readonly');
    const [pieceKeys, pieces, aboutKeys, abouts, noteKeys, notes] = await Promise.all([
      done(transaction.objectStore('pieces').getAllKeys()), done(transaction.objectStore('pieces').getAll()),
      done(transaction.objectStore('abouts').getAllKeys()), done(transaction.objectStore('abouts').getAll()),
      done(transaction.objectStore('notes').getAllKeys()), done(transaction.objectStore('notes').getAll()),
    ]);
    const logs = new Map();
    // The keys [id, number] come in order, so each log's pieces do.
    pieceKeys.forEach(([id, number], i) => {
      const log = logs.get(id) ?? { parts: [], next: 0, started: startOf(id), ended: startOf(id) };
      log.parts.push(pieces[i]);
      log.next = number + 1;
      logs.set(id, log);
    });
    aboutKeys.forEach((id, i) => {
      const log = logs.get(id);
      if (log) Object.assign(log, abouts[i]);
    });
    const noted = new Map(noteKeys.map((id, i) => [id, notes[i]]));
    for (const id of this.touched) {
      if (this.logs.has(id)) logs.set(id, this.logs.get(id));
      else logs.delete(id);
      if (this.notes.has(id)) noted.set(id, this.notes.get(id));
      else noted.delete(id);
    }
    this.touched = null;
    this.logs = logs;
    this.notes = noted;
  }

  // Writes a change: after every change made before it, and not at all once
  // the database has refused one.
  write(stores, change) {
    if (!this.db) return false;
    this.writing = this.writing.then(async () => {
      if (this.refused) return;
      try {
        const transaction = this.db.transaction(stores, 'readwrite');
        change(transaction);
        await committed(transaction);
      } catch {
        this.refused = true;
        this.trouble('The session is not kept in this browser (its storage is full): save it to keep it.');
      }
    });
    return !this.refused;
  }

  // Writes again after a refusal, for a new session whose user let go of
  // what was not written.
  resume() {
    this.refused = false;
  }

  // Logs in the local storage, as an earlier version kept them: moved into
  // the database, then removed there.
  async moveOldLogs() {
    const ids = new Set(keysUnder(oldLogPrefix).map((key) => {
      const rest = key.slice(oldLogPrefix.length);
      return rest.slice(0, rest.lastIndexOf('.'));
    }));
    if (ids.size === 0) return;
    const transaction = this.db.transaction(['pieces', 'abouts', 'notes'], 'readwrite');
    for (const id of ids) {
      const keys = keysUnder(`${oldLogPrefix}${id}.`);
      const whole = keys.findLastIndex((key) => key.endsWith('w'));
      const text = (whole < 0 ? keys : keys.slice(whole)).map((key) => get(key) ?? '').join('');
      let about = null;
      try {
        about = JSON.parse(get(oldAboutPrefix + id) ?? 'null');
      } catch {
        about = null;
      }
      transaction.objectStore('pieces').put(text, [id, 0]);
      transaction.objectStore('abouts').put({ started: about?.started ?? startOf(id), ended: about?.ended ?? startOf(id) }, id);
      const note = get(oldNotePrefix + id);
      if (note !== null) transaction.objectStore('notes').put(note, id);
    }
    await committed(transaction);
    for (const id of ids) {
      for (const key of keysUnder(`${oldLogPrefix}${id}.`)) remove(key);
      remove(oldAboutPrefix + id);
      remove(oldNotePrefix + id);
    }
  }

  // When the log `id` was last written (or started), in milliseconds
  // since 1970.
  endedAt(id) {
    const log = this.logs.get(id);
    return log?.ended ?? log?.started ?? startOf(id);
  }

  // The logs as lines "id size modified", newest first.
  list() {
    const logs = [...this.logs].map(([id, log]) => ({
      // In characters, not bytes: the keeper asks only whether a log holds
      // more than its first line.
      id, size: log.parts.reduce((sum, part) => sum + part.length, 0), modified: this.endedAt(id),
    }));
    logs.sort((a, b) => b.modified - a.modified);
    return logs.map(({ id, size, modified }) => `${id} ${size} ${modified}`).join('\n');
  }

  newId() {
    return newKeyPart();
  }

  read(id) {
    const log = this.logs.get(id);
    return log ? log.parts.join('') : null;
  }

  exists(id) {
    return this.logs.has(id);
  }

  append(id, text) {
    if (text === '') return true;
    this.touched?.add(id);
    const log = this.logs.get(id) ?? { parts: [], next: 0, started: startOf(id), ended: startOf(id) };
    const number = log.next;
    log.parts.push(text);
    log.next += 1;
    log.ended = Date.now();
    this.logs.set(id, log);
    const about = { started: log.started, ended: log.ended };
    return this.write(['pieces', 'abouts'], (transaction) => {
      transaction.objectStore('pieces').put(text, [id, number]);
      transaction.objectStore('abouts').put(about, id);
    });
  }

  // The whole log in one piece, in place of its pieces, in one transaction.
  replace(id, text) {
    this.touched?.add(id);
    const log = this.logs.get(id) ?? { parts: [], next: 0, started: startOf(id), ended: startOf(id) };
    const number = log.next;
    Object.assign(log, { parts: [text], next: number + 1, ended: Date.now() });
    this.logs.set(id, log);
    const about = { started: log.started, ended: log.ended };
    return this.write(['pieces', 'abouts'], (transaction) => {
      transaction.objectStore('pieces').delete(IDBKeyRange.bound([id, 0], [id, number], false, true));
      transaction.objectStore('pieces').put(text, [id, number]);
      transaction.objectStore('abouts').put(about, id);
    });
  }

  remove(id) {
    this.touched?.add(id);
    this.logs.delete(id);
    this.notes.delete(id);
    return this.write(['pieces', 'abouts', 'notes'], (transaction) => {
      transaction.objectStore('pieces').delete(IDBKeyRange.bound([id, 0], [id, Infinity]));
      transaction.objectStore('abouts').delete(id);
      transaction.objectStore('notes').delete(id);
    });
  }

  note(id) {
    return this.notes.get(id) ?? null;
  }

  writeNote(id, text) {
    this.touched?.add(id);
    this.notes.set(id, text);
    return this.write(['notes'], (transaction) => transaction.objectStore('notes').put(text, id));
  }

  removeNote(id) {
    this.touched?.add(id);
    this.notes.delete(id);
    return this.write(['notes'], (transaction) => transaction.objectStore('notes').delete(id));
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

  // Lets go of a log's lock once what was written before is in the
  // database: another tab taking it then finds the log as this one left it.
  unlock(id) {
    const name = lockPrefix + id;
    const release = this.mine.get(name);
    this.mine.delete(name);
    if (release) {
      this.letGo.add(name);
      this.writing.then(release);
    }
    return true;
  }

  held(id) {
    const name = lockPrefix + id;
    return this.mine.has(name) || (this.heldNow.has(name) && !this.letGo.has(name));
  }

  // Holds the browser's lock `name` until let go of.
  take(name) {
    this.letGo.delete(name);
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
        this.letGo.delete(name);
        answer(true);
        return released;
      });
    });
  }
}
