// The page around the program: its screen, keys, sound and storage, and the controls beside it.
// The program itself (tesorivo.js and its wasm) calls Module.page for frames, the bell and its waits.
"use strict";

(() => {
  const LOCK_NAME = "tesorivo-libro-dei-conti";
  const MESSAGES = {
    loading: "Avvio del programma…",
    busy:
      "Il libro dei conti è già aperto in un'altra scheda o finestra di questo sito. " +
      "Chiudi quella: il programma partirà qui da solo.",
    noStore:
      "Questo browser non concede alla pagina di conservare dati: il libro dei conti non potrà essere salvato.",
    noSample: "Il libro dei conti di esempio non è stato copiato: ",
    ended: "Il programma è terminato. Premi «Ricomincia» per riaprirlo.",
    stopped: "Il programma si è fermato. Premi «Ricomincia» per riaprirlo.",
    internal: "Il programma si è interrotto per un errore interno. Premi «Ricomincia» per riaprirlo.",
    noModule: "Il programma non può partire in questo browser: ",
    refused: (name, why) => `Il file «${name}» non è stato importato, il libro dei conti non è cambiato: ${why}`,
    replace: (name, running) =>
      `Il libro dei conti conservato in questo browser sarà sostituito da «${name}».` +
      (running ? " Il programma ricomincia da capo." : "") +
      " Continuare?",
    imported: (name) => `Libro dei conti importato da «${name}».`,
    notSaved: (why) => `Il libro dei conti non è stato sostituito: ${why}`,
    exportFailed: (why) => `Il libro dei conti non può essere esportato: ${why}`,
  };

  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const view = document.getElementById("view");
  const viewContext = view.getContext("2d", { alpha: false });
  const keyboard = document.getElementById("keyboard");
  const message = document.getElementById("message");
  const buttons = {
    fullscreen: document.getElementById("fullscreen"),
    picture: document.getElementById("picture"),
    exportBook: document.getElementById("export"),
    importBook: document.getElementById("import"),
    restart: document.getElementById("restart"),
  };
  const importFile = document.getElementById("import-file");
  const context = canvas.getContext("2d", { alpha: false });

  // What the page is doing, for people (the message) and for tests and benchmarks (window.tesorivo).
  const state = {
    phase: "loading", // loading, busy, running, ended
    exitStatus: null,
    runs: 0,
    beeps: 0,
    presentTimes: [], // the last frames' performance.now(), newest last
    waiting: null, // "key", "pause" or "report": the program waits and has taken every key given
    keyTimes: [], // when the last keys were given, newest last
  };
  window.tesorivo = state;

  let module = null;
  let running = null; // the running program's promise of its exit status
  let restarting = false;

  function say(text, isError = false) {
    message.textContent = text;
    message.classList.toggle("error", isError);
  }

  // The program's waits: back when the time is up or the page has something for it.
  let wakeWait = null;
  let waitTimer = 0;
  const soon = new MessageChannel();
  soon.port1.onmessage = () => wake();
  function wake() {
    clearTimeout(waitTimer);
    const resolve = wakeWait;
    wakeWait = null;
    if (resolve) resolve();
  }

  let audio = null;
  let beepEnds = 0;
  function beep() {
    state.beeps++;
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === "suspended") audio.resume();
      const now = audio.currentTime;
      // A beep asked for while one sounds lengthens it by at most one more, as the speaker would.
      if (beepEnds - now > 0.1) return;
      const start = Math.max(now, beepEnds);
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = "square";
      tone.frequency.value = 800;
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(0.08, start + 0.002);
      gain.gain.setValueAtTime(0.08, start + 0.198);
      gain.gain.linearRampToValueAtTime(0, start + 0.2);
      tone.connect(gain).connect(audio.destination);
      tone.start(start);
      tone.stop(start + 0.2);
      beepEnds = start + 0.2;
    } catch (error) {
      // A page without sound plays none.
    }
  }

  const page = {
    present(bytes, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
      }
      context.putImageData(new ImageData(bytes, width, height), 0, 0);
      if (!view.hidden) drawView();
      state.presentTimes.push(performance.now());
      if (state.presentTimes.length > 256) state.presentTimes.shift();
    },
    bell: beep,
    waiting(kind) {
      state.waiting = ["key", "pause", "report"][kind] || "key";
    },
    wait(millis) {
      return new Promise((resolve) => {
        wakeWait = resolve;
        if (millis <= 0) soon.port2.postMessage(0);
        else waitTimer = setTimeout(wake, millis);
      });
    },
  };

  // Strings and bytes for the module's calls, in its own memory. Calls made while the program waits
  // go straight to the exports: ccall would take them for a part of the program's wait.
  function withBytes(bytes, use) {
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    try {
      return use(at, bytes.length);
    } finally {
      module._free(at);
    }
  }
  function withText(text, use) {
    const size = module.lengthBytesUTF8(text) + 1;
    const at = module._malloc(size);
    module.stringToUTF8(text, at, size);
    try {
      return use(at);
    } finally {
      module._free(at);
    }
  }

  // The screen's place: as the window places its frame, in the stage's device pixels.
  function layout() {
    if (!module) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    const out = module._malloc(28);
    module._tesorivo_fit(canvas.width, canvas.height, canvas.height === 480 ? 1 : 0, width, height, out);
    const [x, y, w, h, fit, preScaleX, preScaleY] = module.HEAP32.subarray(out >> 2, (out >> 2) + 7);
    module._free(out);
    const shown = fit ? view : canvas;
    shown.style.left = `${x / ratio}px`;
    shown.style.top = `${y / ratio}px`;
    shown.style.width = `${w / ratio}px`;
    shown.style.height = `${h / ratio}px`;
    canvas.classList.toggle("fit", fit === 1);
    view.hidden = fit !== 1;
    if (fit) {
      view.width = canvas.width * preScaleX;
      view.height = canvas.height * preScaleY;
      drawView();
    }
  }
  function drawView() {
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(canvas, 0, 0, view.width, view.height);
  }
  window.addEventListener("resize", layout);

  function focusKeyboard() {
    keyboard.focus({ preventScroll: true });
  }
  stage.addEventListener("mousedown", (event) => {
    event.preventDefault();
    focusKeyboard();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  document.addEventListener("fullscreenchange", () => requestAnimationFrame(layout));

  document.addEventListener("keydown", (event) => {
    if (!running) return;
    // Keys typed into a control are the control's.
    if (event.target !== keyboard && event.target !== document.body) return;
    if (event.target !== keyboard) focusKeyboard();
    // The first key also lets the page make sound.
    if (audio && audio.state === "suspended") audio.resume();
    const modifiers =
      (event.shiftKey ? 1 : 0) |
      (event.ctrlKey ? 2 : 0) |
      (event.altKey ? 4 : 0) |
      (event.getModifierState("AltGraph") ? 8 : 0) |
      (event.metaKey ? 16 : 0) |
      (event.isComposing || event.keyCode === 229 ? 32 : 0);
    const action = withText(event.key, (key) =>
      withText(event.code, (code) => module._tesorivo_key_down(key, code, modifiers))
    );
    if (action === 0) return;
    event.preventDefault();
    gave(event.timeStamp);
    if (action === 2) toggleFullscreen();
    wake();
  });
  function gave(at) {
    state.waiting = null;
    state.keyTimes.push(at);
    if (state.keyTimes.length > 256) state.keyTimes.shift();
  }
  // Characters that were composed (dead keys, input methods) or inserted arrive as text.
  function typeText(text, at) {
    keyboard.value = "";
    if (!running || !text) return;
    withText(text, (at) => module._tesorivo_text(at));
    gave(at);
    wake();
  }
  keyboard.addEventListener("compositionend", (event) => typeText(event.data, event.timeStamp));
  keyboard.addEventListener("input", (event) => {
    if (event.isComposing) return;
    if (event.inputType === "insertText" || event.inputType === "insertFromPaste") typeText(event.data, event.timeStamp);
    else if (event.inputType !== "insertCompositionText") keyboard.value = "";
  });

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }
  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function exportBook() {
    const sizeAt = module._malloc(4);
    const at = module._tesorivo_export_book(sizeAt);
    const size = module.HEAP32[sizeAt >> 2];
    module._free(sizeAt);
    if (size < 0) {
      say(MESSAGES.exportFailed(module.UTF8ToString(at)), true);
      return;
    }
    download(new Blob([module.HEAPU8.slice(at, at + size)], { type: "application/octet-stream" }), "QUIRVAL.NLS");
  }

  // A file the program's own reader refuses changes nothing. A good one replaces the book while no
  // program runs (a running one keeps its own copy and would save it over the new one): a running
  // program is ended first and started again on the new book.
  async function importBook(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = withBytes(bytes, (at, size) =>
      withText(file.name, (name) => module.UTF8ToString(module._tesorivo_check_book(at, size, name)))
    );
    if (why) {
      say(MESSAGES.refused(file.name, why), true);
      return;
    }
    if (!window.confirm(MESSAGES.replace(file.name, running !== null))) return;
    if (running) {
      restarting = true;
      module._tesorivo_stop();
      wake();
      await running;
    }
    const error = await module.ccall("tesorivo_import_book", "string", ["array", "number"], [bytes, bytes.length], {
      async: true,
    });
    restarting = false;
    if (error) {
      say(MESSAGES.notSaved(error), true);
      showEnded();
      return;
    }
    runProgram(MESSAGES.imported(file.name));
  }

  function showEnded() {
    buttons.restart.hidden = false;
  }

  async function runProgram(note = "") {
    state.phase = "running";
    state.exitStatus = null;
    state.waiting = null;
    state.runs++;
    buttons.restart.hidden = true;
    say(note);
    focusKeyboard();
    running = module.ccall("tesorivo_run", "number", [], [], { async: true });
    const status = await running;
    running = null;
    state.exitStatus = status;
    state.phase = "ended";
    if (restarting) return;
    say(status === 0 ? MESSAGES.ended : status === 1 ? MESSAGES.stopped : MESSAGES.internal, status > 1);
    showEnded();
    buttons.restart.focus();
  }

  // Two pages of the same site never hold the book at once: the second waits for the first to close.
  function takeBook() {
    return new Promise((granted) => {
      if (!navigator.locks) {
        granted();
        return;
      }
      const hold = () => {
        granted();
        return new Promise(() => {}); // kept while the page lives
      };
      navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
        if (lock) return hold();
        state.phase = "busy";
        say(MESSAGES.busy, true);
        navigator.locks.request(LOCK_NAME, hold);
        return undefined;
      });
    });
  }

  buttons.fullscreen.addEventListener("click", () => {
    toggleFullscreen();
    focusKeyboard();
  });
  // The screen at 1x as the window saves it: without the cursor, blinking cells shown.
  function savePicture() {
    let source = canvas;
    const sizeAt = module._malloc(8);
    const at = module._tesorivo_picture(sizeAt);
    if (at) {
      const [width, height] = module.HEAP32.subarray(sizeAt >> 2, (sizeAt >> 2) + 2);
      source = document.createElement("canvas");
      source.width = width;
      source.height = height;
      const pixels = new Uint8ClampedArray(module.HEAPU8.slice(at, at + width * height * 4).buffer);
      source.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    }
    module._free(sizeAt);
    source.toBlob((blob) => blob && download(blob, `tesorivo-${stamp()}.png`), "image/png");
  }
  buttons.picture.addEventListener("click", () => {
    if (module) savePicture();
    focusKeyboard();
  });
  buttons.exportBook.addEventListener("click", () => {
    if (module) exportBook();
    focusKeyboard();
  });
  buttons.importBook.addEventListener("click", () => importFile.click());
  importFile.addEventListener("change", () => {
    const file = importFile.files[0];
    importFile.value = "";
    if (file && module) importBook(file).finally(focusKeyboard);
  });
  buttons.restart.addEventListener("click", () => {
    if (module && !running) runProgram();
  });

  async function start() {
    say(MESSAGES.loading);
    for (const button of [buttons.picture, buttons.exportBook, buttons.importBook]) button.disabled = true;
    let made;
    try {
      [made] = await Promise.all([createTesorivo({ page }), takeBook()]);
    } catch (error) {
      say(MESSAGES.noModule + error, true);
      return;
    }
    module = made;
    layout();
    const drive = await module.ccall("tesorivo_open_drive", "string", [], [], { async: true });
    for (const button of [buttons.picture, buttons.exportBook, buttons.importBook]) button.disabled = false;
    runProgram(drive === "store" ? MESSAGES.noStore : drive ? MESSAGES.noSample + drive : "");
  }
  start();
})();
