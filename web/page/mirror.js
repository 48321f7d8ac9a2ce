// The screen's text for screen readers: every row a line as the screen has it, leading blanks
// included, so that columns stay under their headings; the account table as a table where its rows
// keep to its columns, the chart's legend with each account's colour named; and after each key what
// changed, said politely, not the whole screen. An object of its own that owns its two elements and
// knows nothing of the screen's pixels or the program: it is given the screen's text and the
// tables' layouts, told when the program waits, and lives until it is disposed of.
import { COLOUR_NAMES } from "./words.js";

// A new screen's last block of lines goes up to two blank rows in a row, and is said whole up to
// this many lines (the comparison menu's six choices, the main screen's help and prompt).
const LAST_BLOCK_LINES = 8;

// What to say of a screen that became another: its first line (a title) and its last block (the
// choices, the prompt), the rest being in the text; a changed line from the word where it changed
// (the answer typed so far, a message).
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
    const block = lastBlock(after);
    const first = after.findIndex((line) => line.trim());
    const said = block.rows.includes(first) ? [] : [after[first].trim()];
    const blockText = block.rows.map((row) => after[row].trim()).join(" ");
    return said.length ? `${said[0]} … ${blockText}` : blockText;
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

// The written rows at the bottom of the screen, from the last one up to two blank rows in a row.
function lastBlock(lines) {
  const rows = [];
  let blanks = 0;
  for (let row = lines.length - 1; row >= 0 && rows.length < LAST_BLOCK_LINES; row--) {
    if (!lines[row].trim()) {
      if (rows.length && ++blanks >= 2) break;
      continue;
    }
    blanks = 0;
    rows.unshift(row);
  }
  return { rows };
}

// A row keeps to a table's columns when all it writes stands within them.
function keepsToColumns(line, columns) {
  for (let at = 0; at < line.length; at++) {
    if (line[at] === " ") continue;
    const column = at + 1;
    if (!columns.some(([first, last]) => column >= first && column <= last)) return false;
  }
  return true;
}

const cellText = (line, [first, last]) => line.slice(first - 1, last).trim();

function element(kind, text, attributes = {}) {
  const made = document.createElement(kind);
  if (text !== undefined) made.textContent = text;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

export class ScreenMirror {
  // lines: the element that holds the rows; spoken: a polite live region.
  constructor(lines, spoken) {
    this.lines = lines;
    this.spoken = spoken;
    this.tables = []; // { header: [line, line], columns: [[first, last]...], legend }
    this.screenLines = []; // the screen's rows as last given
    this.screenColours = []; // the colour of each row's words
    this.spokenLines = []; // the rows as they stood when changes were last said
  }

  // The layouts of the tables the screens show, to read their rows as tables.
  knowTables(tables) {
    this.tables = tables;
    if (this.screenLines.length) this.render();
  }

  // The screen's text, a row a line (each ended by a newline), and the colour of each row's words.
  screenText(text, colours = []) {
    this.screenLines = text.split("\n").slice(0, -1);
    this.screenColours = colours;
    this.render();
  }

  render() {
    const lines = this.screenLines;
    const parts = [];
    for (let row = 0; row < lines.length; row++) {
      const table = this.tableAt(row);
      if (table) {
        parts.push(this.tableElement(table));
        row = table.lastRow;
        continue;
      }
      if (!lines[row].trim()) continue;
      parts.push(element("div", lines[row], { class: "row" }));
    }
    this.lines.replaceChildren(...parts);
  }

  // The table whose header stands at this row, with the rows under it that keep to its columns;
  // null when none does, or when one of its rows leaves them (a field too wide for its column).
  tableAt(row) {
    const lines = this.screenLines;
    const same = (line, header) => (line || "").trimEnd() === header.trimEnd();
    const layout = this.tables.find((t) => same(lines[row], t.header[0]) && same(lines[row + 1], t.header[1]));
    if (!layout) return null;
    let at = row + 2;
    while (at < lines.length && !lines[at].trim() && at < row + 3) at++;
    const body = [];
    for (; at < lines.length && lines[at].trim(); at++) {
      if (!keepsToColumns(lines[at], layout.columns)) return null;
      body.push(at);
    }
    return body.length ? { layout, firstRow: row, body, lastRow: body[body.length - 1] } : null;
  }

  tableElement({ layout, firstRow, body }) {
    const lines = this.screenLines;
    const table = element("table");
    const head = element("tr");
    if (layout.legend) head.appendChild(element("th", "Colore", { scope: "col" }));
    for (const column of layout.columns) {
      const heading = [cellText(lines[firstRow], column), cellText(lines[firstRow + 1], column)].filter(Boolean);
      head.appendChild(element("th", heading.join(" "), { scope: "col" }));
    }
    table.appendChild(element("thead")).appendChild(head);
    const rows = table.appendChild(element("tbody"));
    for (const row of body) {
      const line = rows.appendChild(element("tr"));
      if (layout.legend) line.appendChild(element("td", COLOUR_NAMES[this.screenColours[row]] || ""));
      for (const column of layout.columns) line.appendChild(element("td", cellText(lines[row], column)));
    }
    return table;
  }

  // The prompt of an entry that begins at { row, column }: what stands before it on its row, or on
  // the row above when the prompt filled its own.
  promptAt(entry) {
    const line = this.screenLines[entry.row - 1] || "";
    const before = line.slice(0, Math.max(0, entry.column - 1)).trim();
    return before || (this.screenLines[entry.row - 2] || "").trim();
  }

  // The program waits for the person: what changed since the last wait is said.
  speakChanges() {
    this.say(changesToSay(this.spokenLines, this.screenLines));
  }

  // Says this instead of what changed; the screen as it stands is then the one said.
  say(words) {
    this.spokenLines = this.screenLines;
    if (!words) return;
    // The same words twice are still news: the region must change to be read again.
    this.spoken.textContent = this.spoken.textContent === words ? `${words}\u00a0` : words;
  }

  dispose() {
    this.lines.replaceChildren();
    this.spoken.textContent = "";
    this.screenLines = [];
    this.screenColours = [];
    this.spokenLines = [];
  }
}
