// What the page's tests and benchmarks do with the page: type as a person would, wait for the
// program to take the keys, read the canvas back, read the browser's storage, and run the native
// headless program for the pictures the page must equal.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const WEB_DIR = process.env.TESORIVO_WEB_DIR || join(ROOT, "build/web");
export const EXE = process.env.TESORIVO_EXE || join(ROOT, "build/plain/tesorivo");
export const SAMPLE_BOOK = join(ROOT, "data/QUIRVAL.NLS");
// The start-up keys, one group a wait: any key, the operations, the average balance.
export const START_UP = ["x", "1000{ENTER}", "5000000{ENTER}"];
// From the start to the main screen after an insertion (which saves the book): "NUOVA àù".
export const INSERTION = [
  ...START_UP,
  "01I{ENTER}",
  "nuova àù{ENTER}conto a{ENTER}1.5{ENTER}12{ENTER}500{ENTER}2{ENTER}100{ENTER}",
];
const BOOK_IN_STORE = "/tesorivo/C/QUIRVAL/QUIRVAL.NLS";

// The native program as the tests run it: its settings in a folder of its own, so that neither a
// person's remembered currency reaches the tests nor theirs the person's.
export function runNative(args, options = {}) {
  return execFileSync(EXE, args, { ...options, env: { ...process.env, XDG_CONFIG_HOME: workFolder("settings") } });
}

export function workFolder(name) {
  const base = process.env.TESORIVO_TEST_TMP || tmpdir();
  mkdirSync(base, { recursive: true });
  return mkdtempSync(join(base, `${name}-`));
}

// A drive folder holding an account file (the sample book unless bytes are given).
export function makeDrive(bytes = readFileSync(SAMPLE_BOOK)) {
  const drive = join(workFolder("drive"), "C");
  mkdirSync(join(drive, "QUIRVAL"), { recursive: true });
  writeFileSync(join(drive, "QUIRVAL", "QUIRVAL.NLS"), bytes);
  return drive;
}

// The native program, headless, on `drive`, with the key groups typed one group per wait as the
// tests type them on the page, and extra options; the screen when the keys ran out, as PNG bytes.
export function headlessScreen(drive, groups, options = []) {
  if (!existsSync(EXE)) throw new Error(`${EXE} is missing: build the native program first`);
  const folder = workFolder("headless");
  const keys = join(folder, "keys");
  const png = join(folder, "screen.png");
  writeFileSync(keys, groups.map((group) => `{IDLE}${group}`).join(""));
  try {
    runNative(["--display=headless", `--drive-c=${drive}`, `--keys=${keys}`, `--screenshot=${png}`, ...options], {
      stdio: "pipe",
    });
  } catch (error) {
    // 3: the keys ran out at a key wait, which is how these runs end.
    if (error.status !== 3) throw new Error(`headless run ended with ${error.status}: ${error.stderr}`);
  }
  return readFileSync(png);
}

// A page of the site in `context`, once the program runs; `viewport` as puppeteer's setViewport
// takes it, `before` run in the page before any of its scripts.
export async function openPage(context, url, { viewport, before } = {}) {
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (entry) => {
    if (entry.type() === "error" && !/favicon/.test(entry.text())) problems.push(entry.text());
  });
  page.problems = problems;
  await page.goto(url);
  await page.waitForFunction(() => window.tesorivo && window.tesorivo.phase === "running", { timeout: 20000 });
  return page;
}

// Until the program waits for a key and has taken every key it was given.
export async function untilKeyWait(page, timeout = 20000) {
  await page.waitForFunction(() => tesorivo.waiting === "key", { timeout, polling: 5 });
}

// Types one group of keys in the key script's notation ("1000{ENTER}"). ASCII characters come as
// key presses; "à" as the key press of an Italian keyboard; other characters as composed text, the
// way dead keys and input methods hand them over.
export async function typeGroup(page, text) {
  const cdp = await page.createCDPSession();
  try {
    for (const [, named, character] of text.matchAll(/\{([A-Z0-9+]+)\}|(.)/gsu)) {
      if (named) {
        const names = { ENTER: "Enter", ESC: "Escape", BACKSPACE: "Backspace", TAB: "Tab" };
        await page.keyboard.press(names[named] || named);
      } else if (character.charCodeAt(0) < 128) {
        await page.keyboard.type(character);
      } else if (character === "à") {
        const event = { key: "à", code: "Quote", text: "à", unmodifiedText: "à" };
        await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
        await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "à", code: "Quote" });
      } else {
        await page.keyboard.sendCharacter(character);
      }
    }
  } finally {
    await cdp.detach();
  }
}

// Types the groups, each once the program waits for a key, and waits for it to take the last.
export async function typeAtWaits(page, groups) {
  for (const group of groups) {
    await untilKeyWait(page);
    await typeGroup(page, group);
  }
  await untilKeyWait(page);
}

// "" when the canvas (or the picture `other`, PNG bytes) holds exactly the PNG's pixels at 1x, else
// what differs.
export function canvasDifference(page, png, other = null) {
  return page.evaluate(async (base64, otherBase64) => {
    async function decoded(bytes) {
      const image = new Image();
      image.src = `data:image/png;base64,${bytes}`;
      await image.decode();
      const scratch = document.createElement("canvas");
      scratch.width = image.width;
      scratch.height = image.height;
      scratch.getContext("2d").drawImage(image, 0, 0);
      return scratch;
    }
    const image = await decoded(base64);
    const want = image.getContext("2d").getImageData(0, 0, image.width, image.height).data;
    const screen = otherBase64 ? await decoded(otherBase64) : document.getElementById("screen");
    if (screen.width !== image.width || screen.height !== image.height)
      return `the canvas is ${screen.width}x${screen.height}, the picture ${image.width}x${image.height}`;
    const got = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
    let differing = 0;
    let first = -1;
    for (let i = 0; i < got.length; i++) {
      if (got[i] !== want[i]) {
        differing++;
        if (first < 0) first = i >> 2;
      }
    }
    if (!differing) return "";
    return `${differing} bytes differ, the first at pixel (${first % image.width}, ${Math.floor(first / image.width)})`;
  }, png.toString("base64"), other && other.toString("base64"));
}

// The canvas equals the PNG within a few blinks of the cursor (which the PNG never shows).
export async function canvasMatches(page, png, timeout = 3000) {
  const until = Date.now() + timeout;
  let difference;
  do {
    difference = await canvasDifference(page, png);
    if (!difference) return "";
    await new Promise((done) => setTimeout(done, 40));
  } while (Date.now() < until);
  return difference;
}

// The account file as the browser's storage holds it, or null.
export async function storedBook(page) {
  const bytes = await page.evaluate(
    (key) =>
      new Promise((done, failed) => {
        const request = indexedDB.open("/tesorivo");
        request.onerror = () => failed(request.error);
        request.onsuccess = () => {
          const db = request.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) {
            db.close();
            done(null);
            return;
          }
          const read = db.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA").get(key);
          read.onsuccess = () => {
            db.close();
            done(read.result ? Array.from(read.result.contents) : null);
          };
          read.onerror = () => failed(read.error);
        };
      }),
    BOOK_IN_STORE
  );
  return bytes && Buffer.from(bytes);
}
