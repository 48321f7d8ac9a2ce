// The page around the program: it makes the page's parts and wires them to one another and to the
// program's module, whose calls back (Module.page) come here: frames, the screen's text, the bell,
// its waits, its session, a save, the book's claim. Each part is a module of this folder.
import { CurrencyName, WaitKind } from "./boundary.js";
import { hideProgress, say, showProgress } from "./bar.js";
import { ChartWords } from "./chart_words.js";
import { CurrencyChoice } from "./currency.js";
import { Files } from "./files.js";
import { Keys } from "./keys.js";
import { Menu } from "./menu.js";
import { ScreenMirror } from "./mirror.js";
import { keepOfflineCopy, offlineCopyMayUpdate } from "./offline.js";
import { ResultsPanel } from "./panel.js";
import { Program } from "./program.js";
import { Screen, toggleFullscreen } from "./screen.js";
import { beep } from "./speaker.js";
import { BUSY, Storage, TAKEN } from "./storage.js";
import { keepSettings, settings, state } from "./state.js";
import { Touch } from "./touch.js";
import { wait } from "./waits.js";
import { loadWasm } from "./wasm.js";
import { PageZoom } from "./zoom.js";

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
const program = new Program(state, () => keys.focus(), () => settings.currency === CurrencyName.euro);
keys = new Keys(state, program, menu);
const touch = new Touch(keys, program, state, menu);
const screen = new Screen(state, settings);
new PageZoom(screen, settings);
const mirror = new ScreenMirror(document.getElementById("mirror"), document.getElementById("spoken"));
const storage = new Storage(state);
const chartWords = new ChartWords();
let panel = null;
const currency = new CurrencyChoice(settings, program, menu, () => panel.currencyChanged());
panel = new ResultsPanel(chartWords, currency);
const files = new Files(program, screen, menu, keys, () => panel.refresh());
const stageNote = document.getElementById("stage-note");

// The program waits: the keyboard's field goes over its cursor, named by its prompt, and what the
// program did is said (a finished chart's words), else what changed on the screen.
function waitBegins(kind, hints) {
  state.waiting = kind === WaitKind.pause ? "pause" : kind === WaitKind.reportKey ? "report" : "key";
  state.anyKey = hints.anyKey;
  state.editing = hints.editing;
  keys.waitBegins(hints.editing, touch.softKeys);
  if (kind === WaitKind.pause) return;
  const at = hints.editing ? hints.cursor : { row: 1, column: 1 };
  const cell = screen.cellRect(at.row, at.column, hints.rows);
  keys.standAt(cell, hints.editing ? mirror.promptAt(hints.entry) : "");
  if (hints.editing) screen.keepInView(cell);
  const chartFinished = panel.programWaits();
  if (chartFinished) {
    mirror.say(chartFinished);
  } else {
    chartWords.leaveScreen();
    mirror.speakChanges();
  }
  keys.describeWith(chartWords.onScreen ? chartWords.beside.id : "");
}

// What the program calls.
const page = {
  present: (bytes, width, height, x, y, partWidth, partHeight) =>
    screen.present(bytes, width, height, x, y, partWidth, partHeight),
  screenText: (text, colours) => mirror.screenText(text, colours),
  bell: beep,
  waiting: waitBegins,
  session: (json) => panel.follow(JSON.parse(json)),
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
offerContrast();
document.getElementById("to-results").addEventListener("click", (event) => {
  event.preventDefault();
  menu.close();
  document.getElementById("risultati").scrollIntoView();
  document.getElementById("operations").focus({ preventScroll: true });
});

// The menu's «Contrasto elevato»: the screen in colours that read on black, remembered.
function offerContrast() {
  const button = document.getElementById("high-contrast");
  button.setAttribute("aria-pressed", String(settings.highContrast));
  menu.control("high-contrast", () => {
    screen.useContrast(!settings.highContrast);
    keepSettings();
    document.documentElement.classList.toggle("contrast", settings.highContrast);
    button.setAttribute("aria-pressed", String(settings.highContrast));
  });
}

// Another page of the site holds the book: this one says so in place of a screen, in the bar and in
// the panel, and shows no loading for a program that cannot start yet.
function whileBusy(words) {
  hideProgress();
  stageNote.textContent = words;
  stageNote.hidden = false;
  panel.busy();
}

async function start() {
  if (location.protocol === "file:" && !single) {
    state.phase = "unserved";
    hideProgress();
    say(MESSAGES.fromDisk, true);
    return;
  }
  if (!single) keepOfflineCopy();
  const addressReport = await panel.fromAddress();
  say(MESSAGES.loading);
  files.enable(false);
  let wasm;
  let waited;
  try {
    [wasm, waited] = await Promise.all([
      loadWasm(page, { single, onProgress: showProgress }),
      storage.takeBook(whileBusy),
    ]);
  } catch (error) {
    state.phase = "failed";
    hideProgress();
    say(MESSAGES.noModule + error, true);
    return;
  }
  program.wasm = wasm;
  hideProgress();
  stageNote.hidden = true;
  offlineCopyMayUpdate();
  screen.attach(wasm);
  mirror.knowTables(wasm.screenFacts().tables);
  const drive = await wasm.openDrive();
  state.store = drive.inMemory ? "memory" : "kept";
  files.opened(drive.held, drive.inMemory);
  await storage.showKeptNow();
  panel.opened(wasm, drive.held, () => Boolean(program.running));
  if (addressReport) document.getElementById("risultati").scrollIntoView();
  runProgram(drive, waited ? TAKEN : "");
}

function runProgram(drive, note) {
  if (!drive.held) program.run(BUSY);
  else if (drive.seedError) program.run(MESSAGES.noSample + drive.seedError);
  else program.run(note);
}

start();
