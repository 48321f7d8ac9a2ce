// The bar over the screen: the message that says what the page is doing, the loading bar, and the
// buttons that stand there when they are needed (export a book kept in memory, start again).
const message = document.getElementById("message");
const progress = document.getElementById("progress");

export const barButtons = {
  exportNow: document.getElementById("export-now"),
  restart: document.getElementById("restart"),
};

export function say(text, isError = false) {
  message.textContent = text;
  message.classList.toggle("error", isError);
}

export function saying() {
  return message.textContent;
}

// How much of the wasm has come, of how much.
export function showProgress(at, of) {
  progress.max = of;
  if (at) progress.value = at;
}

export function hideProgress() {
  progress.hidden = true;
}
