// The chart as text, its alternative for those who cannot see it: what it shows, who wins where,
// each account by its colour, the advantage's range. Once a chart is drawn it stands beside the
// screen's text, where a screen reader finds it from the screen (and the keyboard's field is
// described by it), and in the results panel, which keeps it after the chart is left.
import { chartDescription } from "./words.js";

function paragraphs(description) {
  const list = document.createElement("ul");
  for (const text of description.accounts) list.appendChild(document.createElement("li")).textContent = text;
  const paragraph = (text) => {
    const made = document.createElement("p");
    made.textContent = text;
    return made;
  };
  return [...description.before.map(paragraph), list, ...description.after.map(paragraph)];
}

export class ChartWords {
  constructor() {
    this.beside = document.getElementById("chart-words"); // by the screen's text, unseen
    this.besideText = document.getElementById("chart-words-text");
    this.panel = document.getElementById("chart-description");
    this.panelText = document.getElementById("chart-description-text");
    this.onScreen = false;
  }

  // A chart drawn to its end: its words, of the report of its accounts and its colours and ranges.
  show(report, chart) {
    const description = chartDescription(report, chart);
    this.besideText.replaceChildren(...paragraphs(description));
    this.panelText.replaceChildren(...paragraphs(description));
    this.beside.hidden = false;
    this.panel.hidden = false;
    this.onScreen = true;
  }

  // The chart has left the screen: the panel keeps its words.
  leaveScreen() {
    if (!this.onScreen) return;
    this.onScreen = false;
    this.beside.hidden = true;
    this.besideText.replaceChildren();
  }

  // A new chart opens: the last one's words go.
  clear() {
    this.leaveScreen();
    this.panel.hidden = true;
    this.panelText.replaceChildren();
  }
}
