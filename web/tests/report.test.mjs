// The results as text: the report command's ranking, computed in the page's own wasm for the book in
// the browser, as an HTML table equal to the command's CSV.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";

import { pageFixture, untilDownloaded, useControl } from "./fixture.mjs";
import {
  INSERTION,
  START_UP,
  canvasMatches,
  headlessScreen,
  makeDrive,
  openPage,
  runNative,
  typeAtWaits,
  untilKeyWait,
} from "./session.mjs";

const fixture = pageFixture();

// `tesorivo report` on a drive, as CSV: its text and its rows (no field of the sample's holds a comma).
function reportCsv(drive, operations, balance, compare = "auto", currency = "lire") {
  const csv = runNative(
    ["report", `--operations=${operations}`, `--balance=${balance}`, `--compare=${compare}`, `--valuta=${currency}`, "--format=csv",
      `--drive-c=${drive}`],
    { encoding: "utf8" }
  );
  return { csv, rows: csv.trimEnd().split("\n").map((line) => line.split(",")) };
}

// The text report's paragraphs, each a sentence that the text breaks into lines, as one line.
function reportParagraphs(drive, operations, balance) {
  const text = runNative(["report", `--operations=${operations}`, `--balance=${balance}`, `--drive-c=${drive}`], {
    encoding: "utf8",
  });
  return text.split("\n\n").map((block) => block.split("\n").join(" "));
}

// The panel's table as the CSV's columns it shows: for each row, the field each cell shows and the
// CSV's value behind it; and the cells as they read.
function panelTable(page) {
  return page.evaluate(() => {
    const table = document.getElementById("report-table");
    const cells = (row) => [...row.cells].filter((cell) => cell.dataset.field);
    return {
      fields: cells(table.tHead.rows[0]).map((cell) => cell.dataset.field),
      headings: [...table.tHead.rows[0].cells].map((cell) => cell.textContent),
      values: [...table.tBodies[0].rows].map((row) => cells(row).map((cell) => cell.dataset.value)),
      shown: [...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
    };
  });
}

// The CSV's rows as the panel's table shows them: the fields it shows, in its order.
function csvColumns(native, fields) {
  const [header, ...rows] = native.rows;
  return rows.map((row) => fields.map((field) => row[header.indexOf(field)]));
}

const summary = (page) => page.$$eval("#report-summary p", (paragraphs) => paragraphs.map((p) => p.textContent));
const until = (page, status) =>
  page.waitForFunction((wanted) => document.getElementById("report-status").textContent.startsWith(wanted), {}, status);

describe("the results panel", () => {
  test("#operazioni=150&giacenza=5000000 opens with the report command's ranking for the sample book, in Italian, downloadable as its CSV; the program starts as always", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, `${fixture.site.url}#operazioni=150&giacenza=5000000`);
      await page.waitForFunction(() => !document.getElementById("report").hidden);
      const native = reportCsv(makeDrive(), 150, 5000000);
      const table = await panelTable(page);
      assert.deepEqual(table.values, csvColumns(native, table.fields));
      assert.deepEqual(table.headings, ["Pos.", "N.", "Banca", "Conto", "Resa netta (L.)", "Differenza dal migliore (L.)", "Scenari vinti",
        "Giacenza da (L.)", "Giacenza a (L.)", "Operazioni da", "Operazioni a"]);
      // Amounts grouped the Italian way.
      assert.deepEqual(table.shown[0].slice(0, 5), ["1", "5", "BANCA FERRO", "ON LINE", "73.500"]);
      assert.equal(table.shown[0][7], "-10.000.000");
      // Whole sentences, each with its spaces: the text report's own, and the best with its amount grouped.
      const sentences = await summary(page);
      assert.ok(sentences.includes("Il migliore al profilo è BANCA FERRO ON LINE, con una resa netta di L. 73.500."), sentences.join("\n"));
      const [period] = reportParagraphs(makeDrive(), 150, 5000000).join(" ").match(/La resa netta è quella di un periodo.*?un anno\)\./);
      assert.ok(sentences.includes(period), `«${period}» in the panel`);
      await untilKeyWait(page);
      assert.equal(await page.evaluate(() => tesorivo.anyKey), true, "the title screen's key wait");

      await page.click("#download-report");
      assert.equal((await untilDownloaded(context.downloads, /\.csv$/)).toString(), native.csv);
    }));

  test("the panel follows the program: the profile typed into it, which the address then holds, and the chart of the first three", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, START_UP);
      await until(page, "Classifica della selezione automatica al profilo dato al programma: 1.000 operazioni");
      assert.equal(new URL(page.url()).hash, "#operazioni=1000&giacenza=5000000");
      let table = await panelTable(page);
      assert.deepEqual(table.values, csvColumns(reportCsv(makeDrive(), 1000, 5000000), table.fields));

      // Choice 3: the two ROSSINI accounts and CR VALVERDE, ranked as the command ranks them.
      await typeAtWaits(page, ["OK{ENTER}", "3"]);
      await until(page, "Classifica dei 3 conti del grafico del programma");
      table = await panelTable(page);
      const native = reportCsv(makeDrive(), 1000, 5000000, "3");
      assert.deepEqual(table.values, csvColumns(native, table.fields));
      assert.deepEqual(table.shown.map((row) => row.slice(0, 5)), [
        ["magenta", "1", "2", "B. ROSSINI", "CONTO ORO"],
        ["marrone", "2", "3", "CR VALVERDE", "FAMIGLIA"],
        ["rosso", "3", "1", "B. ROSSINI", "CONTO BASE"],
      ]);
      assert.equal(await page.$eval("#chart-description", (section) => section.hidden), false, "the chart in words");
      assert.match(await page.$eval("#chart-description", (section) => section.textContent), /magenta: B\. ROSSINI CONTO ORO, resa netta L\. -1\.007\.875/);
    }));

  test("the form takes a profile by the command's own rules, puts it in the address, and follows the book as the program changes it", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, START_UP);
      const ask = async (operations, balance) => {
        await page.$eval("#operations", (field, value) => (field.value = value), operations);
        await page.$eval("#balance", (field, value) => (field.value = value), balance);
        await page.click("#profile button[type=submit]");
      };

      await ask("0", "5000000");
      assert.match(await page.$eval("#report-status", (s) => s.textContent), /operazioni: il profilo d.uso non accetta zero operazioni/);
      assert.equal(await page.$eval("#report", (report) => report.hidden), true);

      await ask("1500", "5000000");
      assert.equal(new URL(page.url()).hash, "#operazioni=1500&giacenza=5000000");
      let table = await panelTable(page);
      assert.deepEqual(table.values, csvColumns(reportCsv(makeDrive(), 1500, 5000000), table.fields));

      // An insertion saves the book: the table is the new book's.
      await page.focus("#keyboard");
      await typeAtWaits(page, INSERTION.slice(START_UP.length));
      const drive = makeDrive();
      headlessScreen(drive, INSERTION);
      const changed = reportCsv(drive, 1500, 5000000);
      assert.notDeepEqual(changed.rows, reportCsv(makeDrive(), 1500, 5000000).rows, "the new account shows in the report");
      await page.waitForFunction(
        (rows) => JSON.stringify([...document.querySelectorAll("#report-table tbody tr")].map((row) => [...row.cells].map((cell) => cell.dataset.value))) === JSON.stringify(rows),
        { timeout: 5000 },
        csvColumns(changed, table.fields)
      );
    }));

  test("in euros, from the address or the menu, remembered: the program's amounts, the panel's, the mirror's", () =>
    fixture.inFreshProfile(async (context) => {
      let page = await openPage(context, `${fixture.site.url}#operazioni=1000&giacenza=8500&valuta=euro`);
      await page.waitForFunction(() => !document.getElementById("report").hidden);
      let table = await panelTable(page);
      assert.deepEqual(table.values, csvColumns(reportCsv(makeDrive(), 1000, 8500, "auto", "euro"), table.fields));
      assert.equal(table.headings[4], "Resa netta (€)");
      assert.deepEqual(table.shown[0].slice(2, 5), ["BANCA FERRO", "ON LINE", "167,56"]);
      assert.ok((await summary(page)).includes("Il migliore al profilo è BANCA FERRO ON LINE, con una resa netta di € 167,56."));
      assert.equal(await page.$eval("#balance-label", (label) => label.textContent), "Giacenza media in euro");
      assert.equal(new URL(page.url()).hash, "#operazioni=1000&giacenza=8500&valuta=euro", "the address as it came");

      // The program runs in euros too, its screen the native program's with --valuta=euro.
      const inEuros = ["x", "1000{ENTER}", "8500{ENTER}"];
      await typeAtWaits(page, inEuros);
      assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), inEuros, ["--valuta=euro"])), "");
      assert.equal(new URL(page.url()).hash, "#operazioni=1000&giacenza=8500&valuta=euro");
      const cells = await page.$$eval("#mirror td", (tds) => tds.map((td) => td.textContent));
      assert.ok(cells.includes("€   61.97"), "the mirror writes the euro sign");

      // Kept across a reload; lire again from the menu, after the person agrees to start again.
      await page.close();
      page = await openPage(context, fixture.site.url);
      assert.equal(await page.$eval("#euro", (button) => button.getAttribute("aria-pressed")), "true");
      await untilKeyWait(page);
      page.once("dialog", (dialog) => dialog.accept());
      await useControl(page, "#euro");
      await page.waitForFunction(() => tesorivo.runs === 2 && tesorivo.phase === "running");
      assert.equal(await page.$eval("#euro", (button) => button.getAttribute("aria-pressed")), "false");
      await typeAtWaits(page, START_UP);
      assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), START_UP)), "");
      table = await panelTable(page);
      assert.deepEqual(table.values, csvColumns(reportCsv(makeDrive(), 1000, 5000000), table.fields));
    }));

  test("on a phone a card an account, on a laptop the table, Italian headings only; nothing wider than the page", () =>
    fixture.inFreshProfile(async (context) => {
      const sizes = [
        { viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, cards: true },
        { viewport: { width: 1366, height: 657 }, cards: false },
      ];
      for (const { viewport, cards } of sizes) {
        const page = await openPage(context, `${fixture.site.url}#operazioni=1000&giacenza=5000000`, { viewport });
        await page.waitForFunction(() => !document.getElementById("report").hidden);
        const shown = await page.evaluate(() => {
          const visible = (element) => element.getClientRects().length > 0;
          const cards = [...document.querySelectorAll("#report-cards li")].filter(visible);
          const table = document.getElementById("report-table");
          return {
            cards: cards.map((card) => card.textContent),
            table: visible(table),
            headings: [...table.tHead.rows[0].cells].map((cell) => cell.textContent),
            wider: document.documentElement.scrollWidth - innerWidth,
            tableWider: table.parentElement.scrollWidth - table.parentElement.clientWidth,
          };
        });
        assert.equal(shown.wider, 0, `${viewport.width}: nothing wider than the page`);
        assert.ok(shown.headings.every((heading) => !/_|[a-z]+_[a-z]+/.test(heading)), shown.headings.join(", "));
        if (cards) {
          assert.equal(shown.table, false);
          assert.equal(shown.cards.length, 3);
          assert.equal(
            shown.cards[0],
            "1. BANCA FERRO ON LINEConto n. 5 del libro. Resa netta L. 73.500, la migliore." +
              "È il migliore nel 99,4714 % degli scenari: giacenza da L. -10.000.000 a L. 10.000.000, operazioni da 0 a 2.500."
          );
        } else {
          assert.deepEqual([shown.table, shown.cards.length, shown.tableWider], [true, 0, 0]);
        }
        await page.close();
      }
    }));
});
