// The program's runs: started when the page has the book, again by «Ricomincia», or on a new book
// (stopped first, as a closed window stops it); what the page says when a run ends.
import { ExitStatus } from "./boundary.js";
import { barButtons, say } from "./bar.js";
import { wake } from "./waits.js";

const MESSAGES = {
  memory:
    "Questo browser non concede alla pagina di conservare dati: il programma lavora in memoria sul " +
    "libro dei conti di esempio, e nulla di ciò che cambi resterà quando chiudi la pagina. " +
    "Esporta il libro dei conti per tenerne una copia.",
  ended: "Il programma è terminato. Premi «Ricomincia» per riaprirlo.",
  stopped: "Il programma si è fermato. Premi «Ricomincia» per riaprirlo.",
  internal: "Il programma si è interrotto per un errore interno. Premi «Ricomincia» per riaprirlo.",
};

export class Program {
  // focusKeys(): gives the keyboard's focus to the program; inEuros(): whether a run shows euros.
  constructor(state, focusKeys, inEuros = () => false) {
    this.state = state;
    this.focusKeys = focusKeys;
    this.inEuros = inEuros;
    this.wasm = null; // once loaded
    this.running = null; // while a run goes on, its promise of the exit status
    this.replacing = false; // a run is being stopped to be started again, without a word
    barButtons.restart.addEventListener("click", () => {
      if (this.wasm && !this.running) this.run();
    });
  }

  // A run from the start, with a note in the bar (else what the storage calls for).
  async run(note = "") {
    const state = this.state;
    state.phase = "running";
    state.exitStatus = null;
    state.waiting = null;
    state.runs++;
    barButtons.restart.hidden = true;
    say(note || (state.store === "memory" ? MESSAGES.memory : ""), state.store === "memory" && !note);
    this.focusKeys();
    this.running = this.wasm.run(this.inEuros());
    const status = await this.running;
    this.running = null;
    state.exitStatus = status;
    state.phase = "ended";
    if (this.replacing) return;
    const known = status === ExitStatus.done || status === ExitStatus.fatal;
    say(status === ExitStatus.done ? MESSAGES.ended : status === ExitStatus.fatal ? MESSAGES.stopped : MESSAGES.internal,
      !known);
    this.showEnded();
    barButtons.restart.focus();
  }

  // Makes a change that no running program may see (a new book: a running one keeps its own copy
  // and would save it over the new one): the run is ended at its next wait first, without a word of
  // its end. The change's answer.
  async whileStopped(change) {
    if (this.running) {
      this.replacing = true;
      this.wasm.stop();
      wake();
      await this.running;
    }
    try {
      return await change();
    } finally {
      this.replacing = false;
    }
  }

  showEnded() {
    barButtons.restart.hidden = false;
  }
}
