// The book and the screen as files: the screen's picture, the book's export, and its import (the
// menu's button or a file dropped on the page), which the program's own reader judges first.
import { barButtons, say } from "./bar.js";
import { download, stamp } from "./downloads.js";

const MESSAGES = {
  refused: (name, why) => `Il file «${name}» non è stato importato, il libro dei conti non è cambiato: ${why}`,
  notCp850: ({ character, code, line }) =>
    `il carattere «${character}» (${code}, riga ${line}) non ha un codice nella code page del PC (CP850).`,
  replace: (name, running) =>
    `Il libro dei conti conservato in questo browser sarà sostituito da «${name}».` +
    (running ? " Il programma ricomincia da capo." : "") +
    " Continuare?",
  imported: (name) => `Libro dei conti importato da «${name}».`,
  converted: " Era scritto in UTF-8: è stato convertito nella code page del PC (CP850).",
  notSaved: (why) => `Il libro dei conti non è stato sostituito: ${why}`,
  exportFailed: (why) => `Il libro dei conti non può essere esportato: ${why}`,
};

export class Files {
  // program: the runs; screen: the 1x canvas; menu; onImported(): the book changed.
  constructor(program, screen, menu, keys, onImported) {
    this.program = program;
    this.canvas = screen.canvas;
    this.keys = keys;
    this.onImported = onImported;
    this.driveOpen = false;
    this.buttons = ["picture", "export", "import"].map((id) => document.getElementById(id));
    const importFile = document.getElementById("import-file");

    menu.control("picture", () => this.program.wasm && this.savePicture());
    for (const id of ["export", "export-now"]) menu.control(id, () => this.program.wasm && this.exportBook());
    document.getElementById("import").addEventListener("click", () => {
      menu.close();
      importFile.click();
    });
    importFile.addEventListener("change", () => {
      const file = importFile.files[0];
      importFile.value = "";
      this.take(file);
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
      this.take(event.dataTransfer.files[0]);
    });
    // A deletion reaches the file only with the next save: leaving before it, the browser asks.
    window.addEventListener("beforeunload", (event) => {
      if (this.program.wasm && this.program.running && this.program.wasm.deletionUnsaved()) {
        event.preventDefault();
        event.returnValue = "";
      }
    });
  }

  // The controls that need the drive, usable once it is open.
  enable(on) {
    for (const button of this.buttons) button.disabled = !on;
  }

  // The drive is open (held: the page holds the book), and a book kept in memory only can be saved
  // from the bar.
  opened(held, inMemory) {
    this.driveOpen = held;
    barButtons.exportNow.hidden = !inMemory;
    this.enable(true);
  }

  take(file) {
    if (file && this.program.wasm && this.driveOpen) this.importBook(file).finally(() => this.keys.focus());
  }

  exportBook() {
    const book = this.program.wasm.exportBook();
    if (book.error !== undefined) say(MESSAGES.exportFailed(book.error), true);
    else download(new Blob([book.bytes], { type: "application/octet-stream" }), "QUIRVAL.NLS");
  }

  // A file the program's own reader refuses changes nothing. A good one replaces the book while no
  // program runs: a running program is ended first and started again on the new book.
  async importBook(file) {
    const wasm = this.program.wasm;
    const text = wasm.convertBook(new Uint8Array(await file.arrayBuffer()));
    if (text.refused) {
      say(MESSAGES.refused(file.name, MESSAGES.notCp850(text.refused)), true);
      return;
    }
    const why = wasm.checkBook(text.bytes, file.name);
    if (why) {
      say(MESSAGES.refused(file.name, why), true);
      return;
    }
    if (!window.confirm(MESSAGES.replace(file.name, this.program.running !== null))) return;
    const error = await this.program.whileStopped(() => wasm.importBook(text.bytes));
    if (error) {
      say(MESSAGES.notSaved(error), true);
      this.program.showEnded();
      return;
    }
    this.program.run(MESSAGES.imported(file.name) + (text.converted ? MESSAGES.converted : ""));
    this.onImported();
  }

  // The screen at 1x as the window saves it: without the cursor, blinking cells shown; the canvas
  // (the last screen, drawn without the cursor) when no program runs.
  savePicture() {
    let source = this.canvas;
    const picture = this.program.wasm.picture();
    if (picture) {
      source = document.createElement("canvas");
      source.width = picture.width;
      source.height = picture.height;
      source.getContext("2d").putImageData(new ImageData(picture.pixels, picture.width, picture.height), 0, 0);
    }
    source.toBlob((blob) => blob && download(blob, `tesorivo-${stamp()}.png`), "image/png");
  }
}
