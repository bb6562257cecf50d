// SPDX-License-Identifier: MIT
// The browser's storage as the page uses it: keys under one prefix, and
// writes that report a refusal (storage full, or turned off) instead of
// throwing.
export const storage = (() => {
  try {
    const probe = 'brantel.probe';
    window.localStorage.setItem(probe, '1');
    window.localStorage.removeItem(probe);
    return window.localStorage;
  } catch {
    return null;
  }
})();

// The keys that start with `prefix`, in order.
export function keysUnder(prefix) {
  const keys = [];
  if (!storage) return keys;
  for (let i = 0; i < storage.length; ++i) {
    const key = storage.key(i);
    if (key !== null && key.startsWith(prefix)) keys.push(key);
  }
  return keys.sort();
}

// Writes one item; false when the storage refused it.
export function put(key, value) {
  if (!storage) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function get(key) {
  return storage?.getItem(key) ?? null;
}

export function remove(key) {
  storage?.removeItem(key);
}

// A key that sorts after every key made before it, in this tab or any
// other: the time, this tab's count, and a random part.
const tab = Math.random().toString(36).slice(2, 10);
let made = 0;
export function newKeyPart() {
  made += 1;
  return `${String(Date.now()).padStart(15, '0')}.${String(made).padStart(8, '0')}.${tab}`;
}
