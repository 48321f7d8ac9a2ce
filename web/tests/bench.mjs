// The page's speed and size in headless chromium on the loopback address: prints the figures the
// README quotes. A measurement, not a test: nothing here fails on a slow machine.
//   node web/tests/bench.mjs          (after scripts/web; scripts/bench-web does both)
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, servePage, slowLine } from "./browser.mjs";
import { START_UP, WEB_DIR, openPage, typeAtWaits, typeGroup, untilKeyWait } from "./session.mjs";

const ROUNDS = Number(process.env.TESORIVO_BENCH_ROUNDS || 7);
const IDLE_SECONDS = Number(process.env.TESORIVO_BENCH_IDLE_SECONDS || 10);
const IDLE_WINDOWS = 3;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
const ms = (value) => `${value.toFixed(1)} ms`;
const sleep = (millis) => new Promise((done) => setTimeout(done, millis));

// The processor time of the browser and every process under it, in clock ticks, from /proc.
const TICKS_PER_SECOND = 100;
function processTree(root) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}
function ticks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      sum += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return sum;
}
// The share of one core the whole browser takes, as a percentage: the median of a few windows of
// IDLE_SECONDS, so that a burst of the machine's other work moves it less.
async function idleShare(chromium) {
  await sleep(1500);
  const pids = processTree(chromium.browser.process().pid);
  const shares = [];
  for (let window = 0; window < IDLE_WINDOWS; window++) {
    const before = ticks(pids);
    const start = Date.now();
    await sleep(IDLE_SECONDS * 1000);
    shares.push(((ticks(pids) - before) / TICKS_PER_SECOND / ((Date.now() - start) / 1000)) * 100);
  }
  return median(shares);
}

const site = await servePage(WEB_DIR);
const chromium = await launchBrowser();
try {
  // From navigation to the program's first frame on the canvas, in fresh profiles; then over a link
  // of 1.6 Mbit/s, the page's files not yet in any cache.
  const firstFrames = [];
  for (let round = 0; round < ROUNDS; round++) {
    const context = await chromium.browser.createBrowserContext();
    const page = await openPage(context, site.url);
    await page.waitForFunction(() => tesorivo.presentTimes.length > 0);
    firstFrames.push(await page.evaluate(() => tesorivo.presentTimes[0]));
    await context.close();
  }
  // Over a slow mobile line (1.6 Mbit/s, 150 ms), nothing cached, the compressed copies served: the
  // first frame, and the title's "Premi un tasto." after the logo's three seconds.
  const slowFirstFrames = [];
  const slowTitles = [];
  for (let round = 0; round < 3; round++) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await slowLine(page);
    await page.goto(site.url);
    await page.waitForFunction(() => window.tesorivo && tesorivo.presentTimes.length > 0, { timeout: 60000 });
    slowFirstFrames.push(await page.evaluate(() => tesorivo.presentTimes[0]));
    await page.waitForFunction(() => tesorivo.waiting === "key", { timeout: 60000, polling: 5 });
    slowTitles.push(await page.evaluate(() => performance.now()));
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

  // The main screen's share of the page at the sizes people open it at.
  const sizes = [
    ["a 1366x768 laptop", { width: 1366, height: 657 }],
    ["a 1920x1080 screen", { width: 1920, height: 969 }],
    ["4K", { width: 3840, height: 2160 }],
    ["4K at twice the pixels", { width: 3840, height: 2160, deviceScaleFactor: 2 }],
    ["a phone upright", { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ["a phone sideways", { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ];
  const shares = [];
  for (const [what, viewport] of sizes) {
    const sized = await chromium.browser.createBrowserContext();
    const shown = await openPage(sized, site.url, { viewport });
    await typeAtWaits(shown, START_UP);
    const box = await shown.evaluate(() => tesorivo.box);
    shares.push(
      `${what} (${viewport.width}x${viewport.height}): ${Math.round(box.width)}x${Math.round(box.height)}, ` +
        `${((box.height / viewport.height) * 100).toFixed(1)} % of the height, ${((box.width / viewport.width) * 100).toFixed(1)} % of the width`
    );
    await sized.close();
  }

  // Idle: the whole browser's share of a core while the page waits, at the blinking "Premi un
  // tasto." and at the still main screen; beside it, a blank page and a bare page that changes a
  // small canvas as often as the blink does (what the browser itself spends on a frame).
  const idle = [];
  const bare = async (what, viewport, html) => {
    const blank = await chromium.browser.createBrowserContext();
    const tab = await blank.newPage();
    await tab.setViewport(viewport);
    await tab.setContent(html);
    idle.push(`${what}: ${(await idleShare(chromium)).toFixed(1)} %`);
    await blank.close();
  };
  for (const [what, viewport] of [
    ["1080p", { width: 1920, height: 1080 }],
    ["4K", { width: 3840, height: 2160 }],
    ["4K at twice the pixels", { width: 3840, height: 2160, deviceScaleFactor: 2 }],
  ]) {
    const waiting = await chromium.browser.createBrowserContext();
    const tab = await openPage(waiting, site.url, { viewport });
    await untilKeyWait(tab);
    const title = await idleShare(chromium);
    await typeAtWaits(tab, START_UP);
    const main = await idleShare(chromium);
    idle.push(`${what}: ${title.toFixed(1)} % at "Premi un tasto.", ${main.toFixed(1)} % at the main screen`);
    await waiting.close();
  }
  await bare("a blank page, 1080p", { width: 1920, height: 1080 }, "<body style='background:#000'></body>");
  await bare(
    "a bare page changing a small canvas four times a second, 1080p",
    { width: 1920, height: 1080 },
    "<body style='margin:0;background:#000'><canvas id=c width=120 height=16></canvas><script>" +
      "const c=document.getElementById('c').getContext('2d');let on=0;" +
      "setInterval(()=>{c.fillStyle=on?'#aaa':'#000';on^=1;c.fillRect(0,0,120,16)},250)</script></body>"
  );

  const files = ["tesorivo.wasm", "tesorivo.js", "page.js", "index.html"];
  const gzipped = files.map((name) => gzipSync(readFileSync(join(WEB_DIR, name)), { level: 9 }).length);
  const total = gzipped.reduce((a, b) => a + b, 0);

  if (process.env.TESORIVO_BENCH_ALL) console.log({ firstFrames, slowFirstFrames, slowTitles, charts, keys });
  console.log(`first frame after navigation: median ${ms(median(firstFrames))} (goal: under 300 ms)`);
  console.log(
    `over 1.6 Mbit/s and 150 ms, nothing cached: the first frame at ${ms(median(slowFirstFrames))} (goal: under 1 s), ` +
      `"Premi un tasto." at ${ms(median(slowTitles))} (goal: under 4 s), medians`
  );
  console.log(
    `nine chart passes, 12 accounts, menu key to final frame: median ${ms(median(charts))}, ` +
      `best ${ms(Math.min(...charts))} (goal: under 33 ms)`
  );
  console.log(`key press to changed canvas: median ${ms(median(keys))} (goal: under 16 ms)`);
  console.log("the main screen's share of the page:");
  for (const line of shares) console.log(`  ${line}`);
  console.log(`idle, the whole browser's share of one core (median of ${IDLE_WINDOWS} windows of ${IDLE_SECONDS} s):`);
  for (const line of idle) console.log(`  ${line}`);
  console.log(
    `the page gzipped: ${(total / 1024).toFixed(1)} KB (` +
      files.map((name, i) => `${name} ${(gzipped[i] / 1024).toFixed(1)} KB`).join(", ") +
      ") (goal: under 300 KB)"
  );
} finally {
  await chromium.close();
  site.close();
}
