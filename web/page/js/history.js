// SPDX-License-Identifier: MIT
// The inputs kept between visits, shared by every tab of the page. Each
// input is an item of its own, so that tabs writing at once never write
// over each other's; once there are twice as many as the history keeps,
// the oldest go. What is kept and how Up and Down walk is the engine's
// rule (the shared front-end library), the same as the window's.
import { keysUnder, get, newKeyPart, put, remove } from './storage.js';

const prefix = 'brantel.history.';

export class HistoryStore {
  constructor(engine) {
    this.engine = engine;
    this.capacity = engine.historyCapacity;
  }

  // Hands the newest kept inputs to the engine's walk.
  load() {
    const all = keysUnder(prefix);
    // Items known to be there: this tab's own and those seen now; other
    // tabs' are found when compacting.
    this.known = all.length;
    const entries = all.slice(-this.capacity).map((key) => get(key)).filter((entry) => entry !== null);
    this.engine.historyLoad(entries);
  }

  // Keeps a typed input that the engine's history added (run() adds it)
  // when it is to be `saved` between visits; false when the storage
  // refused it.
  keep(input, saved) {
    if (!saved) return true;
    const stored = put(prefix + newKeyPart(), input);
    this.known += 1;
    if (this.known > 2 * this.capacity) this.compact();
    return stored;
  }

  older(current) {
    return this.engine.historyOlder(current);
  }

  newer(current) {
    return this.engine.historyNewer(current);
  }

  compact() {
    const keys = keysUnder(prefix);
    if (keys.length > this.capacity) {
      for (const key of keys.slice(0, keys.length - this.capacity)) remove(key);
    }
    this.known = Math.min(keys.length, this.capacity);
  }
}
