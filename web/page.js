// The page around the program: its screen, keys, sound and storage, the controls, the screen's text
// for screen readers, the results as text, and the offline copy. The program itself (tesorivo.js
// and its wasm) calls Module.page for frames, the screen's text, the bell, its waits and the claim.
"use strict";

(() => {
  const LOCK_NAME = "tesorivo-libro-dei-conti";
  const SETTINGS = "tesorivo.impostazioni";
  const MESSAGES = {
    loading: "Avvio del programma…",
    busy:
      "Il libro dei conti è già aperto in un'altra scheda o finestra di questo sito. " +
      "Chiudi quella: il programma partirà qui da solo.",
    memory:
      "Questo browser non concede alla pagina di conservare dati: il programma lavora in memoria sul " +
      "libro dei conti di esempio, e nulla di ciò che cambi resterà quando chiudi la pagina. " +
      "Esporta il libro dei conti per tenerne una copia.",
    noSample: "Il libro dei conti di esempio non è stato copiato: ",
    ended: "Il programma è terminato. Premi «Ricomincia» per riaprirlo.",
    stopped: "Il programma si è fermato. Premi «Ricomincia» per riaprirlo.",
    internal: "Il programma si è interrotto per un errore interno. Premi «Ricomincia» per riaprirlo.",
    noModule: "Il programma non può partire in questo browser: ",
    fromDisk:
      "Questa pagina va aperta da un server web (per esempio con scripts/web --serve), non dal disco. " +
      "Per aprire il programma dal disco, apri il file tesorivo.html della stessa cartella.",
    refused: (name, why) => `Il file «${name}» non è stato importato, il libro dei conti non è cambiato: ${why}`,
    notCp850: (character, code, line) =>
      `il carattere «${character}» (${code}, riga ${line}) non ha un codice nella code page del PC (CP850).`,
    replace: (name, running) =>
      `Il libro dei conti conservato in questo browser sarà sostituito da «${name}».` +
      (running ? " Il programma ricomincia da capo." : "") +
      " Continuare?",
    imported: (name) => `Libro dei conti importato da «${name}».`,
    converted: " Era scritto in UTF-8: è stato convertito nella code page del PC (CP850).",
    notSaved: (why) => `Il libro dei conti non è stato sostituito: ${why}`,
    exportFailed: (why) => `Il libro dei conti non può essere esportato: ${why}`,
    kept: "Il browser conserva il libro dei conti: non lo cancella da sé quando gli manca spazio.",
    mayDrop:
      "Il browser può cancellare da sé il libro dei conti quando gli manca spazio: esportalo ogni tanto " +
      "per tenerne una copia.",
    inMemory: "Il libro dei conti è soltanto nella memoria di questa pagina: chiudendola si perde. Esportalo per tenerlo.",
    reportWaits: "La classifica si calcola appena il libro dei conti è aperto.",
    reportFor: (operations, balance) => `Classifica per ${operations} operazioni e una giacenza media di L. ${balance}.`,
    reportRefused: (why) => `La classifica non si può calcolare: ${why}`,
    copied: "Tabella copiata.",
  };
  // The report's columns, named as its CSV names them.
  const COLUMNS = {
    rank: "Pos.",
    bank: "Banca",
    account: "Conto",
    net_yield: "Resa netta L.",
    difference_from_best: "Differenza L.",
    share_won_percent: "Vince %",
    balance_min: "Giacenza da L.",
    balance_max: "Giacenza a L.",
    operations_min: "Operaz. da",
    operations_max: "Operaz. a",
  };

  const $ = (id) => document.getElementById(id);
  const app = $("app");
  const stage = $("stage");
  const canvas = $("screen");
  const view = $("view");
  const keyboard = $("keyboard");
  const message = $("message");
  const progress = $("progress");
  const menu = $("menu");
  const strip = $("strip");
  const mirror = $("mirror");
  const spoken = $("spoken");
  const buttons = {
    menu: $("menu-button"),
    fullscreen: $("fullscreen"),
    picture: $("picture"),
    exportBook: $("export"),
    exportNow: $("export-now"),
    importBook: $("import"),
    restart: $("restart"),
    wholePixels: $("whole-pixels"),
    showStrip: $("show-strip"),
    ctrl: $("ctrl"),
    softKeyboard: $("soft-keyboard"),
  };
  const importFile = $("import-file");
  const context = canvas.getContext("2d", { alpha: false });
  const viewContext = view.getContext("2d", { alpha: false });
  const still = $("still");
  const stillPictures = typeof createImageBitmap === "function" ? still.getContext("bitmaprenderer") : null;
  const patch = $("patch");
  const patchContext = patch.getContext("2d", { alpha: false });
  // The self-contained file carries the wasm inside; the folder's page loads it beside itself.
  const single = document.documentElement.hasAttribute("data-single");
  const coarsePointer = window.matchMedia("(pointer: coarse)");

  // What the page is doing, for people (the message) and for tests and benchmarks (window.tesorivo).
  const state = {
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
  window.tesorivo = state;

  let module = null;
  let running = null; // the running program's promise of its exit status
  let restarting = false;
  let bookHeld = false;
  let driveOpen = false;

  function say(text, isError = false) {
    message.textContent = text;
    message.classList.toggle("error", isError);
  }

  // ---------------------------------------------------------------------------------------------
  // Settings kept between visits (whole pixels, the key strip); a browser that keeps nothing
  // forgets them.

  const settings = (() => {
    try {
      return { wholePixels: false, strip: "auto", ...JSON.parse(localStorage.getItem(SETTINGS) || "{}") };
    } catch {
      return { wholePixels: false, strip: "auto" };
    }
  })();
  function keepSettings() {
    try {
      localStorage.setItem(SETTINGS, JSON.stringify(settings));
    } catch {
      // kept for this visit only
    }
  }

  // ---------------------------------------------------------------------------------------------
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

  // ---------------------------------------------------------------------------------------------
  // The screen. The canvas holds the frame at 1x; only the part that changed is drawn again, into
  // it and into the view's pre-scale, so that a blink costs a few cells, not the whole picture.

  let shownPixels = null; // the frame last drawn, to find what changed
  let fit = null; // the placement last made
  let viewStale = true;
  let stageSize = null; // the stage in device pixels

  const page = {
    // A frame at 1x; only rows top to bottom (exclusive) can differ from the last one.
    present(bytes, width, height, top, bottom) {
      const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
      let changed;
      let resized = false;
      if (!shownPixels || canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        shownPixels = new Uint32Array(width * height);
        changed = { x: 0, y: 0, width, height };
        resized = true;
      } else {
        changed = changedRect(shownPixels, pixels, width, top, bottom);
      }
      if (changed) {
        shownPixels.set(pixels.subarray(changed.y * width, (changed.y + changed.height) * width), changed.y * width);
        context.putImageData(
          new ImageData(bytes, width, height),
          0,
          0,
          changed.x,
          changed.y,
          changed.width,
          changed.height
        );
        if (resized) layout();
        else if (fit && fit.smooth) drawScaled(changed);
        else viewStale = true;
      }
      state.presentTimes.push(performance.now());
      if (state.presentTimes.length > 256) state.presentTimes.shift();
    },
    screenText,
    bell: beep,
    waiting(kind, anyKey, editing) {
      state.waiting = ["key", "pause", "report"][kind] || "key";
      state.anyKey = anyKey;
      state.editing = editing;
      // Where nothing is typed (a key wait, a pause) the field takes keys without a text caret,
      // whose blink would have the browser make frames the screen does not need. A soft keyboard
      // needs a field to type into at every wait.
      keyboard.readOnly = !editing && strip.hidden && !coarsePointer.matches;
      if (state.waiting !== "pause") speakChanges();
    },
    wait(millis) {
      return new Promise((resolve) => {
        wakeWait = resolve;
        // Timers take whole milliseconds, cut down: a wait for a blink would end just before it.
        if (millis <= 0) soon.port2.postMessage(0);
        else waitTimer = setTimeout(wake, Math.ceil(millis));
      });
    },
    saved() {
      if (state.phase === "running") bookSaved();
    },
    // The book's claim: 1 held, 0 held by another page, -1 no Web Locks in this browser.
    holdsBook() {
      if (!navigator.locks) return -1;
      return bookHeld ? 1 : 0;
    },
  };

  // The smallest rectangle holding every pixel of rows from to to (exclusive) that differs, or null.
  function changedRect(old, now, width, from, to) {
    let top = -1;
    let bottom = -1;
    let left = width;
    let right = -1;
    for (let y = from; y < to; y++) {
      const base = y * width;
      let x = 0;
      while (x < width && old[base + x] === now[base + x]) x++;
      if (x === width) continue;
      if (top < 0) top = y;
      bottom = y;
      if (x < left) left = x;
      let last = width - 1;
      while (last > right && old[base + last] === now[base + last]) last--;
      if (last > right) right = last;
    }
    return top < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
  }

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
  function withInts(count, use) {
    const at = module._malloc(4 * count);
    try {
      return use(at, () => Array.from(module.HEAP32.subarray(at >> 2, (at >> 2) + count)));
    } finally {
      module._free(at);
    }
  }

  // The screen's place in the stage's device pixels, by the page's rule: every set-up in the same
  // 4:3 box, filled (a sharp whole pre-scale, then one smooth step) or at whole pixels.
  function layout() {
    if (!module || !stageSize) return;
    const ratio = window.devicePixelRatio || 1;
    const [x, y, width, height, smooth, scaleX, scaleY] = withInts(7, (out, read) => {
      module._tesorivo_fit(canvas.width, canvas.height, settings.wholePixels ? 1 : 0, stageSize.width, stageSize.height, out);
      return read();
    });
    fit = { smooth: smooth === 1, scaleX, scaleY };
    if (fit.smooth) {
      for (const shown of [view, still]) {
        place(shown, x / ratio, y / ratio, canvas.width * scaleX, canvas.height * scaleY, width / ratio, height / ratio);
      }
    } else {
      canvas.style.transform = "";
      canvas.style.left = `${x / ratio}px`;
      canvas.style.top = `${y / ratio}px`;
      canvas.style.width = `${width / ratio}px`;
      canvas.style.height = `${height / ratio}px`;
    }
    state.box = { x: x / ratio, y: y / ratio, width: width / ratio, height: height / ratio };
    canvas.classList.toggle("behind", fit.smooth);
    view.hidden = !fit.smooth;
    still.hidden = true;
    dropPatch();
    if (fit.smooth) {
      const viewWidth = canvas.width * scaleX;
      const viewHeight = canvas.height * scaleY;
      if (view.width !== viewWidth || view.height !== viewHeight) {
        view.width = viewWidth;
        view.height = viewHeight;
        viewStale = true;
      }
      if (viewStale) drawView({ x: 0, y: 0, width: canvas.width, height: canvas.height });
    }
  }
  // A part of the frame at 1x, pre-scaled into the view.
  function drawView(part) {
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(
      canvas,
      part.x,
      part.y,
      part.width,
      part.height,
      part.x * fit.scaleX,
      part.y * fit.scaleY,
      part.width * fit.scaleX,
      part.height * fit.scaleY
    );
    viewStale = false;
    showView();
  }
  // The browser hands every canvas on view to its compositor anew for each frame it makes, and
  // copies it on the way where it draws without a GPU, changed or not. Once the view has stopped
  // changing (the blinks go to the patch), a still picture of it takes its place, which the browser
  // keeps as it is; the view comes back at its next change. A picture takes a while to make (tens of
  // milliseconds for a 4K one), too long for every change.
  const SETTLED_MILLIS = 500;
  let settling = 0;
  let viewChanges = 0;
  function showView() {
    viewChanges++;
    if (view.hidden && fit && fit.smooth) {
      view.hidden = false;
      still.hidden = true;
    }
    clearTimeout(settling);
    if (stillPictures) settling = setTimeout(settle, SETTLED_MILLIS);
  }
  function settle() {
    const change = viewChanges;
    createImageBitmap(view).then(
      (picture) => {
        if (change !== viewChanges || !fit || !fit.smooth) {
          picture.close();
          return;
        }
        still.width = picture.width;
        still.height = picture.height;
        stillPictures.transferFromImageBitmap(picture);
        still.hidden = false;
        view.hidden = true;
      },
      () => {}
    );
  }

  // Small changes (a blink, the cursor) go to a small canvas over that part of the view, so that
  // the view itself stays still: placed by the same transform, its pixels come out as the view's
  // would, and a margin of unchanged pixels around the change blends its edges into the view's
  // identical pixels. The view catches up when the changes move elsewhere.
  const PATCH_MARGIN = 2;
  let patchRect = null; // the part of the frame the patch shows, at 1x
  const inside = (part, rect) =>
    rect &&
    part.x >= rect.x &&
    part.y >= rect.y &&
    part.x + part.width <= rect.x + rect.width &&
    part.y + part.height <= rect.y + rect.height;
  function drawScaled(part) {
    const small = part.width * part.height * 16 <= canvas.width * canvas.height;
    if (small && inside(part, patchRect)) {
      paintPatch(part);
      return;
    }
    if (patchRect) drawView(patchRect);
    drawView(part);
    if (small) placePatch(part);
    else dropPatch();
  }
  function placePatch(part) {
    const x = Math.max(0, part.x - PATCH_MARGIN);
    const y = Math.max(0, part.y - PATCH_MARGIN);
    patchRect = {
      x,
      y,
      width: Math.min(canvas.width, part.x + part.width + PATCH_MARGIN) - x,
      height: Math.min(canvas.height, part.y + part.height + PATCH_MARGIN) - y,
    };
    patch.width = patchRect.width * fit.scaleX;
    patch.height = patchRect.height * fit.scaleY;
    const across = state.box.width / canvas.width;
    const down = state.box.height / canvas.height;
    place(patch, state.box.x + patchRect.x * across, state.box.y + patchRect.y * down, patch.width, patch.height,
      patchRect.width * across, patchRect.height * down);
    paintPatch(patchRect);
    patch.hidden = false;
  }
  // Pre-scaled from the frame's own pixels: drawing from the 1x canvas would have the browser take
  // a copy of all of it.
  function paintPatch(part) {
    const width = part.width * fit.scaleX;
    const height = part.height * fit.scaleY;
    const image = new ImageData(width, height);
    const out = new Uint32Array(image.data.buffer);
    const frameWidth = canvas.width;
    for (let y = 0; y < height; y++) {
      const from = (part.y + Math.floor(y / fit.scaleY)) * frameWidth + part.x;
      const row = y * width;
      for (let x = 0; x < width; x++) out[row + x] = shownPixels[from + Math.floor(x / fit.scaleX)];
    }
    patchContext.putImageData(image, (part.x - patchRect.x) * fit.scaleX, (part.y - patchRect.y) * fit.scaleY);
  }
  // An element of width x height pixels shown at (x, y), cssWidth x cssHeight: by a transform, as
  // the view and the patch both are, so that the browser maps their pixels alike.
  function place(element, x, y, width, height, cssWidth, cssHeight) {
    element.style.left = "0";
    element.style.top = "0";
    element.style.width = `${width}px`;
    element.style.height = `${height}px`;
    element.style.transformOrigin = "0 0";
    element.style.transform = `translate(${x}px, ${y}px) scale(${cssWidth / width}, ${cssHeight / height})`;
  }
  function dropPatch() {
    patchRect = null;
    patch.hidden = true;
  }
  const observer = new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    const ratio = window.devicePixelRatio || 1;
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    const width = Math.round(entry.contentRect.width * ratio);
    const height = Math.round(entry.contentRect.height * ratio);
    // The device-pixel box is exact where the browser gives it at the page's own ratio (an emulated
    // screen may report it at the real one's).
    const exact = box && Math.abs(box.inlineSize - width) <= Math.ceil(ratio) && Math.abs(box.blockSize - height) <= Math.ceil(ratio);
    stageSize = exact ? { width: box.inlineSize, height: box.blockSize } : { width, height };
    layout();
  });
  try {
    observer.observe(stage, { box: "device-pixel-content-box" });
  } catch {
    observer.observe(stage);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // ---------------------------------------------------------------------------------------------
  // The screen's text: every row a line, for a screen reader to read and move through; after each
  // key, what changed is said (politely), not the whole screen.

  let screenLines = [];
  let spokenLines = [];
  function screenText(text) {
    screenLines = text.split("\n").slice(0, -1);
    const lines = [];
    for (const line of screenLines) {
      if (!line.trim()) continue;
      const element = document.createElement("div");
      element.textContent = line.trimStart();
      lines.push(element);
    }
    mirror.replaceChildren(...lines);
  }
  function speakChanges() {
    const said = changesToSay(spokenLines, screenLines);
    spokenLines = screenLines;
    if (!said) return;
    // The same words twice are still news: the region must change to be read again.
    spoken.textContent = spoken.textContent === said ? `${said}\u00a0` : said;
  }
  function changesToSay(before, after) {
    const changed = [];
    for (let row = 0; row < Math.max(before.length, after.length); row++) {
      const was = before[row] || "";
      const now = after[row] || "";
      if (was !== now) changed.push([was, now]);
    }
    const written = changed.filter(([, now]) => now.trim());
    if (!written.length) return "";
    // A new screen: its first and last lines (a title, the prompt); the rest is in the text above.
    if (changed.length > 3) {
      const first = written[0][1].trim();
      const last = written[written.length - 1][1].trim();
      return written.length > 1 ? `${first} … ${last}` : first;
    }
    // A changed line: from the word where it changed (the answer typed so far, a message).
    return written
      .map(([was, now]) => {
        let at = 0;
        while (at < was.length && at < now.length && was[at] === now[at]) at++;
        while (at > 0 && now[at - 1] !== " ") at--;
        return now.slice(at).trim() || now.trim();
      })
      .join(" · ");
  }

  // ---------------------------------------------------------------------------------------------
  // Keys: the keyboard's, text from input methods and soft keyboards, the key strip, taps.

  function focusKeyboard() {
    keyboard.focus({ preventScroll: true });
  }
  // A soft keyboard shows for a field focused by the user's own touch, so it is focused afresh.
  function raiseKeyboard() {
    if (document.activeElement === keyboard) keyboard.blur();
    focusKeyboard();
  }
  function gave(at) {
    state.waiting = null;
    state.keyTimes.push(at);
    if (state.keyTimes.length > 256) state.keyTimes.shift();
  }

  let ctrlLatched = false;
  function latchCtrl(on) {
    ctrlLatched = on;
    buttons.ctrl.setAttribute("aria-pressed", String(on));
  }
  const MODIFIERS = { shift: 1, ctrl: 2, alt: 4, altGraph: 8, meta: 16, composing: 32 };
  // A key by its KeyboardEvent name, as the key strip and soft keyboards give it.
  function pressKey(key, code = key, at = performance.now()) {
    if (!running) return;
    const modifiers = ctrlLatched ? MODIFIERS.ctrl : 0;
    latchCtrl(false);
    const action = withText(key, (k) => withText(code, (c) => module._tesorivo_key_down(k, c, modifiers)));
    if (action === 0) return;
    gave(at);
    wake();
  }
  // Characters that were composed (dead keys, input methods) or inserted arrive as text.
  function typeText(text, at = performance.now()) {
    if (!running || !text) return;
    if (ctrlLatched && /^[a-z]$/i.test(text)) {
      pressKey(text.toLowerCase(), `Key${text.toUpperCase()}`, at);
      return;
    }
    withText(text, (t) => module._tesorivo_text(t));
    gave(at);
    wake();
  }

  const isShortcut = (event) =>
    event.key === "F12" && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
  let lastSoftKeyAt = -Infinity; // a keydown that soft keyboards send for whatever they type
  document.addEventListener("keydown", (event) => {
    // The documented shortcut: from the program to the page's controls, and back.
    if (isShortcut(event)) {
      event.preventDefault();
      if (event.target === keyboard || event.target === document.body) {
        buttons.menu.focus();
      } else {
        closeMenu();
        focusKeyboard();
      }
      return;
    }
    if (event.key === "Escape" && event.target !== keyboard && app.contains(event.target)) {
      event.preventDefault();
      closeMenu();
      focusKeyboard();
      return;
    }
    if (!running) return;
    // Keys typed into a control are the control's.
    if (event.target !== keyboard && event.target !== document.body) return;
    if (event.target !== keyboard) focusKeyboard();
    if (event.keyCode === 229 && event.key === "Unidentified") lastSoftKeyAt = event.timeStamp;
    // The first key also lets the page make sound.
    if (audio && audio.state === "suspended") audio.resume();
    const modifiers =
      (event.shiftKey ? MODIFIERS.shift : 0) |
      (event.ctrlKey ? MODIFIERS.ctrl : 0) |
      (event.altKey ? MODIFIERS.alt : 0) |
      (event.getModifierState("AltGraph") ? MODIFIERS.altGraph : 0) |
      (event.metaKey ? MODIFIERS.meta : 0) |
      (event.isComposing || event.keyCode === 229 ? MODIFIERS.composing : 0);
    const action = withText(event.key, (key) =>
      withText(event.code, (code) => module._tesorivo_key_down(key, code, modifiers))
    );
    if (action === 0) return;
    event.preventDefault();
    latchCtrl(false);
    gave(event.timeStamp);
    if (action === 2) toggleFullscreen();
    wake();
  });

  // A soft keyboard that composes whole words (it sent its keys as "Unidentified") would hold a
  // letter back until the word ends; its composition is followed as it grows instead, each change
  // typed at once. Other input methods hand over what they composed at the end.
  let composition = null;
  keyboard.addEventListener("compositionstart", (event) => {
    composition = { live: event.timeStamp - lastSoftKeyAt < 1000, typed: "" };
  });
  function followComposition(text, at) {
    const typed = composition.typed;
    let same = 0;
    while (same < typed.length && same < text.length && typed[same] === text[same]) same++;
    for (let i = same; i < typed.length; i++) pressKey("Backspace", "Backspace", at);
    typeText(text.slice(same), at);
    composition.typed = text;
  }
  keyboard.addEventListener("compositionend", (event) => {
    if (composition && composition.live) followComposition(event.data || "", event.timeStamp);
    else typeText(event.data, event.timeStamp);
    composition = null;
    keyboard.value = "";
  });
  keyboard.addEventListener("input", (event) => {
    switch (event.inputType) {
      case "insertCompositionText":
        if (composition && composition.live) followComposition(event.data || "", event.timeStamp);
        return;
      case "insertText":
      case "insertReplacementText":
      case "insertFromPaste":
      case "insertFromDrop":
        if (!event.isComposing && event.data) {
          const parts = event.data.split(/\r\n|\r|\n/);
          parts.forEach((part, i) => {
            if (i > 0) pressKey("Enter", "Enter", event.timeStamp);
            typeText(part, event.timeStamp);
          });
        }
        break;
      // What soft keyboards send without a key of their own (a keydown of 229, then this).
      case "insertLineBreak":
      case "insertParagraph":
        pressKey("Enter", "Enter", event.timeStamp);
        break;
      case "deleteContentBackward":
        pressKey("Backspace", "Backspace", event.timeStamp);
        break;
      case "deleteContentForward":
        pressKey("Delete", "Delete", event.timeStamp);
        break;
      default:
        break;
    }
    if (!event.isComposing) keyboard.value = "";
  });

  // The key strip: the keys soft keyboards lack. Pressing one keeps the focus (and the soft
  // keyboard) where it is.
  strip.addEventListener("mousedown", (event) => event.preventDefault());
  strip.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    if (button === buttons.ctrl) latchCtrl(!ctrlLatched);
    else if (button === buttons.softKeyboard) raiseKeyboard();
    else if (button.dataset.key) pressKey(button.dataset.key);
  });

  // A tap (or a click) on the screen: the key where any key goes on, else the keyboard.
  stage.addEventListener("mousedown", (event) => event.preventDefault());
  stage.addEventListener("click", () => {
    closeMenu();
    if (running && (state.waiting === "report" || (state.waiting === "key" && state.anyKey))) {
      focusKeyboard();
      pressKey("Enter");
      return;
    }
    raiseKeyboard();
  });

  function showStrip() {
    const coarse = coarsePointer.matches;
    const shown = settings.strip === "on" || (settings.strip === "auto" && coarse);
    strip.hidden = !shown;
    app.classList.toggle("with-strip", shown);
    document.documentElement.classList.toggle("touch", shown || coarse);
    buttons.showStrip.setAttribute("aria-pressed", String(shown));
  }
  coarsePointer.addEventListener("change", showStrip);
  showStrip();
  buttons.wholePixels.setAttribute("aria-pressed", String(settings.wholePixels));

  // ---------------------------------------------------------------------------------------------
  // The menu: the page's controls, a disclosure under the bar.

  function openMenu() {
    menu.hidden = false;
    buttons.menu.setAttribute("aria-expanded", "true");
    menu.querySelector("button:not(:disabled)").focus();
  }
  function closeMenu() {
    if (menu.hidden) return;
    menu.hidden = true;
    buttons.menu.setAttribute("aria-expanded", "false");
  }
  buttons.menu.addEventListener("click", () => (menu.hidden ? openMenu() : closeMenu()));
  document.addEventListener("click", (event) => {
    if (!menu.hidden && !menu.contains(event.target) && !buttons.menu.contains(event.target)) closeMenu();
  });
  // A control used, the keys go back to the program.
  function done() {
    closeMenu();
    focusKeyboard();
  }
  buttons.fullscreen.addEventListener("click", () => {
    toggleFullscreen();
    done();
  });
  buttons.wholePixels.addEventListener("click", () => {
    settings.wholePixels = !settings.wholePixels;
    keepSettings();
    buttons.wholePixels.setAttribute("aria-pressed", String(settings.wholePixels));
    layout();
    done();
  });
  buttons.showStrip.addEventListener("click", () => {
    settings.strip = strip.hidden ? "on" : "off";
    keepSettings();
    showStrip();
    done();
  });
  $("to-results").addEventListener("click", (event) => {
    event.preventDefault();
    closeMenu();
    $("risultati").scrollIntoView();
    $("operations").focus({ preventScroll: true });
  });

  // ---------------------------------------------------------------------------------------------
  // Files: the picture, export and import (the button or a dropped file).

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
    withInts(1, (sizeAt, read) => {
      const at = module._tesorivo_export_book(sizeAt);
      const [size] = read();
      if (size < 0) {
        say(MESSAGES.exportFailed(module.UTF8ToString(at)), true);
        return;
      }
      download(new Blob([module.HEAPU8.slice(at, at + size)], { type: "application/octet-stream" }), "QUIRVAL.NLS");
    });
  }

  // A book saved as UTF-8 text is taken in CP850 when CP850 has all its characters.
  function inCp850(bytes) {
    return withBytes(bytes, (at, size) =>
      withInts(2, (out, read) => {
        const kind = module._tesorivo_convert_book(at, size, out, out + 4);
        const [convertedSize, pointer] = read();
        if (kind === 1) return { bytes: module.HEAPU8.slice(pointer, pointer + convertedSize), converted: true };
        if (kind === 2) return { refused: module.UTF8ToString(pointer).split("\t") };
        return { bytes, converted: false };
      })
    );
  }

  // A file the program's own reader refuses changes nothing. A good one replaces the book while no
  // program runs (a running one keeps its own copy and would save it over the new one): a running
  // program is ended first and started again on the new book.
  async function importBook(file) {
    const text = inCp850(new Uint8Array(await file.arrayBuffer()));
    if (text.refused) {
      say(MESSAGES.refused(file.name, MESSAGES.notCp850(...text.refused)), true);
      return;
    }
    const bytes = text.bytes;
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
    runProgram(MESSAGES.imported(file.name) + (text.converted ? MESSAGES.converted : ""));
    refreshReport();
  }

  // The screen at 1x as the window saves it: without the cursor, blinking cells shown.
  function savePicture() {
    let source = canvas;
    withInts(2, (sizeAt, read) => {
      const at = module._tesorivo_picture(sizeAt);
      if (!at) return;
      const [width, height] = read();
      source = document.createElement("canvas");
      source.width = width;
      source.height = height;
      const pixels = new Uint8ClampedArray(module.HEAPU8.slice(at, at + width * height * 4).buffer);
      source.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    });
    source.toBlob((blob) => blob && download(blob, `tesorivo-${stamp()}.png`), "image/png");
  }
  buttons.picture.addEventListener("click", () => {
    if (module) savePicture();
    done();
  });
  for (const button of [buttons.exportBook, buttons.exportNow]) {
    button.addEventListener("click", () => {
      if (module) exportBook();
      done();
    });
  }
  buttons.importBook.addEventListener("click", () => {
    closeMenu();
    importFile.click();
  });
  importFile.addEventListener("change", () => {
    const file = importFile.files[0];
    importFile.value = "";
    if (file && module && driveOpen) importBook(file).finally(focusKeyboard);
  });
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
  document.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (file && module && driveOpen) importBook(file).finally(focusKeyboard);
  });
  buttons.restart.addEventListener("click", () => {
    if (module && !running) runProgram();
  });

  // A deletion reaches the file only with the next save: leaving before it, the browser asks.
  window.addEventListener("beforeunload", (event) => {
    if (module && running && module._tesorivo_deletion_unsaved()) {
      event.preventDefault();
      event.returnValue = "";
    }
  });

  // ---------------------------------------------------------------------------------------------
  // Storage: whether the browser keeps the book, asked once the book is first saved.

  let persistAsked = false;
  function showKept(kept) {
    $("kept").textContent = state.store === "memory" ? MESSAGES.inMemory : kept ? MESSAGES.kept : MESSAGES.mayDrop;
  }
  async function bookSaved() {
    refreshReport();
    if (persistAsked || state.store !== "kept") return;
    persistAsked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    let kept = false;
    try {
      kept = await navigator.storage.persisted();
      if (!kept) {
        state.persistAsks++;
        kept = await navigator.storage.persist();
      }
    } catch {
      kept = false;
    }
    showKept(kept);
    if (!message.textContent) say(kept ? MESSAGES.kept : MESSAGES.mayDrop);
  }
  async function showKeptNow() {
    let kept = false;
    try {
      kept = Boolean(navigator.storage && navigator.storage.persisted && (await navigator.storage.persisted()));
    } catch {
      kept = false;
    }
    showKept(kept);
  }

  // ---------------------------------------------------------------------------------------------
  // The results as text: the report command's ranking for a profile, from the same wasm.

  let report = null; // { operations, balance, csv }
  let reportWanted = null;
  const operationsField = $("operations");
  const balanceField = $("balance");

  function reportStatus(text, isError = false) {
    const status = $("report-status");
    status.textContent = text;
    status.classList.toggle("error", isError);
  }
  function csvRows(csv) {
    const rows = [];
    let row = [];
    let field = "";
    let quoted = false;
    for (let i = 0; i < csv.length; i++) {
      const c = csv[i];
      if (quoted) {
        if (c === '"' && csv[i + 1] === '"') {
          field += '"';
          i++;
        } else if (c === '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c === '"') {
        quoted = true;
      } else if (c === ",") {
        row.push(field);
        field = "";
      } else if (c === "\n" || c === "\r") {
        if (c === "\r" && csv[i + 1] === "\n") i++;
        row.push(field);
        rows.push(row);
        row = [];
        field = "";
      } else {
        field += c;
      }
    }
    if (field || row.length) rows.push([...row, field]);
    return rows;
  }
  // The text report's paragraphs, a line each (its tables are the table here); a line opening with
  // "(" goes on with the one before.
  function reportParagraphs(text) {
    return text
      .split(/\n\s*\n/)
      .map((block) => block.split("\n").filter((line) => line.trim()))
      .map((lines) => {
        const table = lines.findIndex((line) => /^(Pos\.|N\.|\s{2,})/.test(line));
        const sentences = [];
        for (const line of table < 0 ? lines : lines.slice(0, table)) {
          if (line.startsWith("(") && sentences.length) sentences[sentences.length - 1] += ` ${line}`;
          else sentences.push(line);
        }
        return sentences;
      })
      .filter((sentences) => sentences.length);
  }
  function showReport(operations, balance) {
    const why = withText(operations, (o) => withText(balance, (b) => module.UTF8ToString(module._tesorivo_report(o, b))));
    if (why) {
      report = null;
      $("report").hidden = true;
      reportStatus(MESSAGES.reportRefused(why.replace("--operations", "operazioni").replace("--balance", "giacenza")), true);
      return;
    }
    const csv = module.UTF8ToString(module._tesorivo_report_form(1));
    const text = module.UTF8ToString(module._tesorivo_report_form(0));
    report = { operations, balance, csv };
    const [header, ...rows] = csvRows(csv);
    const head = document.createElement("tr");
    for (const name of header) {
      const cell = document.createElement("th");
      cell.scope = "col";
      cell.dataset.field = name;
      cell.textContent = COLUMNS[name] || name;
      head.appendChild(cell);
    }
    const body = rows.map((fields) => {
      const line = document.createElement("tr");
      fields.forEach((value, i) => {
        const cell = document.createElement(header[i] === "bank" ? "th" : "td");
        if (header[i] === "bank") cell.scope = "row";
        if (i > 2) cell.className = "number";
        cell.textContent = value;
        line.appendChild(cell);
      });
      return line;
    });
    const table = $("report-table");
    table.tHead.replaceChildren(head);
    table.tBodies[0].replaceChildren(...body);
    $("report-summary").replaceChildren(
      ...reportParagraphs(text).map((sentences) => {
        const paragraph = document.createElement("p");
        sentences.forEach((sentence, i) => {
          if (i) paragraph.appendChild(document.createElement("br"));
          paragraph.appendChild(document.createTextNode(sentence));
        });
        return paragraph;
      })
    );
    $("report").hidden = false;
    reportStatus(MESSAGES.reportFor(operations.trim(), balance.trim()));
  }
  function askReport(operations, balance) {
    operationsField.value = operations;
    balanceField.value = balance;
    if (module && driveOpen) showReport(operations, balance);
    else {
      reportWanted = { operations, balance };
      reportStatus(MESSAGES.reportWaits);
    }
  }
  function refreshReport() {
    if (report && module && driveOpen) showReport(report.operations, report.balance);
  }
  function reportFromAddress() {
    const asked = new URLSearchParams(location.hash.slice(1));
    if (!asked.has("operazioni") || !asked.has("giacenza")) return false;
    askReport(asked.get("operazioni"), asked.get("giacenza"));
    return true;
  }
  $("profile").addEventListener("submit", (event) => {
    event.preventDefault();
    const address = new URLSearchParams({ operazioni: operationsField.value, giacenza: balanceField.value });
    history.replaceState(null, "", `#${address}`);
    askReport(operationsField.value, balanceField.value);
  });
  window.addEventListener("hashchange", reportFromAddress);
  $("download-report").addEventListener("click", () => {
    if (!report) return;
    download(
      new Blob([report.csv], { type: "text/csv;charset=utf-8" }),
      `tesorivo-${report.operations.trim()}-${report.balance.trim()}.csv`
    );
  });
  $("copy-report").addEventListener("click", async () => {
    if (!report) return;
    const tabbed = csvRows(report.csv)
      .map((row) => row.join("\t"))
      .join("\n");
    try {
      await navigator.clipboard.writeText(`${tabbed}\n`);
    } catch {
      const range = document.createRange();
      range.selectNode($("report-table"));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand("copy");
    }
    reportStatus(MESSAGES.copied);
  });

  // ---------------------------------------------------------------------------------------------
  // Running the program.

  function showEnded() {
    buttons.restart.hidden = false;
  }

  async function runProgram(note = "") {
    state.phase = "running";
    state.exitStatus = null;
    state.waiting = null;
    state.runs++;
    buttons.restart.hidden = true;
    say(note || (state.store === "memory" ? MESSAGES.memory : ""), state.store === "memory" && !note);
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
        bookHeld = true;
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

  // The wasm, fetched by the page so that the bar shows how far it has come.
  function loadModule() {
    if (single) return createTesorivo({ page });
    let failed;
    const failure = new Promise((_, reject) => {
      failed = reject;
    });
    const made = createTesorivo({
      page,
      instantiateWasm(imports, done) {
        fetchWithProgress("tesorivo.wasm")
          .then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((result) => done(result.instance, result.module), failed);
        return {};
      },
    });
    return Promise.race([made, failure]);
  }
  async function fetchWithProgress(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    // A compressed answer's length is not the length of what it holds.
    const length = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length"));
    if (!response.body || !length) return new Uint8Array(await response.arrayBuffer());
    progress.max = length;
    const reader = response.body.getReader();
    const bytes = new Uint8Array(length);
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (at + value.length > length) return new Uint8Array(await new Response(new Blob([bytes.subarray(0, at), value])).arrayBuffer());
      bytes.set(value, at);
      at += value.length;
      progress.value = at;
    }
    return bytes.subarray(0, at);
  }

  // The offline copy: the service worker keeps the page's files; a new version it has fetched takes
  // over once this page has everything it needs, so the next start runs it.
  let newVersion = null;
  function registerServiceWorker() {
    if (single || !("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker
      .register("sw.js")
      .then((registration) => {
        const watch = (worker) => {
          if (!worker) return;
          worker.addEventListener("statechange", () => {
            if (worker.state === "installed") offerNewVersion(worker);
          });
        };
        if (registration.waiting) offerNewVersion(registration.waiting);
        watch(registration.installing);
        registration.addEventListener("updatefound", () => watch(registration.installing));
      })
      .catch(() => {
        // no offline copy, the page works as before
      });
  }
  function offerNewVersion(worker) {
    newVersion = worker;
    if (module) worker.postMessage("take-over");
  }

  async function start() {
    if (location.protocol === "file:" && !single) {
      state.phase = "unserved";
      progress.hidden = true;
      say(MESSAGES.fromDisk, true);
      return;
    }
    registerServiceWorker();
    const addressReport = reportFromAddress();
    say(MESSAGES.loading);
    for (const button of [buttons.picture, buttons.exportBook, buttons.importBook]) button.disabled = true;
    let made;
    try {
      [made] = await Promise.all([loadModule(), takeBook()]);
    } catch (error) {
      state.phase = "failed";
      progress.hidden = true;
      say(MESSAGES.noModule + error, true);
      return;
    }
    module = made;
    progress.hidden = true;
    if (newVersion) newVersion.postMessage("take-over");
    layout();
    const drive = await module.ccall("tesorivo_open_drive", "string", [], [], { async: true });
    state.store = drive === "memory" ? "memory" : "kept";
    buttons.exportNow.hidden = state.store !== "memory";
    driveOpen = drive !== "busy";
    for (const button of [buttons.picture, buttons.exportBook, buttons.importBook]) button.disabled = false;
    await showKeptNow();
    if (reportWanted) {
      showReport(reportWanted.operations, reportWanted.balance);
      reportWanted = null;
    }
    if (addressReport) $("risultati").scrollIntoView();
    const trouble = drive === "memory" || drive === "" ? "" : drive === "busy" ? MESSAGES.busy : MESSAGES.noSample + drive;
    runProgram(trouble);
  }
  start();
})();
