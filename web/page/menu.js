// The menu: the page's controls, a disclosure under the bar. Each control's work is its module's;
// the menu opens, closes, and sends the keys back to the program once a control is used.
export class Menu {
  // backToProgram(): gives the keys back to the program.
  constructor(backToProgram) {
    this.menu = document.getElementById("menu");
    this.button = document.getElementById("menu-button");
    this.backToProgram = backToProgram;
    this.button.addEventListener("click", () => (this.menu.hidden ? this.open() : this.close()));
    document.addEventListener("click", (event) => {
      if (!this.menu.hidden && !this.menu.contains(event.target) && !this.button.contains(event.target)) this.close();
    });
  }

  open() {
    this.menu.hidden = false;
    this.button.setAttribute("aria-expanded", "true");
    this.menu.querySelector("button:not(:disabled)").focus();
  }

  close() {
    if (this.menu.hidden) return;
    this.menu.hidden = true;
    this.button.setAttribute("aria-expanded", "false");
  }

  focusButton() {
    this.button.focus();
  }

  // A control used: the keys go back to the program.
  done() {
    this.close();
    this.backToProgram();
  }

  // A control of the menu and what it does; the keys go back to the program after.
  control(id, act) {
    document.getElementById(id).addEventListener("click", () => {
      act();
      this.done();
    });
  }
}
