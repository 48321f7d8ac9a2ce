// The page in Debian's chromium, driven as a person would: the same screens as the native program,
// keys of an Italian keyboard, the book kept in the browser's storage, export and import.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import { messageText, pageFixture, untilDownloaded, useControl } from "./fixture.mjs";
import {
  INSERTION,
  SAMPLE_BOOK,
  START_UP,
  WEB_DIR,
  canvasDifference,
  canvasMatches,
  headlessScreen,
  makeDrive,
  openPage,
  storedBook,
  typeAtWaits,
  untilKeyWait,
  workFolder,
} from "./session.mjs";

const fixture = pageFixture();
const inFreshProfile = (use) => fixture.inFreshProfile(use);

describe("the screen", () => {
  test("a fresh profile starts on the sample book; the canvas equals the headless PNG at start-up, after a chart and after the automatic selection", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      const drive = makeDrive();
      const steps = [
        { what: "start-up", groups: START_UP },
        { what: "chart of the first 12", groups: ["OK{ENTER}", "4"] },
        { what: "automatic selection at accuracy 9", groups: ["{ENTER}", "OK{ENTER}", "5", "9"] },
      ];
      const typed = [];
      for (const step of steps) {
        await typeAtWaits(page, step.groups);
        typed.push(...step.groups);
        const png = headlessScreen(drive, typed);
        assert.equal(await canvasMatches(page, png), "", step.what);
      }
      assert.deepEqual(await storedBook(page), readFileSync(SAMPLE_BOOK), "the sample book is in the storage");
      assert.deepEqual(page.problems, []);
    }));
});

describe("the book", () => {
  const insertion = INSERTION;

  test("à and ù typed into a bank name reach the stored file as 133 and 151, the book survives a reload, export gives the stored bytes", () =>
    inFreshProfile(async (context) => {
      let page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, insertion);
      const stored = await storedBook(page);
      assert.ok(stored.includes(Buffer.from([...Buffer.from("NUOVA "), 133, 151])), "NUOVA àù in CP850 (the program takes names in capitals)");

      // The same keys in the native program give the same file.
      const drive = makeDrive();
      headlessScreen(drive, insertion);
      assert.deepEqual(stored, readFileSync(join(drive, "QUIRVAL", "QUIRVAL.NLS")));

      await page.reload();
      await page.waitForFunction(() => tesorivo.phase === "running");
      await typeAtWaits(page, START_UP);
      const mainScreen = headlessScreen(drive, START_UP);
      assert.equal(await canvasMatches(page, mainScreen), "");

      await useControl(page, "#export");
      assert.deepEqual(await untilDownloaded(context.downloads, /^QUIRVAL\.NLS$/), stored);
      await useControl(page, "#picture");
      const picture = await untilDownloaded(context.downloads, /^tesorivo-.*\.png$/);
      assert.equal(await canvasDifference(page, mainScreen, picture), "", "the saved picture");
      assert.deepEqual(page.problems, []);
    }));

  test("importing a file the reader refuses changes nothing and shows the reader's error", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, START_UP);
      const before = await storedBook(page);
      const picture = await page.$eval("#screen", (canvas) => canvas.toDataURL());
      const bad = join(workFolder("import"), "guasto.nls");
      // The three last indexes open the file: here the third is missing.
      writeFileSync(bad, " 3 \r\n 2 \r\n");
      const input = await page.$("#import-file");
      await input.uploadFile(bad);
      await page.waitForFunction(() => document.getElementById("message").textContent.includes("guasto.nls"));
      assert.match(await messageText(page), /non è stato importato.*Input past end of file \(guasto\.nls, riga 3\)/);
      assert.deepEqual(await storedBook(page), before);
      assert.equal(await page.evaluate(() => tesorivo.phase), "running");
      assert.equal(await page.$eval("#screen", (canvas) => canvas.toDataURL()), picture);
    }));

  test("importing a valid file replaces the book and starts the program again on it", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, START_UP);
      // A book the native program wrote: the sample with one account more.
      const drive = makeDrive();
      headlessScreen(drive, insertion);
      const book = join(drive, "QUIRVAL", "QUIRVAL.NLS");
      page.once("dialog", (dialog) => dialog.accept());
      const input = await page.$("#import-file");
      await input.uploadFile(book);
      await page.waitForFunction(() => tesorivo.runs === 2 && tesorivo.phase === "running");
      assert.deepEqual(await storedBook(page), readFileSync(book));
      assert.match(await messageText(page), /importato/);
      await typeAtWaits(page, START_UP);
      assert.equal(await canvasMatches(page, headlessScreen(drive, START_UP)), "");
    }));
});

describe("the page", () => {
  test("a second tab of the site says at once that the book is open in another, with no screen or loading left standing, and takes the book when the first closes", () =>
    inFreshProfile(async (context) => {
      const first = await openPage(context, fixture.site.url);
      const second = await context.newPage();
      await second.goto(`${fixture.site.url}#operazioni=1000&giacenza=5000000`);
      await second.waitForFunction(() => tesorivo.phase === "busy");
      const waiting = () =>
        second.evaluate(() => {
          const shown = (id) => document.getElementById(id).getClientRects().length > 0;
          return {
            message: document.getElementById("message").textContent,
            note: shown("stage-note") ? document.getElementById("stage-note").textContent : "",
            panel: document.getElementById("report-status").textContent,
            loading: shown("progress"),
            screen: ["screen", "contrast", "view", "still"].some(shown),
          };
        });
      const busy = await waiting();
      assert.match(busy.message, /già aperto in un'altra scheda/);
      assert.equal(busy.note, busy.message, "said where the screen would be");
      assert.match(busy.panel, /aperto in un'altra scheda/);
      assert.deepEqual([busy.loading, busy.screen], [false, false]);
      // Nothing changes meanwhile, the program's module loaded or not.
      await second.waitForFunction(() => performance.getEntriesByName(new URL("tesorivo.wasm", location.href).href).length > 0);
      assert.deepEqual(await waiting(), busy);

      await first.close();
      await second.waitForFunction(() => tesorivo.phase === "running");
      await untilKeyWait(second);
      const took = await waiting();
      assert.match(took.message, /ora è aperto in questa/);
      assert.deepEqual([took.note, took.loading], ["", false]);
      await second.waitForFunction(() => /^Classifica/.test(document.getElementById("report-status").textContent));
    }));

  test("the program's end (the exit question, *Break*) shows its last screen and offers to start again", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      const ends = [
        { how: "the exit question", keys: [...START_UP, "{ESC}"], last: () => page.keyboard.type("S"), status: 0 },
        {
          how: "Ctrl+C at a prompt",
          keys: ["x"],
          last: async () => {
            await page.keyboard.down("Control");
            await page.keyboard.press("KeyC");
            await page.keyboard.up("Control");
          },
          status: 1,
        },
      ];
      for (const [run, end] of ends.entries()) {
        await typeAtWaits(page, end.keys);
        await end.last();
        await page.waitForFunction(() => tesorivo.phase === "ended");
        assert.equal(await page.evaluate(() => tesorivo.exitStatus), end.status, end.how);
        assert.match(await messageText(page), /Ricomincia/, end.how);
        assert.equal(await page.$eval("#restart", (button) => button.hidden), false, end.how);
        await page.click("#restart");
        await page.waitForFunction((runs) => tesorivo.phase === "running" && tesorivo.runs === runs, {}, run + 2);
      }
      await untilKeyWait(page);
    }));

  test("text composed by a dead key or an input method types once", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, ["x"]);
      const cdp = await page.createCDPSession();
      // As a dead key then a digit would: a composition that the commit replaces.
      await cdp.send("Input.imeSetComposition", { text: "^", selectionStart: 1, selectionEnd: 1 });
      await cdp.send("Input.insertText", { text: "12" });
      await cdp.detach();
      await untilKeyWait(page);
      assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), ["x", "12"])), "");
    }));

  test("the keys the program uses are kept from the browser, the others are not; the bell beeps", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, ["x"]);
      await page.evaluate(() => {
        window.kept = [];
        window.addEventListener("keydown", (event) => window.kept.push([event.key, event.defaultPrevented]));
      });
      for (const key of ["ArrowUp", "F1", "F5", "F10", "Tab", "Backspace", "Home", "F12"]) await page.keyboard.press(key);
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyR");
      await page.keyboard.up("Control");
      const kept = Object.fromEntries(await page.evaluate(() => window.kept.filter(([key]) => key !== "Control")));
      assert.deepEqual(kept, {
        ArrowUp: true,
        F1: true,
        F5: true,
        F10: true,
        Tab: true,
        Backspace: true,
        Home: true,
        F12: false,
        r: true,
      });
      // Up in the line editor is the PC's beep.
      assert.ok((await page.evaluate(() => tesorivo.beeps)) >= 1);
    }));

  test("the self-contained page runs from disk with working storage", () =>
    inFreshProfile(async (context) => {
      const page = await openPage(context, pathToFileURL(join(WEB_DIR, "tesorivo.html")).href);
      await typeAtWaits(page, START_UP);
      assert.equal(await messageText(page), "");
      assert.deepEqual(await storedBook(page), readFileSync(SAMPLE_BOOK));
      assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), START_UP)), "");
    }));
});
