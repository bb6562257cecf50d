// SPDX-License-Identifier: MIT
// Keeps the page usable offline once it has been loaded: every file of the
// page is kept in a cache when the worker is installed, and each request
// goes to the network first, falling back on the cache when there is none;
// whatever the network gives replaces what the cache held.
const cacheName = 'brantel-calc';
// The page's files, written in when the page is built. A new build of the
// page is a new worker, then: the browser installs it, and it keeps the
// new files and lets the old ones go.
const files = [];
const wanted = new Set(['./', ...files].map((file) => new URL(file, self.location.href).href));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll([...wanted]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    for (const request of await cache.keys()) {
      if (!wanted.has(request.url)) await cache.delete(request);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
