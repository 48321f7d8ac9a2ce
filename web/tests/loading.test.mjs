// The page's start on a slow line and a slow processor, as a phone on a mobile network has them
// (Lighthouse's mobile run: 1.6 Mbit/s, 150 ms, the processor four times slower): nothing moves on
// the page from its first paint to the program's title, whatever comes late. Without the throttling
// the page is laid out before its first paint and a shift would hide.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { slowLine } from "./browser.mjs";
import { pageFixture } from "./fixture.mjs";
import { untilKeyWait } from "./session.mjs";

const fixture = pageFixture();

const SIZES = [
  { what: "a phone", viewport: { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true } },
  { what: "a laptop", viewport: { width: 1366, height: 657 } },
];

describe("loading", () => {
  for (const { what, viewport } of SIZES) {
    test(`${what}: the layout shifts add up to less than 0.1 from the load to "Premi un tasto.", on a slow line and processor`, () =>
      fixture.inFreshProfile(async (context) => {
        const page = await context.newPage();
        await page.setViewport(viewport);
        await page.evaluateOnNewDocument(() => {
          window.layoutShifts = [];
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
              if (entry.hadRecentInput) continue;
              const moved = entry.sources.map((source) => source.node && (source.node.id || source.node.nodeName)).join(" ");
              window.layoutShifts.push({ value: entry.value, at: Math.round(entry.startTime), moved });
            }
          }).observe({ type: "layout-shift", buffered: true });
        });
        const cdp = await slowLine(page, { cpuSlowdown: 4 });
        await page.goto(fixture.site.url);
        await page.waitForFunction(() => window.tesorivo && tesorivo.phase === "running", { timeout: 60000 });
        await untilKeyWait(page, 60000);
        assert.equal(await page.evaluate(() => tesorivo.anyKey), true, "at the title's key wait");
        const shifts = await page.evaluate(() => window.layoutShifts);
        const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
        assert.ok(total < 0.1, `${total.toFixed(3)}: ${JSON.stringify(shifts)}`);
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
        await cdp.detach();
      }));
  }
});
