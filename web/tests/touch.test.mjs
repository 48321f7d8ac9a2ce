// A phone and nothing but a finger: taps, a soft keyboard's input events (which come without keys
// of their own) and the page's key strip take the program from its start to its exit question.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { pageFixture } from "./fixture.mjs";
import { START_UP, canvasMatches, headlessScreen, makeDrive, openPage, untilKeyWait } from "./session.mjs";

const fixture = pageFixture();
const viewport = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function tapOn(page, selector) {
  const box = await page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.touchscreen.tap(box.x, box.y);
}

// What an Android keyboard sends for a key it has no key code for: a keydown of 229, then input.
async function softKeyDown(cdp) {
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", windowsVirtualKeyCode: 229, key: "Unidentified" });
}
async function softKeyUp(cdp) {
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", windowsVirtualKeyCode: 229, key: "Unidentified" });
}

describe("touch alone", () => {
  test("taps, inserted text, an Android Enter and Backspace and the strip's Invio and Esc reach the exit question, each key once", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url, { viewport });
      const cdp = await page.createCDPSession();
      const drive = makeDrive();
      const shows = async (groups, what) =>
        assert.equal(await canvasMatches(page, headlessScreen(drive, groups)), "", what);
      // How many times the page has handed the program keys or text.
      const given = () => page.evaluate(() => tesorivo.keyTimes.length);
      let before;

      // "Premi un tasto.": a tap on the screen is the key.
      await untilKeyWait(page);
      assert.equal(await page.evaluate(() => tesorivo.anyKey), true);
      await tapOn(page, "#stage");
      await untilKeyWait(page);
      assert.equal(await page.evaluate(() => tesorivo.anyKey), false);
      await shows(["x"], "the tap went on to the first question");

      // Where the program waits for typing, a tap brings up the keyboard.
      await page.evaluate(() => document.activeElement.blur());
      await tapOn(page, "#stage");
      assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard");
      assert.deepEqual(
        await page.$eval("#keyboard", (k) => [k.inputMode, k.enterKeyHint, getComputedStyle(k).fontSize]),
        ["text", "enter", "16px"]
      );

      await cdp.send("Input.insertText", { text: "10009" });
      before = await given();
      await softKeyDown(cdp);
      await page.$eval("#keyboard", (k) =>
        k.dispatchEvent(new InputEvent("input", { inputType: "deleteContentBackward", bubbles: true }))
      );
      await softKeyUp(cdp);
      await untilKeyWait(page);
      assert.equal(await given(), before + 1, "the Backspace given once");
      await shows(["x", "1000"], "the Backspace took the 9 away");

      await softKeyDown(cdp);
      await cdp.send("Input.insertText", { text: "\n" });
      await softKeyUp(cdp);
      await untilKeyWait(page);
      assert.equal(await given(), before + 2, "the Enter given once");
      await shows(["x", "1000{ENTER}"], "the Enter answered the first question");

      await cdp.send("Input.insertText", { text: "5000000" });
      await tapOn(page, '#strip [data-key="Enter"]');
      await untilKeyWait(page);
      assert.equal(await given(), before + 4, "the strip's Invio given once");
      await shows(START_UP, "the strip's Invio answered the second");
      assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard", "the strip leaves the keyboard up");

      await tapOn(page, '#strip [data-key="Escape"]');
      await untilKeyWait(page);
      await shows([...START_UP, "{ESC}"], "the strip's Esc asked whether to end");

      // A soft keyboard that composes words: its "s" is the answer at once, not at the word's end.
      await softKeyDown(cdp);
      await cdp.send("Input.imeSetComposition", { text: "s", selectionStart: 1, selectionEnd: 1 });
      await page.waitForFunction(() => tesorivo.phase === "ended");
      assert.equal(await page.evaluate(() => tesorivo.exitStatus), 0);
      assert.deepEqual(page.problems, []);
      await cdp.detach();
    }));

  test("two fingers apart enlarge the screen step by step, together shrink it back; the bar's zoom follows", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url, { viewport });
      await untilKeyWait(page);
      const cdp = await page.createCDPSession();
      const stage = await page.$eval("#stage", (element) => {
        const r = element.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      const fingers = (apart) => [
        { x: stage.x - apart / 2, y: stage.y, id: 1 },
        { x: stage.x + apart / 2, y: stage.y, id: 2 },
      ];
      const pinch = async (from, to) => {
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(from) });
        for (let step = 1; step <= 8; step++) {
          await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(from + ((to - from) * step) / 8) });
        }
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      };
      const width = () => page.evaluate(() => tesorivo.box.width);
      const fitted = await width();
      await pinch(60, 120);
      assert.equal(await page.$eval("#zoom", (select) => select.value), "2");
      assert.ok(Math.abs((await width()) / fitted - 2) < 0.01);
      await pinch(150, 50);
      assert.equal(await page.$eval("#zoom", (select) => select.value), "1");
      assert.equal(await width(), fitted);
      await cdp.detach();
    }));

  test("the strip's Ctrl goes with the next key: Ctrl+C stops the program", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url, { viewport });
      await untilKeyWait(page);
      await tapOn(page, "#stage");
      await untilKeyWait(page);
      await tapOn(page, "#ctrl");
      assert.equal(await page.$eval("#ctrl", (b) => b.getAttribute("aria-pressed")), "true");
      const cdp = await page.createCDPSession();
      await cdp.send("Input.insertText", { text: "c" });
      await cdp.detach();
      await page.waitForFunction(() => tesorivo.phase === "ended");
      assert.equal(await page.evaluate(() => tesorivo.exitStatus), 1, "*Break*");
      assert.equal(await page.$eval("#ctrl", (b) => b.getAttribute("aria-pressed")), "false");
    }));
});
