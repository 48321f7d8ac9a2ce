// The page's words about a report, in Italian: amounts with Italian grouping, shares, the colours of
// the chart's legend, and the sentences that tell the ranking and the chart. Pure functions of the
// report's data (its JSON form, as the wasm hands it over), so that the panel, the chart's
// description and what is said aloud read alike.

// The PC's colours by number, as a person names them.
export const COLOUR_NAMES = Object.freeze([
  "nero",
  "blu",
  "verde",
  "ciano",
  "rosso",
  "magenta",
  "marrone",
  "grigio chiaro",
  "grigio scuro",
  "blu chiaro",
  "verde chiaro",
  "ciano chiaro",
  "rosso chiaro",
  "magenta chiaro",
  "giallo",
  "bianco",
]);

// A plain decimal's digits in Italian: a point between thousands, a comma before the decimals;
// decimals that are all zeros left out unless kept ("-10000000.00" is "-10.000.000", "1234.50" is
// "1.234,50"; euros keep their cents, "0.00" is "0,00").
export function italianNumber(decimal, keepDecimals = false) {
  const text = String(decimal);
  const match = /^(-?)(\d+)(?:\.(\d+))?$/.exec(text);
  if (!match) return text;
  const [, sign, whole, fraction = ""] = match;
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  const decimals = /^0*$/.test(fraction) && !(keepDecimals && fraction) ? "" : `,${fraction}`;
  return `${sign === "-" && (whole !== "0" || decimals) ? "-" : ""}${grouped}${decimals}`;
}

// An amount of the report (a plain decimal, empty beyond the range of a number) in its currency:
// "L. 73.500", "€ 1.234,56".
export function money(decimal, currency = "lire") {
  if (decimal === null || decimal === undefined || decimal === "") return "un importo fuori misura";
  return currency === "euro" ? `€ ${italianNumber(decimal, true)}` : `L. ${italianNumber(decimal)}`;
}

// The currency's sign, as the screens write it.
export const currencySign = (currency) => (currency === "euro" ? "€" : "L.");

// A share in percent, as the report gives it with four decimals, without the zeros that end it.
export function percent(decimal) {
  return `${italianNumber(String(decimal).replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, ""))} %`;
}

// "nel", "nello" or "nell'" before a percentage, as it is read aloud (lo 0, l'1, l'8, l'11, l'80 to
// l'89).
export function inThePercent(decimal) {
  const whole = Math.trunc(Math.abs(Number(decimal)));
  const vowel = whole === 1 || whole === 8 || whole === 11 || (whole >= 80 && whole <= 89);
  return `${whole === 0 ? "nello " : vowel ? "nell'" : "nel "}${percent(decimal)}`;
}

// The report as these words read it, from the wasm's view of it: its accounts, each as the CSV's
// fields by name, all texts, best first; the profile as asked and as counted; the grid.
export function readView(view) {
  const { fields, rows } = view.table;
  const accounts = rows.map((row) => {
    const account = Object.fromEntries(fields.map((name, i) => [name, row[i]]));
    account.empty_slot = account.empty_slot === "true";
    return account;
  });
  const first = accounts[0] || {};
  return {
    accounts,
    currency: first.currency === "EUR" ? "euro" : "lire",
    profile: {
      operations: first.operations_asked,
      balance: first.balance_asked,
      operations_counted: first.operations_counted,
      balance_counted: first.balance_counted,
    },
    grid: view.report.grid,
  };
}

// An account as the report names it: bank and account, or the place past the book.
export function accountName(account) {
  if (account.empty_slot) return "(vuoto)";
  return [account.bank, account.account].filter(Boolean).join(" ");
}

// Where an account wins, in a clause: "giacenza da L. … a L. …, operazioni da … a …".
export function whereItWins(account, currency) {
  if (!(Number(account.share_won_percent) > 0)) return "";
  return (
    `giacenza da ${money(account.balance_min, currency)} a ${money(account.balance_max, currency)}, ` +
    `operazioni da ${italianNumber(account.operations_min)} a ${italianNumber(account.operations_max)}`
  );
}

// The account's share of the scenarios and where it wins, as a sentence's end.
export function winsClause(account, currency) {
  if (!(Number(account.share_won_percent) > 0)) return "non è il migliore in nessuno scenario";
  return `è il migliore ${inThePercent(account.share_won_percent)} degli scenari: ${whereItWins(account, currency)}`;
}

// The account's net yield against the best, as a sentence's end.
export function yieldClause(account, currency) {
  const difference = account.difference_from_best;
  const behind = difference !== "" && Number(difference) !== 0;
  return (
    `resa netta ${money(account.net_yield, currency)}` +
    (behind ? `, ${money(String(difference).replace(/^-/, ""), currency)} meno del migliore` : "")
  );
}

// The profile as the report took it and as the model counts it, in a sentence.
export function profileSentence(profile, currency) {
  return (
    `Profilo d'uso: ${italianNumber(profile.operations)} operazioni e una giacenza media di ` +
    `${money(profile.balance, currency)}; il confronto conta le centinaia intere` +
    (currency === "euro" ? " di operazioni e di lire" : "") +
    `, ${italianNumber(profile.operations_counted)} operazioni e ${money(profile.balance_counted, currency)}.`
  );
}

// The grid's reach in the profile's own figures.
export function gridSentence(report) {
  const { profile, grid, currency } = report;
  const balance = Number(profile.balance_counted);
  const operations = Number(profile.operations_counted);
  const [low, high] = [-2 * balance, 2 * balance].sort((a, b) => a - b);
  return (
    `Gli scenari sono ${italianNumber(grid.balance_points)} × ${italianNumber(grid.operations_points)}: ` +
    `la giacenza dal -200 % al 200 % di quella del profilo (da ${money(low.toFixed(2), currency)} a ` +
    `${money(high.toFixed(2), currency)}) ` +
    `e le operazioni dallo 0 % al 250 % (da 0 a ${italianNumber(String(2.5 * operations))}).`
  );
}

export const PERIOD_SENTENCE =
  "La resa netta è quella di un periodo dei termini del libro: i tassi applicati una volta alla giacenza, " +
  "le spese fisse e le operazioni oltre le franche contate una volta (con tassi e spese annui, un anno).";

export const EMPTY_SLOT_SENTENCE =
  "(vuoto) è un posto oltre l'ultimo conto del libro, confrontato con tutti i termini a zero: la sua resa " +
  "netta è sempre 0, così vince dove ogni conto confrontato costa più di quanto rende.";

// The best account at the profile, in a sentence.
export function bestSentence(report) {
  const best = report.accounts[0];
  return `Il migliore al profilo è ${accountName(best)}, con una resa netta di ${money(best.net_yield, report.currency)}.`;
}

// What is said when a chart is finished: the winner at the profile, then where each account wins,
// as the report's regions put it. Two sentences.
export function chartFinishedWords(report) {
  const best = report.accounts[0];
  const each = report.accounts.map((account) =>
    Number(account.share_won_percent) > 0
      ? `${accountName(account)} ${inThePercent(account.share_won_percent)} degli scenari, ${whereItWins(account, report.currency)}`
      : `${accountName(account)} in nessuno scenario`
  );
  return (
    `Grafico finito: al tuo profilo vince ${accountName(best)}, resa netta ${money(best.net_yield, report.currency)}. ` +
    `Dove vince ciascuno: ${each.join("; ")}.`
  );
}

// The chart as text, its alternative: what it shows, the winner, each account by its colour on the
// map and the legend, and the advantage plot's range. A list of paragraphs, the accounts' as items.
export function chartDescription(report, chart) {
  const accounts = report.accounts.map((account, rank) => {
    const colour = COLOUR_NAMES[chart.colours[rank]] || "";
    return `${colour}: ${accountName(account)}, ${yieldClause(account, report.currency)}; ${winsClause(account, report.currency)}.`;
  });
  const advantage =
    chart.advantageMin === null || chart.advantageMax === null
      ? "Il vantaggio del migliore sulla media dei conti confrontati non ha una misura in ogni scenario."
      : `Il vantaggio del migliore sulla media dei conti confrontati va da ${money(chart.advantageMin, report.currency)} ` +
        `a ${money(chart.advantageMax, report.currency)}.`;
  return {
    before: [
      `Il grafico confronta ${report.accounts.length} conti. La mappa colora ogni scenario con il colore ` +
        "del conto migliore, come la legenda in alto; il grafico del vantaggio e la vista in 3D mostrano di " +
        "quanto il migliore supera la media dei conti confrontati.",
      gridSentence(report),
      bestSentence(report),
    ],
    accounts,
    after: [advantage],
  };
}
