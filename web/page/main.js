// The page around the program: it makes the page's parts and wires them to one another and to the
// program's module, whose calls back (Module.page) come here: frames, the screen's text, the bell,
// its waits, a save, the book's claim. Each part is a module of this folder.
import { WaitKind } from "./boundary.js";
import { hideProgress, say, showProgress } from "./bar.js";
import { Files } from "./files.js";
import { Keys } from "./keys.js";
import { Menu } from "./menu.js";
import { ScreenMirror } from "./mirror.js";
import { keepOfflineCopy, offlineCopyMayUpdate } from "./offline.js";
import { ResultsPanel } from "./panel.js";
import { Program } from "./program.js";
import { Screen, toggleFullscreen } from "./screen.js";
import { beep } from "./speaker.js";
import { BUSY, Storage } from "./storage.js";
import { settings, state } from "./state.js";
import { Touch } from "./touch.js";
import { wait } from "./waits.js";
import { loadWasm } from "./wasm.js";

const MESSAGES = {
  loading: "Avvio del programma…",
  noSample: "Il libro dei conti di esempio non è stato copiato: ",
  noModule: "Il programma non può partire in questo browser: ",
  fromDisk:
    "Questa pagina va aperta da un server web (per esempio con scripts/web --serve), non dal disco. " +
    "Per aprire il programma dal disco, apri il file tesorivo.html della stessa cartella.",
};

window.tesorivo = state;
// The self-contained file carries the wasm inside; the folder's page loads it beside itself.
const single = document.documentElement.hasAttribute("data-single");

let keys = null;
const menu = new Menu(() => keys.focus());
const program = new Program(state, () => keys.focus());
keys = new Keys(state, program, menu);
const touch = new Touch(keys, program, state, menu);
const screen = new Screen(state, settings);
const mirror = new ScreenMirror(document.getElementById("mirror"), document.getElementById("spoken"));
const storage = new Storage(state);
const panel = new ResultsPanel();
const files = new Files(program, screen, menu, keys, () => panel.refresh());

// What the program calls.
const page = {
  present: (bytes, width, height, x, y, partWidth, partHeight) =>
    screen.present(bytes, width, height, x, y, partWidth, partHeight),
  screenText: (text) => mirror.screenText(text),
  bell: beep,
  waiting(kind, anyKey, editing) {
    state.waiting = kind === WaitKind.pause ? "pause" : kind === WaitKind.reportKey ? "report" : "key";
    state.anyKey = anyKey;
    state.editing = editing;
    keys.waitBegins(editing, touch.softKeys);
    if (kind !== WaitKind.pause) mirror.speakChanges();
  },
  wait,
  saved() {
    if (state.phase !== "running") return;
    panel.refresh();
    storage.bookSaved();
  },
  holdsBook: () => storage.bookLock,
};

menu.control("fullscreen", toggleFullscreen);
screen.offerWholePixels(menu);
document.getElementById("to-results").addEventListener("click", (event) => {
  event.preventDefault();
  menu.close();
  document.getElementById("risultati").scrollIntoView();
  document.getElementById("operations").focus({ preventScroll: true });
});

async function start() {
  if (location.protocol === "file:" && !single) {
    state.phase = "unserved";
    hideProgress();
    say(MESSAGES.fromDisk, true);
    return;
  }
  if (!single) keepOfflineCopy();
  const addressReport = panel.fromAddress();
  say(MESSAGES.loading);
  files.enable(false);
  let wasm;
  try {
    [wasm] = await Promise.all([loadWasm(page, { single, onProgress: showProgress }), storage.takeBook()]);
  } catch (error) {
    state.phase = "failed";
    hideProgress();
    say(MESSAGES.noModule + error, true);
    return;
  }
  program.wasm = wasm;
  hideProgress();
  offlineCopyMayUpdate();
  screen.attach(wasm);
  const drive = await wasm.openDrive();
  state.store = drive.inMemory ? "memory" : "kept";
  files.opened(drive.held, drive.inMemory);
  await storage.showKeptNow();
  panel.opened(wasm, drive.held);
  if (addressReport) document.getElementById("risultati").scrollIntoView();
  runProgram(drive);
}

function runProgram(drive) {
  if (!drive.held) program.run(BUSY);
  else if (drive.seedError) program.run(MESSAGES.noSample + drive.seedError);
  else program.run();
}

start();
