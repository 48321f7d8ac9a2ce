// Touch: the key strip (the keys soft keyboards lack), taps on the screen, and whether the strip is
// shown (on a touch screen by default, or as the person chose).
import { keepSettings, settings } from "./state.js";

export class Touch {
  // keys: where the strip's keys go; program: { running }, state: the program's wait; menu.
  constructor(keys, program, state, menu) {
    this.keys = keys;
    this.strip = document.getElementById("strip");
    this.stripButton = document.getElementById("show-strip");
    this.softKeyboardButton = document.getElementById("soft-keyboard");
    this.coarsePointer = window.matchMedia("(pointer: coarse)");

    // Pressing a key of the strip keeps the focus (and the soft keyboard) where it is.
    this.strip.addEventListener("mousedown", (event) => event.preventDefault());
    this.strip.addEventListener("click", (event) => {
      const button = event.target.closest("button");
      if (!button) return;
      if (button.id === "ctrl") keys.toggleCtrl();
      else if (button === this.softKeyboardButton) keys.raise();
      else if (button.dataset.key) keys.press(button.dataset.key);
    });

    // A tap (or a click) on the screen: the key where any key goes on, else the keyboard.
    const stage = document.getElementById("stage");
    stage.addEventListener("mousedown", (event) => event.preventDefault());
    stage.addEventListener("click", () => {
      menu.close();
      if (program.running && (state.waiting === "report" || (state.waiting === "key" && state.anyKey))) {
        keys.focus();
        keys.press("Enter");
        return;
      }
      keys.raise();
    });

    this.stripButton.addEventListener("click", () => {
      settings.strip = this.strip.hidden ? "on" : "off";
      keepSettings();
      this.showStrip();
      menu.done();
    });
    this.coarsePointer.addEventListener("change", () => this.showStrip());
    this.showStrip();
  }

  // The style sheet shows the strip on a touch screen; a choice of the person's is a class of the
  // page, which index.html sets before its first paint too.
  showStrip() {
    const coarse = this.coarsePointer.matches;
    const shown = settings.strip === "on" || (settings.strip === "auto" && coarse);
    const classes = document.documentElement.classList;
    classes.toggle("strip-on", settings.strip === "on");
    classes.toggle("strip-off", settings.strip === "off");
    this.strip.hidden = !shown;
    this.stripButton.setAttribute("aria-pressed", String(shown));
  }

  // Whether a soft keyboard may be typing: it needs a field to type into at every wait.
  get softKeys() {
    return !this.strip.hidden || this.coarsePointer.matches;
  }
}
