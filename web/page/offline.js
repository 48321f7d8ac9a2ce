// The offline copy: the service worker keeps the page's files; a new version it has fetched takes
// over once this page has everything it needs (ready()), so the next start runs it.
let newVersion = null;
let ready = false;

function offer(worker) {
  newVersion = worker;
  if (ready) worker.postMessage("take-over");
}

export function keepOfflineCopy() {
  if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  navigator.serviceWorker
    .register("sw.js")
    .then((registration) => {
      const watch = (worker) => {
        if (!worker) return;
        worker.addEventListener("statechange", () => {
          if (worker.state === "installed") offer(worker);
        });
      };
      if (registration.waiting) offer(registration.waiting);
      watch(registration.installing);
      registration.addEventListener("updatefound", () => watch(registration.installing));
    })
    .catch(() => {
      // no offline copy, the page works as before
    });
}

// The page has its program: a new version waiting may take over.
export function offlineCopyMayUpdate() {
  ready = true;
  if (newVersion) newVersion.postMessage("take-over");
}
