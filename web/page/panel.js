// The results as text: the report command's ranking for a profile, computed by the same wasm for
// the book in the browser, and handed over as data (wasm.report): its sentences, its table, the
// CSV for the download. The address #operazioni=…&giacenza=… opens it at that profile.
import { ProfileName } from "./boundary.js";
import { download } from "./downloads.js";

const MESSAGES = {
  waits: "La classifica si calcola appena il libro dei conti è aperto.",
  reportFor: (operations, balance) => `Classifica per ${operations} operazioni e una giacenza media di L. ${balance}.`,
  refused: (why) => `La classifica non si può calcolare: ${why}`,
  copied: "Tabella copiata.",
};
// The report's columns, by the names its CSV gives them.
const COLUMNS = {
  rank: "Pos.",
  bank: "Banca",
  account: "Conto",
  net_yield: "Resa netta L.",
  difference_from_best: "Differenza L.",
  share_won_percent: "Vince %",
  balance_min: "Giacenza da L.",
  balance_max: "Giacenza a L.",
  operations_min: "Operaz. da",
  operations_max: "Operaz. a",
};

const $ = (id) => document.getElementById(id);

function cell(kind, text) {
  const element = document.createElement(kind);
  element.textContent = text;
  return element;
}

export class ResultsPanel {
  constructor() {
    this.wasm = null; // once the drive is open
    this.held = false; // the page holds the book
    this.shown = null; // { operations, balance, table } of the report on show
    this.wanted = null; // a profile asked for before the drive was open
    this.operations = $("operations");
    this.balance = $("balance");
    $("profile").addEventListener("submit", (event) => {
      event.preventDefault();
      const address = new URLSearchParams({
        [ProfileName.operations]: this.operations.value,
        [ProfileName.balance]: this.balance.value,
      });
      history.replaceState(null, "", `#${address}`);
      this.ask(this.operations.value, this.balance.value);
    });
    window.addEventListener("hashchange", () => this.fromAddress());
    $("download-report").addEventListener("click", () => this.downloadCsv());
    $("copy-report").addEventListener("click", () => this.copy());
  }

  // The drive is open (held: by this page): the report asked for meanwhile is made, or why not said.
  opened(wasm, held) {
    this.wasm = wasm;
    this.held = held;
    if (this.wanted) this.show(this.wanted.operations, this.wanted.balance);
    this.wanted = null;
  }

  // The profile of the address, when it gives one: true when it does.
  fromAddress() {
    const asked = new URLSearchParams(location.hash.slice(1));
    if (!asked.has(ProfileName.operations) || !asked.has(ProfileName.balance)) return false;
    this.ask(asked.get(ProfileName.operations), asked.get(ProfileName.balance));
    return true;
  }

  ask(operations, balance) {
    this.operations.value = operations;
    this.balance.value = balance;
    if (this.wasm && this.held) {
      this.show(operations, balance);
    } else {
      this.wanted = { operations, balance };
      this.status(MESSAGES.waits);
    }
  }

  // The book changed: the report on show is made again.
  refresh() {
    if (this.shown && this.wasm && this.held) this.show(this.shown.operations, this.shown.balance);
  }

  status(text, isError = false) {
    const status = $("report-status");
    status.textContent = text;
    status.classList.toggle("error", isError);
  }

  show(operations, balance) {
    const answer = this.wasm.report(operations, balance);
    if (answer.error) {
      this.shown = null;
      $("report").hidden = true;
      this.status(MESSAGES.refused(answer.error.message), true);
      return;
    }
    const { fields, rows } = answer.table;
    this.shown = { operations, balance, table: answer.table };
    const head = document.createElement("tr");
    for (const name of fields) {
      const heading = cell("th", COLUMNS[name] || name);
      heading.scope = "col";
      heading.dataset.field = name;
      head.appendChild(heading);
    }
    const body = rows.map((values) => {
      const line = document.createElement("tr");
      values.forEach((value, i) => {
        const bank = fields[i] === "bank";
        const element = cell(bank ? "th" : "td", value);
        if (bank) element.scope = "row";
        if (i > 2) element.className = "number";
        line.appendChild(element);
      });
      return line;
    });
    const table = $("report-table");
    table.tHead.replaceChildren(head);
    table.tBodies[0].replaceChildren(...body);
    $("report-summary").replaceChildren(
      ...answer.sentences.map((lines) => {
        const paragraph = document.createElement("p");
        lines.forEach((line, i) => {
          if (i) paragraph.appendChild(document.createElement("br"));
          paragraph.appendChild(document.createTextNode(line));
        });
        return paragraph;
      })
    );
    $("report").hidden = false;
    this.status(MESSAGES.reportFor(operations.trim(), balance.trim()));
  }

  downloadCsv() {
    if (!this.shown) return;
    const { operations, balance } = this.shown;
    download(new Blob([this.wasm.reportCsv()], { type: "text/csv;charset=utf-8" }), `tesorivo-${operations.trim()}-${balance.trim()}.csv`);
  }

  async copy() {
    if (!this.shown) return;
    const { fields, rows } = this.shown.table;
    const tabbed = [fields, ...rows].map((row) => row.join("\t")).join("\n");
    try {
      await navigator.clipboard.writeText(`${tabbed}\n`);
    } catch {
      const range = document.createRange();
      range.selectNode($("report-table"));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand("copy");
    }
    this.status(MESSAGES.copied);
  }
}
