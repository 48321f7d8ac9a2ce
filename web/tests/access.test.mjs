// The page for those who listen to it or use only the keyboard: the screen's text in the
// accessibility tree with its columns, the account table as a table, the chart's legend by its
// colours and the chart in words, what changed said after each key, the typing field named by its
// prompt over the program's cursor, and a way out of the program's keys.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { pageFixture } from "./fixture.mjs";
import { START_UP, openPage, typeAtWaits, typeGroup, untilKeyWait } from "./session.mjs";

const fixture = pageFixture();

// Every name and value the accessibility tree holds, in order.
async function accessibleTexts(page, root) {
  const texts = [];
  const walk = (node) => {
    if (node.name) texts.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false, root: root && (await page.$(root)) }));
  return texts;
}
// The accessibility tree's table rows, each as the names of its cells.
async function accessibleRows(page) {
  const rows = [];
  const walk = (node) => {
    if (node.role === "row") {
      rows.push((node.children || []).filter((cell) => /cell|header/.test(cell.role)).map((cell) => cell.name));
      return;
    }
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false, root: await page.$("#mirror") }));
  return rows;
}
const spoken = (page) => page.$eval("#spoken", (element) => element.textContent.trim());

describe("screen readers and keyboards", () => {
  test("the screen's text is in the accessibility tree a line a row with its leading blanks, the logo left out, the account table as a table; after each key what changed is said", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await page.waitForFunction(() => tesorivo.waiting === "pause", { polling: 5 });
      const logo = await accessibleTexts(page, "#mirror");
      assert.ok(logo.includes(`${" ".repeat(26)}www.tesorivo-lab.example`), "the logo's web line");
      assert.ok(!logo.some((text) => /[/\\]/.test(text)), "not its slashes");
      await untilKeyWait(page);
      assert.match(await spoken(page), /Premi un tasto\.$/, "the title screen's last line");
      // Row 3 of the title screen: the publishers from column 16, as on the screen.
      assert.ok((await accessibleTexts(page, "#mirror")).includes(`${" ".repeat(15)}Edizioni Quercia Blu  &  Studio Navigli Software`));

      await typeAtWaits(page, START_UP);
      const texts = await accessibleTexts(page);
      assert.ok(texts.includes("Inserisci: VIA"), "the prompt's row");
      assert.ok(!texts.some((text) => /[\u2500-\u259f]/.test(text)), "no drawing characters");
      const rows = await accessibleRows(page);
      assert.deepEqual(rows[0], ["S", "N.", "Banca", "Conto", "Tasso Attivo", "Tasso Passivo", "Spese Fisse", "Costo Operaz.", "Operaz. Franche"]);
      assert.deepEqual(rows[5], ["0", "5", "BANCA FERRO", "ON LINE", "3.0000 %", "9.7500 %", "L. 36000", "L. 0", "n. 120"], "a bank's row, cell by cell");
      // A new screen: its first line, then its last lines (the help and the prompt), not the whole of it.
      assert.match(await spoken(page), /^Tasso\s+Tasso.* … Premi: Numeri da 1 a 8 più: .* Inserisci: VIA$/);

      // One key: the command it made, not the screen again.
      await typeGroup(page, "5");
      await untilKeyWait(page);
      assert.equal(await spoken(page), "IA5");
      await typeGroup(page, "S");
      await untilKeyWait(page);
      assert.equal(await spoken(page), "A5S");

      // The comparison menu: every one of its six choices.
      await typeAtWaits(page, ["OK{ENTER}"]);
      const menu = await spoken(page);
      for (const choice of ["1", "2", "3", "4", "5", "6"]) assert.ok(menu.includes(`'${choice}'`), `choice ${choice} in «${menu}»`);
    }));

  test("the typing field is named by the program's prompt and stands over its cursor's cell", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, ["x", "12"]);
      // The first question stands at row 23, column 15 of the 80x25 screen; the answer so far after it.
      const field = await page.evaluate(() => {
        const keyboard = document.getElementById("keyboard");
        const r = keyboard.getBoundingClientRect();
        const stage = document.getElementById("scroller").getBoundingClientRect();
        return { name: keyboard.getAttribute("aria-label"), x: r.x - stage.x, y: r.y - stage.y, width: r.width, height: r.height, box: tesorivo.box };
      });
      assert.equal(field.name, "Quante operazioni farai mediamente sul c/c?");
      const { box } = field;
      const cell = { width: box.width / 80, height: box.height / 25 };
      const column = 15 + "Quante operazioni farai mediamente sul c/c? ".length + "12".length;
      assert.ok(Math.abs(field.x - (box.x + (column - 1) * cell.width)) < 0.5, `x ${field.x}`);
      assert.ok(Math.abs(field.y - (box.y + 22 * cell.height)) < 0.5, `y ${field.y}`);
      assert.ok(Math.abs(field.width - cell.width) < 0.5 && Math.abs(field.height - cell.height) < 0.5, `${field.width}x${field.height}`);
      assert.equal((await accessibleTexts(page)).includes("Quante operazioni farai mediamente sul c/c?"), true);

      // The second question, on the same row: the field takes its name.
      await typeAtWaits(page, ["00{ENTER}"]);
      assert.equal(await page.$eval("#keyboard", (k) => k.getAttribute("aria-label")), "Quale sarà la giacenza media probabile?");
      // Where nothing is typed, the program's keyboard.
      await typeAtWaits(page, ["5000000{ENTER}"]);
      assert.equal(await page.$eval("#keyboard", (k) => k.getAttribute("aria-label")), "Tastiera del programma");
    }));

  test("a finished chart is said, the winner first; its legend names each account's colour; its words stand by the screen", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, [...START_UP, "OK{ENTER}", "3"]);
      // The first three of the sample book: of these, at 1000 operations and L. 5,000,000, B. ROSSINI CONTO ORO.
      assert.match(await spoken(page), /^Grafico finito: al tuo profilo vince B\. ROSSINI CONTO ORO, resa netta L\. -1\.007\.875\. Dove vince ciascuno: B\. ROSSINI CONTO ORO nell'88,477 % degli scenari, giacenza da L\. -10\.000\.000 a L\. 10\.000\.000/);
      const rows = await accessibleRows(page);
      assert.deepEqual(rows.map((row) => row.slice(0, 3)), [
        ["Colore", "Banca", "Conto"],
        ["rosso", "B. ROSSINI", "CONTO BASE"],
        ["magenta", "B. ROSSINI", "CONTO ORO"],
        ["marrone", "CR VALVERDE", "FAMIGLIA"],
      ]);
      const words = await accessibleTexts(page, "#chart-words");
      assert.equal(words[0], "Il grafico in parole");
      assert.ok(words.some((text) => text.startsWith("rosso: B. ROSSINI CONTO BASE, resa netta L. -1.490.250")), words.join("\n"));
      assert.ok(words.some((text) => /^Il vantaggio del migliore sulla media dei conti confrontati va da L\. [-\d.,]+ a L\. [-\d.,]+\.$/.test(text)));
      assert.equal(await page.$eval("#keyboard", (k) => k.getAttribute("aria-describedby")), "keyboard-help chart-words");

      // Back at the main screen, the words leave the screen's side.
      await typeAtWaits(page, ["{ENTER}"]);
      assert.equal(await page.$eval("#chart-words", (section) => section.hidden), true);
      assert.equal(await page.$eval("#keyboard", (k) => k.getAttribute("aria-describedby")), "keyboard-help");
    }));

  test("Ctrl+F12, declared on what it moves to, goes from the program to the page's controls and back; Esc goes back too", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, ["x"]);
      const focused = () => page.evaluate(() => document.activeElement.id);
      const shortcut = async () => {
        await page.keyboard.down("Control");
        await page.keyboard.press("F12");
        await page.keyboard.up("Control");
      };
      assert.equal(await focused(), "keyboard");
      assert.equal(await page.$eval("#menu-button", (b) => b.getAttribute("aria-keyshortcuts")), "Control+F12");
      assert.equal(await page.$eval("#keyboard", (k) => k.getAttribute("aria-keyshortcuts")), "Control+F12");
      const given = await page.evaluate(() => tesorivo.keyTimes.length);

      await shortcut();
      assert.equal(await focused(), "menu-button");
      // Now Tab is the browser's: into the menu's controls, none of it given to the program.
      await page.keyboard.press("Enter");
      assert.equal(await page.$eval("#menu", (menu) => menu.hidden), false);
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "picture");
      await shortcut();
      assert.equal(await focused(), "keyboard");
      assert.equal(await page.$eval("#menu", (menu) => menu.hidden), true);

      await shortcut();
      await page.keyboard.press("Escape");
      assert.equal(await focused(), "keyboard");
      assert.equal(await page.evaluate(() => tesorivo.keyTimes.length), given, "the program had none of these keys");
      // The page says so, and has a heading of the first level.
      assert.match(await page.$eval("#about", (about) => about.textContent), /Ctrl\+F12 porta dal programma ai comandi/);
      assert.deepEqual(await page.$$eval("h1", (headings) => headings.map((h) => h.textContent)), ["Tesorivo"]);
    }));
});
