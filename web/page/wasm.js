// The program's module (tesorivo.js and its wasm): loading it, and every call the page makes into
// it, named, with their answers as JavaScript values. Nothing else in the page touches the module's
// exports or its memory. Codes are boundary.js's, written from the C++ declarations; answers with
// more in them than a number come as JSON.
import { BookBytes, ReportForm } from "./boundary.js";

// The wasm, fetched by the page so that the bar shows how far it has come (onProgress(at, of)); the
// self-contained page carries it inside. `page` is what the program calls back (Module.page).
export async function loadWasm(page, { single, onProgress }) {
  if (single) return new Wasm(await createTesorivo({ page }));
  let failed;
  const failure = new Promise((_, reject) => {
    failed = reject;
  });
  const made = createTesorivo({
    page,
    instantiateWasm(imports, done) {
      fetchWithProgress("tesorivo.wasm", onProgress)
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => done(result.instance, result.module), failed);
      return {};
    },
  });
  return new Wasm(await Promise.race([made, failure]));
}

async function fetchWithProgress(url, onProgress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  // A compressed answer's length is not the length of what it holds.
  const length = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length"));
  if (!response.body || !length) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const bytes = new Uint8Array(length);
  let at = 0;
  onProgress(at, length);
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (at + value.length > length) return new Uint8Array(await new Response(new Blob([bytes.subarray(0, at), value])).arrayBuffer());
    bytes.set(value, at);
    at += value.length;
    onProgress(at, length);
  }
  return bytes.subarray(0, at);
}

// Calls made while the program waits go straight to the exports: ccall would take them for a part
// of the program's wait. Only the calls that wait themselves go through ccall, asynchronously.
export class Wasm {
  constructor(module) {
    this.module = module;
  }

  // Strings and bytes for the calls, in the module's own memory.
  withBytes(bytes, use) {
    const m = this.module;
    const at = m._malloc(Math.max(1, bytes.length));
    m.HEAPU8.set(bytes, at);
    try {
      return use(at, bytes.length);
    } finally {
      m._free(at);
    }
  }
  withText(text, use) {
    const m = this.module;
    const size = m.lengthBytesUTF8(text) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(text, at, size);
    try {
      return use(at);
    } finally {
      m._free(at);
    }
  }
  withTexts(texts, use, given = []) {
    if (given.length === texts.length) return use(...given);
    return this.withText(texts[given.length], (at) => this.withTexts(texts, use, [...given, at]));
  }
  withInts(count, use) {
    const m = this.module;
    const at = m._malloc(4 * count);
    try {
      return use(at, () => Array.from(m.HEAP32.subarray(at >> 2, (at >> 2) + count)));
    } finally {
      m._free(at);
    }
  }
  text(at) {
    return this.module.UTF8ToString(at);
  }
  json(at) {
    return JSON.parse(this.text(at));
  }
  bytesAt(at, size) {
    return this.module.HEAPU8.slice(at, at + size);
  }

  // The drive: { held, inMemory, seedError } (held false: another page holds the book).
  async openDrive() {
    return JSON.parse(await this.module.ccall("tesorivo_open_drive", "string", [], [], { async: true }));
  }
  // The program from its start to its end, its amounts in euros or lire: its exit status.
  run(euro) {
    return this.module.ccall("tesorivo_run", "number", ["number"], [euro ? 1 : 0], { async: true });
  }
  stop() {
    this.module._tesorivo_stop();
  }
  deletionUnsaved() {
    return this.module._tesorivo_deletion_unsaved() !== 0;
  }

  // A key by its KeyboardEvent names and Modifier bits: a KeyAction.
  keyDown(key, code, modifiers) {
    return this.withTexts([key, code], (k, c) => this.module._tesorivo_key_down(k, c, modifiers));
  }
  typeText(text) {
    this.withText(text, (t) => this.module._tesorivo_text(t));
  }

  // Where a frame goes in an area of device pixels: { x, y, width, height, smooth, scaleX, scaleY }.
  fit(frameWidth, frameHeight, wholePixels, width, height) {
    return this.json(this.module._tesorivo_fit(frameWidth, frameHeight, wholePixels ? 1 : 0, width, height));
  }
  // The screen as the window saves it, RGBA: { width, height, pixels }, or null when no program runs.
  picture() {
    return this.withInts(2, (sizeAt, read) => {
      const at = this.module._tesorivo_picture(sizeAt);
      if (!at) return null;
      const [width, height] = read();
      return { width, height, pixels: new Uint8ClampedArray(this.bytesAt(at, width * height * 4).buffer) };
    });
  }

  // The account file as stored: { bytes } or { error }.
  exportBook() {
    return this.withInts(1, (sizeAt, read) => {
      const at = this.module._tesorivo_export_book(sizeAt);
      const [size] = read();
      return size < 0 ? { error: this.text(at) } : { bytes: this.bytesAt(at, size) };
    });
  }
  // A file saved as UTF-8 text, in CP850 when CP850 has all its characters: { bytes, converted },
  // or { refused: { character, code, line } }.
  convertBook(bytes) {
    return this.withBytes(bytes, (at, size) =>
      this.withInts(2, (out, read) => {
        const kind = this.module._tesorivo_convert_book(at, size, out, out + 4);
        const [convertedSize, pointer] = read();
        if (kind === BookBytes.converted) return { bytes: this.bytesAt(pointer, convertedSize), converted: true };
        if (kind === BookBytes.refused) return { refused: this.json(pointer) };
        return { bytes, converted: false };
      })
    );
  }
  // The account file's reader on bytes: "" or its error and where.
  checkBook(bytes, name) {
    return this.withBytes(bytes, (at, size) => this.withText(name, (n) => this.text(this.module._tesorivo_check_book(at, size, n))));
  }
  // Replaces the account file (no program may run): "" or the save's error.
  importBook(bytes) {
    return this.module.ccall("tesorivo_import_book", "string", ["array", "number"], [bytes, bytes.length], { async: true });
  }

  // The report at a profile, its amounts in the currency named: { report, sentences, table } or
  // { error: { value, message } }.
  report(operations, balance, currency, compare = "") {
    return this.withTexts([operations, balance, compare, currency], (o, b, c, v) =>
      this.json(this.module._tesorivo_report(o, b, c, v)));
  }
  // The report of what the running program is doing, at its profile and on its book: the automatic
  // selection, or (chart) the accounts of its last chart: { view, chart: { colours, advantageMin,
  // advantageMax } } or { error }.
  sessionReport(chart) {
    return this.json(this.module._tesorivo_session_report(chart ? 1 : 0));
  }
  // What the screens show that the page reads: { tables, colours, highContrast }.
  screenFacts() {
    return this.json(this.module._tesorivo_screen_facts());
  }
  // The last report as CSV, for a download.
  reportCsv() {
    return this.text(this.module._tesorivo_report_form(ReportForm.csv));
  }
}
