// Keys for the program: the keyboard's, text from input methods and soft keyboards (which compose
// words and send keys without codes), and the keys the key strip presses. The page's own shortcut,
// Ctrl+F12, goes between the program and the page's controls.
import { KeyAction, Modifier } from "./boundary.js";
import { toggleFullscreen } from "./screen.js";
import { resumeSound } from "./speaker.js";
import { noteTime } from "./state.js";
import { wake } from "./waits.js";

const KEYBOARD_NAME = "Tastiera del programma";

const isShortcut = (event) => event.key === "F12" && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;

function modifiersOf(event) {
  return (
    (event.shiftKey ? Modifier.shift : 0) |
    (event.ctrlKey ? Modifier.ctrl : 0) |
    (event.altKey ? Modifier.alt : 0) |
    (event.getModifierState("AltGraph") ? Modifier.altGraph : 0) |
    (event.metaKey ? Modifier.meta : 0) |
    (event.isComposing || event.keyCode === 229 ? Modifier.composing : 0)
  );
}

export class Keys {
  // program: { wasm, running }, what the keys go to; menu: the page's controls.
  constructor(state, program, menu) {
    this.state = state;
    this.program = program;
    this.menu = menu;
    this.app = document.getElementById("app");
    this.keyboard = document.getElementById("keyboard");
    this.ctrlButton = document.getElementById("ctrl");
    this.ctrlLatched = false;
    this.lastSoftKeyAt = -Infinity; // a keydown that soft keyboards send for whatever they type
    this.composition = null;
    document.addEventListener("keydown", (event) => this.keyDown(event));
    this.followInput();
  }

  focus() {
    this.keyboard.focus({ preventScroll: true });
  }
  // A soft keyboard shows for a field focused by the user's own touch, so it is focused afresh.
  raise() {
    if (document.activeElement === this.keyboard) this.keyboard.blur();
    this.focus();
  }

  latchCtrl(on) {
    this.ctrlLatched = on;
    this.ctrlButton.setAttribute("aria-pressed", String(on));
  }
  toggleCtrl() {
    this.latchCtrl(!this.ctrlLatched);
  }

  // The program waits: where nothing is typed (a key wait, a pause) the field takes keys without a
  // text caret, whose blink would have the browser make frames the screen does not need. A soft
  // keyboard needs a field to type into at every wait.
  waitBegins(editing, softKeys) {
    this.keyboard.readOnly = !editing && !softKeys;
  }

  // The field stands over a cell of the screen (rect, in CSS pixels of the stage: the cursor's
  // while the program asks for typing), so that magnifiers and input methods follow the program;
  // it is named by the prompt it answers, or as the program's keyboard where nothing is asked.
  standAt(rect, prompt) {
    const style = this.keyboard.style;
    style.left = `${rect.x}px`;
    style.top = `${rect.y}px`;
    style.width = `${Math.max(1, rect.width)}px`;
    style.height = `${Math.max(1, rect.height)}px`;
    const name = prompt || KEYBOARD_NAME;
    if (this.keyboard.getAttribute("aria-label") !== name) this.keyboard.setAttribute("aria-label", name);
  }

  // What describes the field besides its help: the chart's words while a chart is on the screen.
  describeWith(id) {
    const described = id ? `keyboard-help ${id}` : "keyboard-help";
    if (this.keyboard.getAttribute("aria-describedby") !== described) this.keyboard.setAttribute("aria-describedby", described);
  }

  gave(at) {
    this.state.waiting = null;
    noteTime(this.state.keyTimes, at);
  }

  // A key by its KeyboardEvent name, as the key strip and soft keyboards give it.
  press(key, code = key, at = performance.now()) {
    if (!this.program.running) return;
    const modifiers = this.ctrlLatched ? Modifier.ctrl : 0;
    this.latchCtrl(false);
    if (this.program.wasm.keyDown(key, code, modifiers) === KeyAction.pass) return;
    this.gave(at);
    wake();
  }

  // Characters that were composed (dead keys, input methods) or inserted arrive as text.
  type(text, at = performance.now()) {
    if (!this.program.running || !text) return;
    if (this.ctrlLatched && /^[a-z]$/i.test(text)) {
      this.press(text.toLowerCase(), `Key${text.toUpperCase()}`, at);
      return;
    }
    this.program.wasm.typeText(text);
    this.gave(at);
    wake();
  }

  keyDown(event) {
    const keyboard = this.keyboard;
    // The documented shortcut: from the program to the page's controls, and back.
    if (isShortcut(event)) {
      event.preventDefault();
      if (event.target === keyboard || event.target === document.body) {
        this.menu.focusButton();
      } else {
        this.menu.close();
        this.focus();
      }
      return;
    }
    if (event.key === "Escape" && event.target !== keyboard && this.app.contains(event.target)) {
      event.preventDefault();
      this.menu.close();
      this.focus();
      return;
    }
    if (!this.program.running) return;
    // Keys typed into a control are the control's.
    if (event.target !== keyboard && event.target !== document.body) return;
    if (event.target !== keyboard) this.focus();
    if (event.keyCode === 229 && event.key === "Unidentified") this.lastSoftKeyAt = event.timeStamp;
    // The first key also lets the page make sound.
    resumeSound();
    const action = this.program.wasm.keyDown(event.key, event.code, modifiersOf(event));
    if (action === KeyAction.pass) return;
    event.preventDefault();
    this.latchCtrl(false);
    this.gave(event.timeStamp);
    if (action === KeyAction.toggleFullscreen) toggleFullscreen();
    wake();
  }

  // A soft keyboard that composes whole words (it sent its keys as "Unidentified") would hold a
  // letter back until the word ends; its composition is followed as it grows instead, each change
  // typed at once. Other input methods hand over what they composed at the end.
  followComposition(text, at) {
    const typed = this.composition.typed;
    let same = 0;
    while (same < typed.length && same < text.length && typed[same] === text[same]) same++;
    for (let i = same; i < typed.length; i++) this.press("Backspace", "Backspace", at);
    this.type(text.slice(same), at);
    this.composition.typed = text;
  }

  followInput() {
    const keyboard = this.keyboard;
    keyboard.addEventListener("compositionstart", (event) => {
      this.composition = { live: event.timeStamp - this.lastSoftKeyAt < 1000, typed: "" };
    });
    keyboard.addEventListener("compositionend", (event) => {
      if (this.composition && this.composition.live) this.followComposition(event.data || "", event.timeStamp);
      else this.type(event.data, event.timeStamp);
      this.composition = null;
      keyboard.value = "";
    });
    keyboard.addEventListener("input", (event) => {
      if (this.input(event) && !event.isComposing) keyboard.value = "";
    });
  }

  // An input event's keys and text; false while a composition grows in the field.
  input(event) {
    const at = event.timeStamp;
    switch (event.inputType) {
      case "insertCompositionText":
        if (this.composition && this.composition.live) this.followComposition(event.data || "", at);
        return false;
      case "insertText":
      case "insertReplacementText":
      case "insertFromPaste":
      case "insertFromDrop":
        if (!event.isComposing && event.data) {
          event.data.split(/\r\n|\r|\n/).forEach((part, i) => {
            if (i > 0) this.press("Enter", "Enter", at);
            this.type(part, at);
          });
        }
        break;
      // What soft keyboards send without a key of their own (a keydown of 229, then this).
      case "insertLineBreak":
      case "insertParagraph":
        this.press("Enter", "Enter", at);
        break;
      case "deleteContentBackward":
        this.press("Backspace", "Backspace", at);
        break;
      case "deleteContentForward":
        this.press("Delete", "Delete", at);
        break;
      default:
        break;
    }
    return true;
  }
}
