// The page in headless Chromium, played as a person would and checked against the native
// game. The page is served from 127.0.0.1 and loaded with ?trace=1 (its trace on the
// console) and a fixed time of day; the test watches the start-up console's red bar and
// title appear, presses a key on the story screen, steps the ball, opens a talk line and
// types into it, quits, refuses another game and leaves the closing notice. Then the native
// program plays the keys of the page's trace from the same time of day: its trace must be
// the page's line for line (time stamps and the page's picture notices aside), and its
// screenshots the canvas pixel for pixel at three moments when the picture stands still.
// Nothing may reach the console as an error.
//
// Usage: node tests/web/browser_test.mjs WEB_BUILD_DIR NATIVE_BRAX3D [--screenshot PNG]
//   --screenshot PNG   also writes the page as the player sees it during play (the README's)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { launch, press, serve } from './cdp.mjs';
import { decodePng } from './png.mjs';

const [webDir, native, option, screenshotPath] = process.argv.slice(2);
if (!webDir || !native || (option && (option !== '--screenshot' || !screenshotPath))) {
  console.error('usage: browser_test.mjs WEB_BUILD_DIR NATIVE_BRAX3D [--screenshot PNG]');
  process.exit(2);
}
const start = '12:00:00.00';
const work = mkdtempSync(join(tmpdir(), 'brax-browser-'));
const failures = [];
let checks = 0;

function check(ok, what) {
  checks++;
  if (!ok) {
    failures.push(what);
    console.error(`FAIL: ${what}`);
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await serve(resolve(webDir));
const browser = await launch({ width: 1024, height: 820 });
let finished = false;
try {
  await play();
  finished = true;
} catch (e) {
  failures.push(e.message);
  console.error(`FAIL: ${e.stack}`);
} finally {
  await browser.close();
  server.close();
  if (finished || process.env.BRAX_KEEP_WORK === undefined) rmSync(work, { recursive: true, force: true });
}
console.log(`browser: ${checks - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);

async function play() {
  const page = await browser.newPage();
  const trace = [];   // the page's trace, parsed
  const errors = [];  // whatever reached the console as an error
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? a.description).join(' ');
      if (params.type === 'log' && text.startsWith('{"t":')) trace.push(JSON.parse(text));
      else if (params.type === 'error' || params.type === 'assert') errors.push(text);
      else console.log(`console ${params.type}: ${text}`);
    } else if (method === 'Runtime.exceptionThrown') {
      errors.push(params.exceptionDetails.exception?.description ?? params.exceptionDetails.text);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      errors.push(`${params.entry.text} ${params.entry.url ?? ''}`);
    }
  });
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  const loaded = new Promise((r) => page.on((method) => method === 'Page.loadEventFired' && r()));
  await page.send('Page.navigate', { url: `${server.url}index.html?trace=1&start=${start}` });
  await loaded;

  // Waits until the page's trace has a line that `test` accepts, after line `from`, and a
  // picture after it; returns the line's index.
  async function waitFor(what, test, from = 0, seconds = 20) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const at = trace.findIndex((e, i) => i >= from && test(e));
      if (at >= 0 && (trace[at].ev === 'end' ||
                      trace.slice(at + 1).some((e) => e.ev === 'present' || e.ev === 'end'))) {
        return at;
      }
      if (Date.now() > until) throw new Error(`the page never showed ${what}`);
      await sleep(10);
    }
  }
  const text = (t) => (e) => e.ev === 'text' && e.text === t;
  const canvas = async () => {
    const url = await page.evaluate("document.getElementById('screen').toDataURL('image/png')");
    return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  };
  const pixel = (image, x, y) => Array.from(image.rgba.subarray((y * image.width + x) * 4,
                                                                 (y * image.width + x) * 4 + 3));

  check(await page.evaluate("document.activeElement.id") === 'screen', 'the canvas has the focus at load');
  check(await page.evaluate("document.getElementById('sound').textContent") ===
        'Press a key or click for sound.', 'the page says how to get sound');

  // The start-up console: its red bar across the top (the screen's first row and column
  // stay black), the title in white on it.
  let at = await waitFor('the title', text('Brax Volto 3D Registered BETA #2'));
  const consoleShot = await canvas();
  const red = pixel(consoleShot, 5, 5);
  check(red[0] > 100 && red[1] === 0 && red[2] === 0, `the bar is red: ${red}`);
  check(pixel(consoleShot, 5, 41).join() === '0,0,0', 'the bar ends at its 40th row');
  let barRed = true, titleWhite = 0;
  for (let y = 1; y <= 40; y++) {
    for (let x = 1; x < 640; x++) {
      const p = pixel(consoleShot, x, y);
      const inTitle = y >= 16 && y < 32 && x >= 200 && x < 456;
      if (inTitle && p.every((c) => c === 255)) titleWhite++;
      if (!inTitle && p.join() !== red.join()) barRed = false;
    }
  }
  check(barRed, 'the bar fills the top 40 rows');
  check(titleWhite > 300, `the title is written on the bar (${titleWhite} white pixels)`);

  // The story screen, until a key.
  at = await waitFor('the story screen', text('    Press any key to continue...'), at);
  await sleep(300);
  const storyShot = await canvas();
  await press(page, ' ');
  check(await page.evaluate("document.getElementById('sound').textContent") !== 'Press a key or click for sound.',
        'the first key starts the sound');

  // Steps of the ball, each pressed as the pass before it ends, while the enemy moves.
  at = await waitFor('the room', (e) => e.ev === 'obstacles', at);
  const moves = ['d', 'd', 'x'];
  for (let n = 0; n < moves.length; n++) {
    await press(page, moves[n]);
    at = await waitFor(`pass ${n + 1}`, (e) => e.ev === 'pass' && e.n === n + 1, at);
    check(trace[at].game_over === 0, `the game goes on after pass ${n + 1}: ${JSON.stringify(trace[at])}`);
  }
  const steps = trace.filter((e) => e.ev === 'pass').map((e) => [e.ball_x, e.ball_y]);
  check(JSON.stringify(steps) === JSON.stringify([[25, 15], [35, 15], [35, 25]]),
        `the ball stepped right, right, down: ${JSON.stringify(steps)}`);

  // A talk line: T, the prompt, a line typed into it.
  await press(page, 't');
  at = await waitFor('the talk prompt', (e) => e.ev === 'text' && e.text.startsWith('Vareza:'), at);
  const typed = 'Hi Brax';
  for (const c of typed) {
    await press(page, c);
    at = await waitFor(`"${c}" typed`, (e) => e.ev === 'key', at + 1);
  }
  // The line waits for Enter, the cursor blinking after it: looks at the canvas over two
  // blinks, and the page as the player sees it while the cursor is lit.
  const talkShots = [], pageShots = [];
  for (let i = 0; i < 12; i++) {
    await sleep(90);
    talkShots.push(await canvas());
    if (screenshotPath) pageShots.push((await page.send('Page.captureScreenshot', { format: 'png' })).data);
  }
  await press(page, 'Enter');
  at = await waitFor('the answer', text('Brax Volto:'), at);
  check(trace.some((e) => e.ev === 'text' && e.text === typed), `the typed line is echoed: ${typed}`);

  // Quit, refuse another game, leave the closing notice: the program ends.
  await press(page, 'q');
  at = await waitFor('the replay prompt', text('Do you want to play Brax Volto 3D again?'), at);
  await press(page, 'n');
  at = await waitFor('the closing notice', text('         Coming soon:  Vorn Alpha v0.1'), at);
  await press(page, 'Enter');
  at = await waitFor('the end', (e) => e.ev === 'end', at);
  await sleep(100);
  const endShot = await canvas();
  check(/has ended/.test(await page.evaluate("document.getElementById('status').textContent")),
        'the page says the game has ended');

  // The button takes the page to fullscreen and back; the picture stays 4:3 and fills the
  // stage it has.
  const fitted = async () => page.evaluate(`(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return { w: c.width, h: c.height, sw: s.width, sh: s.height,
             full: document.fullscreenElement !== null };
  })()`);
  const click = async (id) => {
    const [x, y] = await page.evaluate(`(() => { const r = document.getElementById('${id}')` +
                                       `.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
  };
  const fits = (f) => Math.abs(f.w / f.h - 4 / 3) < 0.01 &&
                      (Math.abs(f.w - f.sw) <= 1 || Math.abs(f.h - f.sh) <= 1);
  const windowed = await fitted();
  check(!windowed.full && fits(windowed), `the picture fills the window at 4:3: ${JSON.stringify(windowed)}`);
  await click('fullscreen');
  await sleep(300);
  const full = await fitted();
  check(full.full && fits(full), `the button shows the page fullscreen: ${JSON.stringify(full)}`);
  await click('fullscreen');
  await sleep(300);
  check(!(await fitted()).full, 'the button leaves fullscreen');
  check(errors.length === 0, `no errors on the console: ${errors.join(' | ')}`);

  // The native game, from the keys of the page's trace.
  const keys = trace.filter((e) => e.ev === 'key');
  const script = keys.map((e) => `${e.t.toFixed(6)} ${e.key}`).join('\n') + '\n';
  writeFileSync(join(work, 'page.keys'), script);
  const storyTime = keys[0].t - 0.05;
  const lastTyped = keys.findIndex((e) => e.key === 'Enter') - 1;
  const talkTime = (keys[lastTyped].t + keys[lastTyped + 1].t) / 2;
  execFileSync(native, ['--headless', '--keys', join(work, 'page.keys'), '--start-time', start,
                        '--until', String(Math.ceil(keys.at(-1).t + 60)),
                        '--trace', join(work, 'native.jsonl'),
                        '--screenshot', `${storyTime}:${join(work, 'story.png')}`,
                        '--screenshot', `${talkTime}:${join(work, 'talk.png')}`,
                        '--screenshot', `end:${join(work, 'end.png')}`]);
  const strip = (e) => JSON.stringify({ ...e, t: undefined });
  const pageLines = trace.filter((e) => e.ev !== 'present').map(strip);
  const nativeLines = readFileSync(join(work, 'native.jsonl'), 'utf8').trim().split('\n')
    .map((l) => strip(JSON.parse(l)));
  const differs = pageLines.findIndex((l, i) => l !== nativeLines[i]);
  check(differs < 0 && pageLines.length === nativeLines.length,
        `the page's trace is the native game's (${pageLines.length} and ${nativeLines.length} ` +
        `lines; first difference at line ${differs}: page ${pageLines[differs]}, native ` +
        `${nativeLines[differs]})`);
  console.log(`${keys.length} keys; ${pageLines.length} lines of trace on the page, ` +
              `${nativeLines.length} from the native game`);
  const pictures = {};
  for (const name of ['story', 'talk', 'end']) {
    pictures[name] = decodePng(readFileSync(join(work, `${name}.png`)));
  }
  for (const [name, shot] of [['story', storyShot], ['end', endShot]]) {
    const d = difference(shot, pictures[name]);
    check(d.pixels === 0, `the canvas at the ${name} is the native picture (${d.pixels} pixels differ)`);
  }
  // The native picture never holds the cursor: the canvas is that picture while the cursor
  // is dark, and that picture with one small box of the text's colour while it is lit.
  let dark = 0, lit = 0;
  const lits = [];
  for (const shot of talkShots) {
    const d = difference(shot, pictures.talk);
    lits.push(d.pixels > 0);
    if (d.pixels === 0) {
      dark++;
    } else if (d.width <= 8 && d.height <= 16 && d.colours.size === 1 && d.pixels === d.width * d.height) {
      lit++;
    } else {
      check(false, `the canvas at the talk line is the native picture and the cursor: ` +
                   `${d.pixels} pixels differ in ${d.width} x ${d.height}`);
    }
  }
  check(dark > 0 && lit > 0, `the cursor blinks after the typed line: lit in ${lit} ` +
                             `of ${talkShots.length} looks, dark in ${dark}`);
  if (screenshotPath) {
    // A page taken between two looks that both saw the cursor lit shows it lit too.
    const i = lits.findIndex((l, n) => l && lits[n + 1]);
    writeFileSync(screenshotPath, Buffer.from(pageShots[Math.max(i, 0)], 'base64'));
  }
}

// Where two pictures of the same size differ: how many pixels, the box around them, and
// the colours of the first picture there.
function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { pixels: Infinity, width: Infinity, height: Infinity, colours: new Set() };
  }
  let pixels = 0, left = Infinity, right = -1, top = Infinity, bottom = -1;
  const colours = new Set();
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (a.rgba.readUInt32BE(i) === b.rgba.readUInt32BE(i)) continue;
      pixels++;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
      colours.add(a.rgba.readUInt32BE(i));
    }
  }
  return { pixels, width: right - left + 1, height: bottom - top + 1, colours };
}
