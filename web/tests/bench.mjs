// The page's speed and size in headless chromium on the loopback address: prints the figures the
// README quotes. A measurement, not a test: nothing here fails on a slow machine.
//   node web/tests/bench.mjs          (after scripts/web; scripts/bench-web does both)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, servePage } from "./browser.mjs";
import { START_UP, WEB_DIR, openPage, typeAtWaits, typeGroup, untilKeyWait } from "./session.mjs";

const ROUNDS = Number(process.env.TESORIVO_BENCH_ROUNDS || 7);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
const ms = (value) => `${value.toFixed(1)} ms`;

const site = await servePage(WEB_DIR);
const chromium = await launchBrowser();
try {
  // From navigation to the program's first frame on the canvas, in fresh profiles.
  const firstFrames = [];
  for (let round = 0; round < ROUNDS; round++) {
    const context = await chromium.browser.createBrowserContext();
    const page = await openPage(context, site.url);
    await page.waitForFunction(() => tesorivo.presentTimes.length > 0);
    firstFrames.push(await page.evaluate(() => tesorivo.presentTimes[0]));
    await context.close();
  }

  const context = await chromium.browser.createBrowserContext();
  const page = await openPage(context, site.url);
  await typeAtWaits(page, START_UP);

  // The comparison menu's 4: the nine chart passes for 12 accounts, from the key to the final frame.
  const charts = [];
  for (let round = 0; round < ROUNDS; round++) {
    await typeAtWaits(page, ["OK{ENTER}"]);
    await typeGroup(page, "4");
    await untilKeyWait(page);
    charts.push(await page.evaluate(() => tesorivo.presentTimes.at(-1) - tesorivo.keyTimes.at(-1)));
    await typeAtWaits(page, ["{ENTER}"]);
  }

  // A key typed at the main screen (its command shows the last three) to the changed canvas.
  const keys = [];
  for (let round = 0; round < 40; round++) {
    await typeGroup(page, "123456789"[round % 9]);
    await untilKeyWait(page);
    keys.push(
      await page.evaluate(() => {
        const typed = tesorivo.keyTimes.at(-1);
        const shown = tesorivo.presentTimes.find((at) => at >= typed);
        return shown - typed;
      })
    );
  }
  await context.close();

  const files = ["tesorivo.wasm", "tesorivo.js", "page.js"];
  const sizes = files.map((name) => gzipSync(readFileSync(join(WEB_DIR, name)), { level: 9 }).length);
  const total = sizes.reduce((a, b) => a + b, 0);

  if (process.env.TESORIVO_BENCH_ALL) console.log({ firstFrames, charts, keys });
  console.log(`first frame after navigation: median ${ms(median(firstFrames))} (goal: under 300 ms)`);
  console.log(
    `nine chart passes, 12 accounts, menu key to final frame: median ${ms(median(charts))}, ` +
      `best ${ms(Math.min(...charts))} (goal: under 33 ms)`
  );
  console.log(`key press to changed canvas: median ${ms(median(keys))} (goal: under 16 ms)`);
  console.log(
    `page wasm and JS gzipped: ${(total / 1024).toFixed(1)} KB (` +
      files.map((name, i) => `${name} ${(sizes[i] / 1024).toFixed(1)} KB`).join(", ") +
      ") (goal: under 300 KB)"
  );
} finally {
  await chromium.close();
  site.close();
}
