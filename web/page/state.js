// What the page is doing, for people (the bar's message) and for tests and benchmarks, which read it
// as window.tesorivo; and the settings kept between visits.

export const state = {
  phase: "loading", // loading, busy, running, ended, unserved, failed
  exitStatus: null,
  runs: 0,
  beeps: 0,
  presentTimes: [], // the last frames' performance.now(), newest last
  waiting: null, // "key", "pause" or "report": the program waits and has taken every key given
  anyKey: false, // the wait goes on at any key
  editing: false, // the line editor waits
  keyTimes: [], // when the last keys were given, newest last
  store: null, // "kept" or "memory" once the drive is open
  persistAsks: 0,
  box: null, // where the screen is shown, in CSS pixels of the stage
};

// The last moments of a kind, newest last, so that the lists stay small however long the page runs.
export function noteTime(times, at) {
  times.push(at);
  if (times.length > 256) times.shift();
}

const SETTINGS = "tesorivo.impostazioni";
const DEFAULTS = { wholePixels: false, strip: "auto", highContrast: false, zoom: 1, currency: "lire" };

// Whole pixels, the key strip ("auto", "on", "off"), the contrast colours, the page's zoom and the
// currency ("lire", "euro"); a
// browser that keeps nothing forgets them. index.html reads the same setting before its first paint.
export const settings = (() => {
  try {
    return { ...DEFAULTS, ...JSON.parse(localStorage.getItem(SETTINGS) || "{}") };
  } catch {
    return { ...DEFAULTS };
  }
})();

export function keepSettings() {
  try {
    localStorage.setItem(SETTINGS, JSON.stringify(settings));
  } catch {
    // kept for this visit only
  }
}
