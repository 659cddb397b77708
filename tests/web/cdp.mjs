// Headless Chromium driven over its DevTools protocol on a pipe (--remote-debugging-pipe),
// with nothing but node: the browser reads commands on its fd 3 and answers on its fd 4,
// each message one JSON text ended by a NUL. Also the page's own server for a test or a
// benchmark: python3's http.server on 127.0.0.1, on a port the system picks.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Serves `dir` on 127.0.0.1; resolves to { url, close } once it listens.
export function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'], {
      cwd: dir,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the http server did not start')), 10000);
    server.stdout.on('data', (data) => {
      seen += data;
      const port = /port (\d+)/.exec(seen);
      if (port) {
        clearTimeout(timer);
        resolve({ url: `http://127.0.0.1:${port[1]}/`, close: () => server.kill() });
      }
    });
    server.stderr.on('data', () => {});  // one line for each request
    server.on('exit', (code) => reject(new Error(`the http server ended with ${code}`)));
  });
}

// Starts a fresh headless Chromium: its own profile, no network of its own, no GPU. As root
// (CI) it cannot use its sandbox.
export async function launch({ width = 1024, height = 800 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'brax-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--remote-debugging-pipe', `--window-size=${width},${height}`, 'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const child = spawn(process.env.BRAX_CHROMIUM || 'chromium', args, {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (data) => { log += data; });
  const browser = new Browser(child, profile, () => log);
  await browser.send('Browser.getVersion');
  return browser;
}

class Browser {
  constructor(child, profile, log) {
    this.child = child;
    this.profile = profile;
    this.log = log;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.receive(message);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.waiting.values()) {
        reject(new Error(`chromium ended:\n${this.log().slice(-2000)}`));
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) {
        call.reject(new Error(`${call.method}: ${message.error.message}`));
      } else {
        call.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message.method, message.params, message.sessionId);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A new tab, attached: its commands go through the returned session.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) {
      // it may be gone already
    }
    const gone = await Promise.race([this.exited.then(() => true),
                                     new Promise((r) => setTimeout(() => r(false), 5000))]);
    if (!gone) this.child.kill('SIGKILL');
    rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // Calls `listener(method, params)` for each event of this page.
  on(listener) {
    this.browser.listeners.push((method, params, sessionId) => {
      if (sessionId === this.sessionId) listener(method, params);
    });
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }
}

// A key as the keyboard sends it: down, then up. `key` is the KeyboardEvent.key name.
const namedKeys = {
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  Backspace: { code: 'Backspace', keyCode: 8 },
  Escape: { code: 'Escape', keyCode: 27 },
  Tab: { code: 'Tab', keyCode: 9 },
  ArrowUp: { code: 'ArrowUp', keyCode: 38 },
  F11: { code: 'F11', keyCode: 122 },
};

export async function press(page, key) {
  let down;
  if (namedKeys[key]) {
    const k = namedKeys[key];
    down = { key, code: k.code, windowsVirtualKeyCode: k.keyCode, text: k.text };
  } else if (key === ' ') {
    down = { key, code: 'Space', windowsVirtualKeyCode: 32, text: ' ' };
  } else if (/^[a-z]$/i.test(key)) {
    const upper = key.toUpperCase();
    down = { key, code: `Key${upper}`, windowsVirtualKeyCode: upper.charCodeAt(0), text: key,
             modifiers: key === upper ? 8 : 0 };
  } else {
    down = { key, text: key };
  }
  await page.send('Input.dispatchKeyEvent', { type: down.text ? 'keyDown' : 'rawKeyDown', ...down });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code: down.code,
                                              windowsVirtualKeyCode: down.windowsVirtualKeyCode });
}
