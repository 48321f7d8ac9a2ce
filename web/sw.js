// The page's offline copy. The build writes the version (a digest of every file below) and the
// list; a page of a new version is a new worker, which fetches the new files beside the old ones
// and takes over when a page of the site tells it to (once that page has all it needs), so the next
// start runs the new version whole, never half of each.
"use strict";

const VERSION = "@VERSION@";
const FILES = [@FILES@];
const CACHE = `tesorivo-${VERSION}`;
const PAGE = new URL("index.html", self.location).href;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name.startsWith("tesorivo-") && name !== CACHE).map((name) => caches.delete(name)))
      )
  );
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  // The page under any of its addresses (with a profile after "#", or "?" anything).
  const isPage = request.mode === "navigate" && (url.pathname === scope.pathname || url.href.split(/[?#]/)[0] === PAGE);
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(isPage ? PAGE : request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request))
  );
});
