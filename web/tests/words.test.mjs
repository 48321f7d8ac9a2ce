// The page's Italian words about a report, as plain functions of the report's data: amounts grouped
// the Italian way, shares, articles before a percentage, and the sentences said at a finished chart.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { chartDescription, chartFinishedWords, inThePercent, italianNumber, money, percent, readView } from "../page/words.js";

// A view as the wasm hands it over: the CSV's fields and cells, the JSON form's grid.
function view(rows) {
  const fields = ["rank", "bank", "account", "net_yield", "difference_from_best", "share_won_percent", "balance_min", "balance_max",
    "operations_min", "operations_max", "record", "empty_slot", "operations_asked", "operations_counted", "balance_asked", "balance_counted"];
  const profile = ["1000", "1000", "5000000.00", "5000000.00"];
  return {
    report: { grid: { balance_points: 401, operations_points: 251 } },
    table: { fields, rows: rows.map((row) => [...row, ...profile]) },
  };
}
const SAMPLE = view([
  ["1", "B. ROSSINI", "CONTO ORO", "-1007875.00", "0.00", "88.4770", "-10000000.00", "10000000.00", "0", "2500", "2", "false"],
  ["2", "CR VALVERDE", "FAMIGLIA", "-1127500.00", "-119625.00", "10.9984", "-5950000.00", "10000000.00", "0", "620", "3", "false"],
  ["3", "", "", "0.00", "1007875.00", "0.0000", "", "", "", "", "", "true"],
]);

describe("the report's words", () => {
  test("amounts and shares in Italian: a point between thousands, a comma before decimals (in lire only those not all zero)", () => {
    const cases = [
      ["73500.00", "73.500"],
      ["-10000000.00", "-10.000.000"],
      ["1234.50", "1.234,50"],
      ["999", "999"],
      ["1000", "1.000"],
      ["0.00", "0"],
      ["-0.00", "0"],
      ["-0.50", "-0,50"],
    ];
    for (const [decimal, italian] of cases) assert.equal(italianNumber(decimal), italian, decimal);
    assert.equal(money("73500.00"), "L. 73.500");
    assert.equal(money(""), "un importo fuori misura");
    // Euros keep their cents.
    assert.equal(money("1234.56", "euro"), "€ 1.234,56");
    assert.equal(money("0.00", "euro"), "€ 0,00");
    assert.equal(money("-16999.90", "euro"), "€ -16.999,90");
    assert.equal(percent("99.4714"), "99,4714 %");
    assert.equal(percent("0.2400"), "0,24 %");
    assert.equal(percent("100.0000"), "100 %");
    assert.equal(percent("0.0000"), "0 %");
  });

  test("the article before a percentage follows its sound", () => {
    const cases = [
      ["88.477", "nell'88,477 %"],
      ["10.9", "nel 10,9 %"],
      ["0.52", "nello 0,52 %"],
      ["1.5", "nell'1,5 %"],
      ["8", "nell'8 %"],
      ["11.2", "nell'11,2 %"],
      ["18", "nel 18 %"],
      ["100", "nel 100 %"],
    ];
    for (const [decimal, words] of cases) assert.equal(inThePercent(decimal), words, decimal);
  });

  test("a finished chart is said in two sentences, the winner first, then where each wins; its description names each colour", () => {
    const report = readView(SAMPLE);
    assert.equal(
      chartFinishedWords(report),
      "Grafico finito: al tuo profilo vince B. ROSSINI CONTO ORO, resa netta L. -1.007.875. Dove vince ciascuno: " +
        "B. ROSSINI CONTO ORO nell'88,477 % degli scenari, giacenza da L. -10.000.000 a L. 10.000.000, operazioni da 0 a 2.500; " +
        "CR VALVERDE FAMIGLIA nel 10,9984 % degli scenari, giacenza da L. -5.950.000 a L. 10.000.000, operazioni da 0 a 620; " +
        "(vuoto) in nessuno scenario."
    );
    const described = chartDescription(report, { colours: [5, 6, 4], advantageMin: "12.50", advantageMax: "1500000.00" });
    assert.match(described.accounts[0], /^magenta: B\. ROSSINI CONTO ORO, resa netta L\. -1\.007\.875; è il migliore nell'88,477 % degli scenari/);
    assert.match(described.accounts[1], /^marrone: CR VALVERDE FAMIGLIA, resa netta L\. -1\.127\.500, L\. 119\.625 meno del migliore;/);
    assert.match(described.accounts[2], /^rosso: \(vuoto\), .*non è il migliore in nessuno scenario\.$/);
    assert.equal(described.after[0], "Il vantaggio del migliore sulla media dei conti confrontati va da L. 12,50 a L. 1.500.000.");
    assert.match(described.before[1], /da L\. -10\.000\.000 a L\. 10\.000\.000\) e le operazioni dallo 0 % al 250 % \(da 0 a 2\.500\)/);
  });
});
