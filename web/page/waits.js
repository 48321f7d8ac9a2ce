// The program's waits: it hands the thread back to the browser for a while (Module.page.wait), and
// comes back when the time is up or the page has something for it (wake).
let wakeWait = null;
let waitTimer = 0;
const soon = new MessageChannel();
soon.port1.onmessage = () => wake();

export function wake() {
  clearTimeout(waitTimer);
  const resolve = wakeWait;
  wakeWait = null;
  if (resolve) resolve();
}

export function wait(millis) {
  return new Promise((resolve) => {
    wakeWait = resolve;
    // Timers take whole milliseconds, cut down: a wait for a blink would end just before it.
    if (millis <= 0) soon.port2.postMessage(0);
    else waitTimer = setTimeout(wake, Math.ceil(millis));
  });
}
