// The page for those who listen to it or use only the keyboard: the screen's text in the
// accessibility tree, what changed said after each key, and a way out of the program's keys.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { pageFixture } from "./fixture.mjs";
import { START_UP, openPage, typeAtWaits, typeGroup, untilKeyWait } from "./session.mjs";

const fixture = pageFixture();

// Every name and value the accessibility tree holds, in order.
async function accessibleTexts(page) {
  const texts = [];
  const walk = (node) => {
    if (node.name) texts.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false }));
  return texts;
}
const spoken = (page) => page.$eval("#spoken", (element) => element.textContent.trim());

describe("screen readers and keyboards", () => {
  test("the main screen's text is in the accessibility tree a line a row, and after each key what changed is said", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url);
      await untilKeyWait(page);
      assert.match(await spoken(page), /Premi un tasto\.$/, "the title screen's last line");
      await typeAtWaits(page, START_UP);
      const texts = await accessibleTexts(page);
      assert.ok(texts.includes("Inserisci: VIA"), "the prompt's row");
      assert.ok(texts.some((text) => /^0 {2}5 BANCA FERRO {2}ON LINE\s+3\.0000 %/.test(text)), "a bank's row, as on the screen");
      assert.ok(!texts.some((text) => /[\u2500-\u259f]/.test(text)), "no drawing characters");
      // A new screen: its first line and its prompt, not the whole of it.
      assert.match(await spoken(page), /^Tasso\s+Tasso.* … Inserisci: VIA$/);

      // One key: the command it made, not the screen again.
      await typeGroup(page, "5");
      await untilKeyWait(page);
      assert.equal(await spoken(page), "IA5");
      await typeGroup(page, "S");
      await untilKeyWait(page);
      assert.equal(await spoken(page), "A5S");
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
      // The page says so.
      assert.match(await page.$eval("#about", (about) => about.textContent), /Ctrl\+F12 porta dal programma ai comandi/);
    }));
});
