// The results as text: the report command's ranking, computed in the page's own wasm for the book in
// the browser, as an HTML table equal to the command's CSV.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, test } from "node:test";

import { pageFixture, untilDownloaded } from "./fixture.mjs";
import { EXE, INSERTION, START_UP, headlessScreen, makeDrive, openPage, typeAtWaits, untilKeyWait } from "./session.mjs";

const fixture = pageFixture();

// `tesorivo report` on a drive, as CSV: its text and its rows (no field of the sample's holds a comma).
function reportCsv(drive, operations, balance) {
  const csv = execFileSync(EXE, ["report", `--operations=${operations}`, `--balance=${balance}`, "--format=csv", `--drive-c=${drive}`], {
    encoding: "utf8",
  });
  return { csv, rows: csv.trimEnd().split("\n").map((line) => line.split(",")) };
}

// The text report's paragraphs around its tables, a list of lines each, the sentence the text
// breaks before the regions' table whole: what the panel's summary says.
function reportSentences(drive, operations, balance) {
  const text = execFileSync(EXE, ["report", `--operations=${operations}`, `--balance=${balance}`, `--drive-c=${drive}`], {
    encoding: "utf8",
  });
  return text
    .trimEnd()
    .split("\n\n")
    .map((block) => {
      let lines = block.split("\n");
      const table = lines.findIndex((line) => line.startsWith("Pos. N. ") || /^ {20,}Giacenza L\./.test(line));
      if (table >= 0) lines = lines.slice(0, table);
      return lines[0] && lines[0].startsWith("Dove vince ciascuno: ") ? [lines.join(" ")] : lines;
    })
    .filter((lines) => lines.length);
}

// The panel's summary, a list of lines a paragraph.
function panelSentences(page) {
  return page.$$eval("#report-summary p", (paragraphs) =>
    paragraphs.map((paragraph) => [...paragraph.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent))
  );
}

// The panel's table as rows: the header's CSV names, then every cell's text.
function panelRows(page) {
  return page.evaluate(() => {
    const table = document.getElementById("report-table");
    const header = [...table.tHead.rows[0].cells].map((cell) => cell.dataset.field);
    return [header, ...[...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => cell.textContent))];
  });
}

describe("the results panel", () => {
  test("#operazioni=150&giacenza=5000000 opens with the report command's table for the sample book, downloadable as its CSV; the program starts as always", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, `${fixture.site.url}#operazioni=150&giacenza=5000000`);
      await page.waitForFunction(() => !document.getElementById("report").hidden);
      const native = reportCsv(makeDrive(), 150, 5000000);
      assert.deepEqual(await panelRows(page), native.rows);
      assert.match(await page.$eval("#report-summary", (summary) => summary.textContent), /Il migliore: BANCA FERRO ON LINE/);
      assert.deepEqual(await panelSentences(page), reportSentences(makeDrive(), 150, 5000000));
      await untilKeyWait(page);
      assert.equal(await page.evaluate(() => tesorivo.anyKey), true, "the title screen's key wait");

      await page.click("#download-report");
      assert.equal((await untilDownloaded(context.downloads, /\.csv$/)).toString(), native.csv);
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

      await ask("1000", "5000000");
      assert.equal(new URL(page.url()).hash, "#operazioni=1000&giacenza=5000000");
      assert.deepEqual(await panelRows(page), reportCsv(makeDrive(), 1000, 5000000).rows);

      // An insertion saves the book: the table is the new book's.
      await page.focus("#keyboard");
      await typeAtWaits(page, INSERTION.slice(START_UP.length));
      const drive = makeDrive();
      headlessScreen(drive, INSERTION);
      const changed = reportCsv(drive, 1000, 5000000).rows;
      assert.notDeepEqual(changed, reportCsv(makeDrive(), 1000, 5000000).rows, "the new account shows in the report");
      await page.waitForFunction(
        (rows) => JSON.stringify([...document.querySelectorAll("#report-table tbody tr")].map((row) => [...row.cells].map((cell) => cell.textContent))) === JSON.stringify(rows),
        { timeout: 5000 },
        changed.slice(1)
      );
    }));
});
