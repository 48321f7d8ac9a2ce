// Where the book lives and how it comes and goes: the browser asked to keep it, a browser that keeps
// nothing, books written as UTF-8 text, a dropped file, leaving with a deletion not yet saved, and
// the page's folder opened from disk.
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

// The native program's book after the insertion: the bytes the page must keep, CP850.
function insertedBook() {
  const drive = makeDrive();
  headlessScreen(drive, INSERTION);
  return readFileSync(join(drive, "QUIRVAL", "QUIRVAL.NLS"));
}
// The same book as an editor would save it today: à and ù (133 and 151 in CP850) in UTF-8.
function asUtf8(cp850, replacements = { 133: "à", 151: "ù" }) {
  const parts = [];
  for (const byte of cp850) parts.push(replacements[byte] ? Buffer.from(replacements[byte]) : Buffer.from([byte]));
  return Buffer.concat(parts);
}

describe("the book's storage", () => {
  test("the browser is asked to keep the book once it is first saved, not before, and the page says whether it does", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url, {
        before: () => {
          window.persistCalls = 0;
          navigator.storage.persisted = async () => false;
          navigator.storage.persist = async () => {
            window.persistCalls++;
            return true;
          };
        },
      });
      await typeAtWaits(page, START_UP);
      assert.equal(await page.evaluate(() => window.persistCalls), 0, "the sample book copied on the first visit is no save of the user's");
      assert.match(await page.$eval("#kept", (kept) => kept.textContent), /può cancellare/);
      await typeAtWaits(page, INSERTION.slice(START_UP.length));
      await page.waitForFunction(() => window.persistCalls === 1);
      await page.waitForFunction(() => /conserva il libro/.test(document.getElementById("kept").textContent));
      await typeAtWaits(page, ["01I{ENTER}", "altra{ENTER}conto b{ENTER}1{ENTER}1{ENTER}1{ENTER}1{ENTER}1{ENTER}"]);
      assert.equal(await page.evaluate(() => window.persistCalls), 1, "asked once");
    }));

  const withoutStore = [
    {
      what: "IndexedDB missing",
      before: () => Object.defineProperty(window, "indexedDB", { get: () => undefined, configurable: true }),
    },
    {
      what: "IndexedDB refused",
      before: () => {
        IDBFactory.prototype.open = () => {
          throw new DOMException("The user denied permission to access the database.", "SecurityError");
        };
      },
    },
  ];
  for (const { what, before } of withoutStore) {
    test(`${what}: the program runs on the sample book in memory, says nothing will be kept, keeps an insertion for the session and exports it`, () =>
      fixture.inFreshProfile(async (context) => {
        const page = await openPage(context, fixture.site.url, { before });
        assert.match(await messageText(page), /nulla di ciò che cambi resterà/);
        assert.equal(await page.$eval("#export-now", (button) => button.hidden), false, "export offered at once");
        await typeAtWaits(page, INSERTION);
        assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), INSERTION)), "", "the main screen with the new account");
        assert.equal(await page.evaluate(() => tesorivo.phase), "running");
        await page.click("#export-now");
        assert.deepEqual(await untilDownloaded(context.downloads, /^QUIRVAL\.NLS$/), insertedBook());
        assert.deepEqual(page.problems.filter((problem) => !/IndexedDB/.test(problem)), []);
      }));
  }
});

describe("importing", () => {
  test("a UTF-8 book is converted to CP850 and says so, one with a character CP850 lacks is refused naming it, a dropped file imports like the button", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await typeAtWaits(page, START_UP);
      const cp850 = insertedBook();
      const folder = workFolder("import");

      // "ù" as "€", which CP850 lacks: refused, nothing changed.
      const euro = join(folder, "euro.txt");
      const euroBytes = asUtf8(cp850, { 133: "à", 151: "€" });
      writeFileSync(euro, euroBytes);
      const line = euroBytes.subarray(0, euroBytes.indexOf("€")).toString().split("\n").length;
      await (await page.$("#import-file")).uploadFile(euro);
      await page.waitForFunction(() => /euro\.txt/.test(document.getElementById("message").textContent));
      assert.equal(
        await messageText(page),
        `Il file «euro.txt» non è stato importato, il libro dei conti non è cambiato: il carattere «€» (U+20AC, riga ${line}) non ha un codice nella code page del PC (CP850).`
      );
      assert.deepEqual(await storedBook(page), readFileSync(SAMPLE_BOOK));

      // Dropped on the page.
      page.once("dialog", (dialog) => dialog.accept());
      await page.evaluate((bytes) => {
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(bytes)], "libro-utf8.txt"));
        document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
      }, Array.from(asUtf8(cp850)));
      await page.waitForFunction(() => tesorivo.runs === 2 && tesorivo.phase === "running");
      assert.match(await messageText(page), /importato da «libro-utf8\.txt».*convertito nella code page del PC \(CP850\)/);
      assert.deepEqual(await storedBook(page), cp850);
    }));
});

describe("leaving", () => {
  test("with a deletion not yet saved the browser asks before the page goes; once saved it does not", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      // Whether a reload asks first (the question is answered "stay"), or the page just goes.
      const reloadAsks = async () => {
        let answer;
        const asked = new Promise((resolve) => {
          answer = (dialog) => {
            resolve(dialog.type());
            dialog.dismiss();
          };
          page.on("dialog", answer);
        });
        const went = page.waitForNavigation().then(() => "went");
        await page.evaluate(() => setTimeout(() => location.reload(), 0));
        const outcome = await Promise.race([asked, went]);
        page.off("dialog", answer);
        return outcome;
      };
      await typeAtWaits(page, START_UP);
      assert.equal(await reloadAsks(), "went", "nothing unsaved: the page just goes");
      await page.waitForFunction(() => tesorivo.phase === "running");
      await typeAtWaits(page, [...START_UP, "01E{ENTER}"]);
      assert.equal(await reloadAsks(), "beforeunload", "the deletion is only in the program");
      assert.equal(await page.evaluate(() => tesorivo.phase), "running", "staying kept the program");
      // The insertion saves the book, the deletion with it.
      await typeAtWaits(page, INSERTION.slice(START_UP.length));
      assert.equal(await reloadAsks(), "went");
    }));

  test("the page's folder opened from disk says it must be served, or that tesorivo.html is the file to open", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await context.newPage();
      await page.goto(pathToFileURL(join(WEB_DIR, "index.html")).href);
      await page.waitForFunction(() => window.tesorivo && tesorivo.phase === "unserved");
      assert.match(await messageText(page), /va aperta da un server web.*apri il file tesorivo\.html/);
    }));
});
