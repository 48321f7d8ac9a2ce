// The results as text: the report command's ranking, computed by the same wasm for the book the
// person works with, handed over as data (wasm.report, wasm.sessionReport) and told in Italian: a
// card an account on a phone, a table on wider screens, the sentences around them, the CSV for the
// download. It follows the program: the profile typed into it (which the address then holds), the
// accounts a comparison chose, the chart once it is drawn; the address #operazioni=…&giacenza=…
// opens it at that profile, and its form asks at any other.
import { CurrencyName, ProfileName, SessionEvent } from "./boundary.js";
import { download } from "./downloads.js";
import {
  COLOUR_NAMES,
  EMPTY_SLOT_SENTENCE,
  PERIOD_SENTENCE,
  accountName,
  bestSentence,
  chartFinishedWords,
  currencySign,
  gridSentence,
  italianNumber,
  money,
  percent,
  profileSentence,
  readView,
  winsClause,
  yieldClause,
} from "./words.js";

const MESSAGES = {
  waits: "La classifica si calcola appena il libro dei conti è aperto.",
  busy:
    "Il libro dei conti è aperto in un'altra scheda o finestra di questo sito: la classifica si calcola " +
    "quando questa scheda lo avrà, cioè quando chiudi quella.",
  reportFor: (kind, report) => {
    const profile =
      `${italianNumber(report.profile.operations)} operazioni e una giacenza media di ` +
      money(report.profile.balance, report.currency);
    if (kind === "chart") return `Classifica dei ${report.accounts.length} conti del grafico del programma, al suo profilo: ${profile}.`;
    if (kind === "program") return `Classifica della selezione automatica al profilo dato al programma: ${profile}.`;
    return `Classifica della selezione automatica per ${profile}.`;
  },
  refused: (why) => `La classifica non si può calcolare: ${why}`,
  copied: "Tabella copiata.",
  currency: (euro) =>
    `Gli importi sono ora in ${euro ? "euro" : "lire"}: la classifica si calcola al prossimo profilo, ` +
    "dato al programma o scritto qui.",
};

// The table's columns: the CSV's field each shows, its heading, and how its cells read, in the
// report's currency.
function columns(currency) {
  const sign = currencySign(currency);
  const amount = (value) => italianNumber(value, currency === "euro");
  return [
    { field: "rank", heading: "Pos." },
    { field: "record", heading: "N." },
    { field: "bank", heading: "Banca", row: true },
    { field: "account", heading: "Conto" },
    { field: "net_yield", heading: `Resa netta (${sign})`, number: amount },
    { field: "difference_from_best", heading: `Differenza dal migliore (${sign})`, number: amount },
    { field: "share_won_percent", heading: "Scenari vinti", number: percent },
    { field: "balance_min", heading: `Giacenza da (${sign})`, number: amount },
    { field: "balance_max", heading: `Giacenza a (${sign})`, number: amount },
    { field: "operations_min", heading: "Operazioni da", number: italianNumber },
    { field: "operations_max", heading: "Operazioni a", number: italianNumber },
  ];
}

const $ = (id) => document.getElementById(id);

function element(kind, text, attributes = {}) {
  const made = document.createElement(kind);
  if (text !== undefined) made.textContent = text;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);

export class ResultsPanel {
  // chartWords: the chart told as text, which the panel fills when a chart is drawn; currency: the
  // currency's choice, which the address may make.
  constructor(chartWords, currency) {
    this.chartWords = chartWords;
    this.currency = currency;
    this.wasm = null; // once the drive is open
    this.held = false; // the page holds the book
    this.running = () => false; // whether the program runs, to ask it for its session
    this.subject = null; // what the panel shows: { kind: "asked" | "program" | "chart", operations, balance }
    this.shown = null; // { table } of the report on show
    this.wanted = null; // a profile asked for before the drive was open
    this.pending = null; // what the program did since it last waited
    this.operations = $("operations");
    this.balance = $("balance");
    $("profile").addEventListener("submit", (event) => {
      event.preventDefault();
      this.address(this.operations.value, this.balance.value);
      this.ask(this.operations.value, this.balance.value);
    });
    window.addEventListener("hashchange", () => void this.fromAddress());
    $("download-report").addEventListener("click", () => this.downloadCsv());
    $("copy-report").addEventListener("click", () => this.copy());
  }

  // The drive is open (held: by this page): the report asked for meanwhile is made, or why not said.
  opened(wasm, held, running) {
    this.wasm = wasm;
    this.held = held;
    this.running = running;
    if (this.wanted) this.ask(this.wanted.operations, this.wanted.balance);
    else this.status("");
    this.wanted = null;
  }

  // Another page holds the book: the panel says so until this one has it.
  busy() {
    this.status(MESSAGES.busy, true);
  }

  // The profile of the address, when it gives one, in the currency it names (lire when it names
  // none): true when it does.
  async fromAddress() {
    const asked = new URLSearchParams(location.hash.slice(1));
    if (!asked.has(ProfileName.operations) || !asked.has(ProfileName.balance)) return false;
    if (!(await this.currency.choose(asked.get(ProfileName.currency) || CurrencyName.lire))) return false;
    const operations = asked.get(ProfileName.operations);
    const balance = asked.get(ProfileName.balance);
    this.address(operations, balance);
    this.ask(operations, balance);
    return true;
  }

  address(operations, balance) {
    const address = new URLSearchParams({ [ProfileName.operations]: operations, [ProfileName.balance]: balance });
    if (this.currency.euro) address.set(ProfileName.currency, CurrencyName.euro);
    history.replaceState(null, "", `#${address}`);
  }

  // The currency changed: a report in the other one is no longer the person's, nor a profile typed
  // in it.
  currencyChanged() {
    this.subject = null;
    this.shown = null;
    this.wanted = null;
    this.pending = null;
    this.balance.value = "";
    this.chartWords.clear();
    $("report").hidden = true;
    history.replaceState(null, "", location.pathname + location.search);
    this.status(MESSAGES.currency(this.currency.euro));
  }

  ask(operations, balance) {
    this.operations.value = operations;
    this.balance.value = balance;
    this.subject = { kind: "asked", operations, balance };
    if (this.wasm && this.held) {
      this.show(this.wasm.report(operations, balance, this.currency.name));
    } else {
      this.wanted = { operations, balance };
      this.status(MESSAGES.waits);
    }
  }

  // What the program tells of its session (its profile, a chart opening or ending): the panel
  // follows it when the program next waits, so that nothing is computed while it works.
  follow(event) {
    if (event.event === SessionEvent.profile) {
      this.pending = { ...this.pending, profile: event };
    } else if (event.event === SessionEvent.chartOpens) {
      this.pending = { ...this.pending, chart: "opens" };
      this.chartWords.clear();
    } else if (event.event === SessionEvent.chartEnds) {
      this.pending = { ...this.pending, chart: event.finished ? "finished" : "left" };
    }
  }

  // The program waits for the person: the panel takes what it did since, and gives what is to be
  // said of it (a finished chart's words), or "".
  programWaits() {
    const pending = this.pending;
    this.pending = null;
    if (!pending || !this.wasm) return "";
    if (pending.profile) {
      const operations = pending.profile[ProfileName.operations];
      const balance = pending.profile[ProfileName.balance];
      this.operations.value = operations;
      this.balance.value = balance;
      this.address(operations, balance);
      this.subject = { kind: "program", operations, balance };
    }
    if (pending.chart) this.subject = { ...this.subject, kind: "chart" };
    const shown = this.showSession();
    if (!shown || pending.chart !== "finished") return "";
    this.chartWords.show(shown.report, shown.chart);
    return chartFinishedWords(shown.report);
  }

  // The report of the program's session as the subject wants it; its words and chart, or null.
  // Where the program has none yet (it has not read its book) or no longer runs, the ranking at the
  // same profile of the book stored.
  showSession() {
    const chart = this.subject.kind === "chart";
    const answer = this.running() ? this.wasm.sessionReport(chart) : { error: true };
    if (answer.error) {
      this.ask(this.subject.operations, this.subject.balance);
      return null;
    }
    return this.show(answer.view, chart ? answer.chart : null);
  }

  // The book changed: the report on show is made again; a chart's accounts may have gone, so the
  // ranking at the program's profile takes its place.
  refresh() {
    if (!this.subject || !this.wasm || !this.held) return;
    if (this.subject.kind === "asked") {
      this.ask(this.subject.operations, this.subject.balance);
      return;
    }
    this.subject = { ...this.subject, kind: "program" };
    this.showSession();
  }

  status(text, isError = false) {
    const status = $("report-status");
    status.textContent = text;
    status.classList.toggle("error", isError);
  }

  // Shows a report (the wasm's view of it) or its refusal; chart: the chart's colours and ranges.
  // What it read of the report, or null.
  show(view, chart = null) {
    if (view.error) {
      this.shown = null;
      $("report").hidden = true;
      this.status(MESSAGES.refused(view.error.message), true);
      return null;
    }
    const report = readView(view);
    this.shown = { table: view.table };
    this.showTable(report, chart);
    this.showCards(report, chart);
    const sentences = [
      profileSentence(report.profile, report.currency),
      bestSentence(report),
      PERIOD_SENTENCE,
      `Dove vince ciascuno: il riquadro dei suoi scenari. ${gridSentence(report)}`,
    ];
    if (report.accounts.some((account) => account.empty_slot)) sentences.push(EMPTY_SLOT_SENTENCE);
    $("report-summary").replaceChildren(...sentences.map((sentence) => element("p", sentence)));
    $("report").hidden = false;
    this.status(MESSAGES.reportFor(chart ? "chart" : this.subject ? this.subject.kind : "asked", report));
    return { report, chart };
  }

  showTable(report, chart) {
    const shown = columns(report.currency);
    const head = element("tr");
    if (chart) head.appendChild(element("th", "Colore", { scope: "col" }));
    for (const column of shown) head.appendChild(element("th", column.heading, { scope: "col", "data-field": column.field }));
    const body = report.accounts.map((account, rank) => {
      const line = element("tr");
      if (chart) line.appendChild(this.colourCell("td", chart.colours[rank]));
      for (const column of shown) {
        const value = account[column.field] ?? "";
        const text = value === "" ? "—" : column.number ? column.number(value) : value;
        const cell = element(column.row ? "th" : "td", column.field === "bank" && account.empty_slot ? "(vuoto)" : text, {
          "data-field": column.field,
          "data-value": value,
        });
        if (column.row) cell.scope = "row";
        if (column.number || column.field === "rank" || column.field === "record") cell.className = "number";
        line.appendChild(cell);
      }
      return line;
    });
    const table = $("report-table");
    table.tHead.replaceChildren(head);
    table.tBodies[0].replaceChildren(...body);
  }

  colourCell(kind, colour) {
    const cell = element(kind);
    const swatch = cell.appendChild(element("span", undefined, { class: "swatch", "aria-hidden": "true" }));
    swatch.style.background = `var(--colour-${colour})`;
    cell.classList.add("colour");
    cell.appendChild(document.createTextNode(COLOUR_NAMES[colour] || ""));
    return cell;
  }

  // A card an account, for a narrow screen: its place and name, its yield, where it wins.
  showCards(report, chart) {
    const cards = report.accounts.map((account, rank) => {
      const card = element("li", undefined, { class: "card" });
      card.appendChild(element("h3", `${account.rank}. ${accountName(account)}`));
      const facts = [];
      if (chart) facts.push(`Sul grafico: ${COLOUR_NAMES[chart.colours[rank]] || ""}.`);
      if (account.record) facts.push(`Conto n. ${account.record} del libro.`);
      facts.push(`${capital(yieldClause(account, report.currency))}${rank === 0 ? ", la migliore" : ""}.`);
      card.appendChild(element("p", facts.join(" ")));
      card.appendChild(element("p", `${capital(winsClause(account, report.currency))}.`));
      return card;
    });
    $("report-cards").replaceChildren(...cards);
  }

  downloadCsv() {
    if (!this.shown) return;
    const [first] = this.shown.table.rows;
    const fields = this.shown.table.fields;
    const value = (name) => (first ? first[fields.indexOf(name)] : "").replace(/\.0+$/, "");
    download(new Blob([this.wasm.reportCsv()], { type: "text/csv;charset=utf-8" }),
      `tesorivo-${value("operations_asked")}-${value("balance_asked")}.csv`);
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
