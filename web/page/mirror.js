// The screen's text for screen readers: every row a line, to read and move through, and after each
// key what changed, said politely, not the whole screen. An object of its own that owns its two
// elements and knows nothing of the screen's pixels or the program: it is given the screen's text
// and told when the program waits, and lives until it is disposed of (its elements emptied).

// What to say of a screen that became another: a new screen's first and last lines (a title, the
// prompt), the rest being in the text; a changed line from the word where it changed (the answer
// typed so far, a message).
export function changesToSay(before, after) {
  const changed = [];
  for (let row = 0; row < Math.max(before.length, after.length); row++) {
    const was = before[row] || "";
    const now = after[row] || "";
    if (was !== now) changed.push([was, now]);
  }
  const written = changed.filter(([, now]) => now.trim());
  if (!written.length) return "";
  if (changed.length > 3) {
    const first = written[0][1].trim();
    const last = written[written.length - 1][1].trim();
    return written.length > 1 ? `${first} … ${last}` : first;
  }
  return written
    .map(([was, now]) => {
      let at = 0;
      while (at < was.length && at < now.length && was[at] === now[at]) at++;
      while (at > 0 && now[at - 1] !== " ") at--;
      return now.slice(at).trim() || now.trim();
    })
    .join(" · ");
}

export class ScreenMirror {
  // lines: the element that holds the rows; spoken: a polite live region.
  constructor(lines, spoken) {
    this.lines = lines;
    this.spoken = spoken;
    this.screenLines = []; // the screen's rows as last given
    this.spokenLines = []; // the rows as they stood when changes were last said
  }

  // The screen's text, a row a line (each ended by a newline).
  screenText(text) {
    this.screenLines = text.split("\n").slice(0, -1);
    const rows = [];
    for (const line of this.screenLines) {
      if (!line.trim()) continue;
      const row = document.createElement("div");
      row.textContent = line.trimStart();
      rows.push(row);
    }
    this.lines.replaceChildren(...rows);
  }

  // The program waits for the person: what changed since the last wait is said.
  speakChanges() {
    const said = changesToSay(this.spokenLines, this.screenLines);
    this.spokenLines = this.screenLines;
    if (!said) return;
    // The same words twice are still news: the region must change to be read again.
    this.spoken.textContent = this.spoken.textContent === said ? `${said}\u00a0` : said;
  }

  dispose() {
    this.lines.replaceChildren();
    this.spoken.textContent = "";
    this.screenLines = [];
    this.spokenLines = [];
  }
}
