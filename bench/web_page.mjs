// The page in headless Chromium: what it downloads, how soon after the load event it shows
// its first picture, and how busy it keeps the browser's main thread while the story screen
// waits (DevTools' own accounting of the main thread's tasks).
// Usage: node bench/web_page.mjs WEB_BUILD_DIR [OUTDIR]
import { readFileSync, appendFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, press, serve } from '../tests/web/cdp.mjs';

const LOADS = 5;           // fresh loads timed for the first picture
const WINDOW_SECONDS = 5;  // of main-thread accounting per idle state
const FILES = ['index.html', 'brax3d.js', 'brax3d.wasm'];

const [webDir, outDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: web_page.mjs WEB_BUILD_DIR [OUTDIR]');
  process.exit(2);
}
const summary = process.env.BRAX_BENCH_SUMMARY;
const results = {};

function line(text) {
  console.log(text);
  if (summary) appendFileSync(summary, text + '\n');
}
const number = (v) => (Number.isInteger(v) ? String(v) : v.toPrecision(4)).padStart(10);
function figure(name, value, unit, note = '') {
  results[name] = value;
  line(`  ${name.padEnd(50)} ${number(value)} ${unit.padEnd(4)} ${note}`);
}
function target(name, value, unit, limit, note = '') {
  results[name] = value;
  const verdict = value <= limit ? 'met' : `MISSED by ${(value - limit).toPrecision(4)} ${unit}`;
  line(`  ${name.padEnd(50)} ${number(value)} ${unit.padEnd(4)} target <= ${limit}: ${verdict} ${note}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The download: each file as a server that compresses would send it (gzip -9).
let total = 0;
for (const file of FILES) {
  const bytes = readFileSync(join(webDir, file));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  total += gzip;
  figure(`${file}, raw / gzip (KB)`, Math.round(bytes.length / 100) / 10, 'KB',
         `${(gzip / 1000).toFixed(1)} KB gzip`);
}
target('download, page + JS + wasm gzipped', Math.round(total / 100) / 10, 'KB', 500);

const server = await serve(resolve(webDir));
try {
  await firstPictures();
  await idleMainThread();
} finally {
  server.close();
}
if (outDir) {
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, 'web_page.json'), JSON.stringify(results, null, 2));
}

// A fresh browser for each load, so nothing is cached: from the load event to the first
// picture in the canvas (the page's 'brax-first-picture' mark).
async function firstPictures() {
  const delays = [], fromStart = [];
  for (let n = 0; n < LOADS; n++) {
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.send('Page.enable');
      const loaded = new Promise((r) => page.on((m) => m === 'Page.loadEventFired' && r()));
      await page.send('Page.navigate', { url: `${server.url}index.html` });
      await loaded;
      let times = null;
      for (let tries = 0; tries < 300 && !times; tries++) {
        times = await page.evaluate(`(() => {
          const mark = performance.getEntriesByName('brax-first-picture')[0];
          const nav = performance.getEntriesByType('navigation')[0];
          return mark && nav.loadEventStart > 0 ? [mark.startTime, nav.loadEventStart] : null;
        })()`);
        if (!times) await sleep(10);
      }
      if (!times) throw new Error('no picture within 3 s of the load event');
      delays.push(times[0] - times[1]);
      fromStart.push(times[0]);
    } finally {
      await browser.close();
    }
  }
  target(`first picture after the load event, worst of ${LOADS}`, Math.max(...delays), 'ms', 1000,
         `(median ${median(delays).toFixed(1)} ms)`);
  figure('first picture after navigation starts, median', median(fromStart), 'ms');
}

// The main thread's busy share over a window: DevTools' TaskDuration against its clock.
async function busy(page) {
  const metrics = async () => {
    const { metrics } = await page.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await metrics();
  await sleep(WINDOW_SECONDS * 1000);
  const after = await metrics();
  return (100 * (after.TaskDuration - before.TaskDuration)) / (after.Timestamp - before.Timestamp);
}

// One load with its trace on the console, to know where the game is: the story screen with
// no sound yet, then with the sound started by a click, then an idle player in play.
async function idleMainThread() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const trace = [];
    page.on((method, params) => {
      if (method === 'Runtime.consoleAPICalled' && params.type === 'log') {
        const text = params.args[0]?.value;
        if (typeof text === 'string' && text.startsWith('{"t":')) trace.push(JSON.parse(text));
      }
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Performance.enable', { timeDomain: 'timeTicks' });
    await page.send('Page.navigate', { url: `${server.url}index.html?trace=1` });
    const waitFor = async (test, what) => {
      for (let tries = 0; tries < 3000; tries++) {
        if (trace.some(test)) return;
        await sleep(10);
      }
      throw new Error(`the page never showed ${what}`);
    };
    await waitFor((e) => e.ev === 'text' && e.text === '    Press any key to continue...', 'the story screen');
    await sleep(500);
    const shown = trace.length;
    target('main thread busy, story screen, no sound yet', await busy(page), '%', 3);
    await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: 10, y: 10, button: 'left', clickCount: 1 });
    await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 10, y: 10, button: 'left', clickCount: 1 });
    await sleep(500);
    const sound = await page.evaluate("document.getElementById('sound').textContent === ''");
    target('main thread busy, story screen, sound on', await busy(page), '%', 3,
           sound ? '' : '(the sound did not start)');
    if (trace.slice(shown).some((e) => e.ev === 'key')) throw new Error('the story screen took a key');
    await press(page, ' ');
    await waitFor((e) => e.ev === 'obstacles', 'the room');
    await sleep(1500);
    figure('main thread busy, an idle player in play', await busy(page), '%');
  } finally {
    await browser.close();
  }
}
