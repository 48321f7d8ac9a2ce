// The currency the program and the results show amounts in: lire, as the program always did, or
// euros, the person's choice in the menu or the address's (#…&valuta=euro), kept in the browser. The
// book and every computation stay in lire; a program already running starts again in the new one.
import { CurrencyName } from "./boundary.js";
import { say } from "./bar.js";
import { keepSettings } from "./state.js";

const MESSAGES = {
  restart: (euro) =>
    `Il programma ricomincia da capo con gli importi in ${euro ? "euro" : "lire"}: ciò che non è ancora ` +
    "salvato nel libro dei conti (una cancellazione, le selezioni) si perde. Continuare?",
  now: (euro) => `Importi in ${euro ? "euro" : "lire"}.`,
};

export class CurrencyChoice {
  // settings: where the choice is kept; program: the runs; menu: the page's controls; changed(): the
  // results follow.
  constructor(settings, program, menu, changed) {
    this.settings = settings;
    this.program = program;
    this.changed = changed;
    this.button = document.getElementById("euro");
    this.showChoice();
    menu.control("euro", () => this.choose(this.euro ? CurrencyName.lire : CurrencyName.euro));
  }

  get euro() {
    return this.settings.currency === CurrencyName.euro;
  }

  get name() {
    return this.euro ? CurrencyName.euro : CurrencyName.lire;
  }

  showChoice() {
    this.button.setAttribute("aria-pressed", String(this.euro));
    document.getElementById("balance-label").textContent = `Giacenza media in ${this.euro ? "euro" : "lire"}`;
  }

  // A currency chosen (by its name; another is no choice): kept, and shown by a program started
  // again after the person agrees; false when they do not.
  async choose(name) {
    if (name !== CurrencyName.euro && name !== CurrencyName.lire) return false;
    if (name === this.name) return true;
    const euro = name === CurrencyName.euro;
    const running = Boolean(this.program.running);
    if (running && !window.confirm(MESSAGES.restart(euro))) return false;
    this.settings.currency = name;
    keepSettings();
    this.showChoice();
    if (running) {
      await this.program.whileStopped(async () => {});
      this.program.run(MESSAGES.now(euro));
    } else {
      say(MESSAGES.now(euro));
    }
    this.changed();
    return true;
  }
}
