// SPDX-License-Identifier: MIT
// The session kept in the browser's storage as it goes, so that a reload,
// a closed tab or a crash loses nothing: a log in the session file format
// (written by the engine), grown by pieces, each piece an item of its own.
// A tab holds a lock on its log while it is open; a log that nobody holds
// is a session that ended, which the next visit offers to continue.
import { get, keysUnder, newKeyPart, put, remove } from './storage.js';

const logPrefix = 'brantel.log.';
const aboutPrefix = 'brantel.about.';
const lockPrefix = 'brantel.session.';
// Ended sessions kept; older ones go.
const kept = 10;
// Pieces a log may have before they are joined into one.
const mostPieces = 100;

// When a log was started and last written, kept beside it: {started,
// ended}. What the log holds is read from the log itself, so a log whose
// note the storage refused is still offered (as ended when it started).
function aboutOf(id) {
  try {
    return JSON.parse(get(aboutPrefix + id) ?? 'null');
  } catch {
    return null;
  }
}

// When the log `id` was started: its key begins with that time.
function startOf(id) {
  return Number.parseInt(id, 10) || 0;
}

function piecesOf(id) {
  return keysUnder(`${logPrefix}${id}.`);
}

export class SessionLog {
  constructor(engine) {
    this.engine = engine;
    this.id = newKeyPart();
    this.logged = 0;   // entries in the log
    this.pieces = 0;
    this.plotLogged = '';
    this.about = { started: Date.now() };
    this.held = navigator.locks
      ? new Promise((held) => {
        navigator.locks.request(lockPrefix + this.id, () => {
          held();
          return new Promise(() => {});
        });
      })
      : Promise.resolve();
  }

  // Appends what the session added since the last write; false when the
  // storage refused it (the entries are then written with the next piece).
  write() {
    const total = this.engine.entryCount();
    // Nothing is kept of a session without an input.
    if (total === 0) return true;
    let text = total > this.logged ? this.engine.logText(this.logged) : '';
    const plot = this.engine.plotText();
    if (plot !== this.plotLogged) text += plot;
    if (text === '') return true;
    if (!put(`${logPrefix}${this.id}.${String(this.pieces).padStart(8, '0')}`, text)) return false;
    this.pieces += 1;
    this.plotLogged = plot;
    this.logged = total;
    this.about.ended = Date.now();
    // Only a time: the log is whole without it.
    put(aboutPrefix + this.id, JSON.stringify(this.about));
    if (this.pieces > mostPieces) this.join();
    return true;
  }

  // One piece in place of many: written first, then the old ones go.
  join() {
    const keys = piecesOf(this.id);
    const whole = keys.map((key) => get(key) ?? '').join('');
    if (!put(`${logPrefix}${this.id}.${String(this.pieces).padStart(8, '0')}`, whole)) return;
    for (const key of keys) remove(key);
    this.pieces += 1;
  }

  // Starts a new log for a new session; the old one is left as an ended
  // session once this tab goes.
  restart() {
    const old = new SessionLog(this.engine);
    Object.assign(this, { id: old.id, logged: 0, pieces: 0, plotLogged: '', held: old.held,
      about: { started: Date.now() } });
  }
}

// The sessions that ended (no open tab holds their log), the one that
// ended last first: [{id, ended, inputs, when, description}], what each
// holds read from its log and described by `engine`. Beyond the newest
// ten, older ones are removed, and so are logs with no input.
export async function endedSessions(engine, ownId) {
  const held = new Set();
  if (navigator.locks) {
    const state = await navigator.locks.query();
    for (const lock of state.held ?? []) held.add(lock.name);
  }
  const ids = new Set(keysUnder(aboutPrefix).map((key) => key.slice(aboutPrefix.length)));
  for (const key of keysUnder(logPrefix)) {
    const rest = key.slice(logPrefix.length);
    ids.add(rest.slice(0, rest.lastIndexOf('.')));
  }
  const ended = [];
  for (const id of ids) {
    if (id === ownId || held.has(lockPrefix + id)) continue;
    const about = aboutOf(id);
    const when = about?.ended ?? about?.started ?? startOf(id);
    const described = engine.describeEnded(logOf(id), when);
    if (described.inputs === 0) {
      forget(id);
      continue;
    }
    ended.push({ id, ended: when, ...described });
  }
  ended.sort((a, b) => b.ended - a.ended);
  for (const old of ended.splice(kept)) forget(old.id);
  return ended;
}

// Runs `use` while this tab holds an ended session's lock, so that no
// other tab continues it at the same time (nor offers it meanwhile);
// false, without running it, when another tab holds it.
export async function whileHolding(id, use) {
  if (!navigator.locks) {
    await use();
    return true;
  }
  return navigator.locks.request(lockPrefix + id, { ifAvailable: true }, async (lock) => {
    if (!lock) return false;
    await use();
    return true;
  });
}

// The text of an ended session's log.
export function logOf(id) {
  return piecesOf(id).map((key) => get(key) ?? '').join('');
}

export function forget(id) {
  for (const key of piecesOf(id)) remove(key);
  remove(aboutPrefix + id);
}
