// Drives Debian's headless Chromium over its remote-debugging pipe (node's standard library only):
// opens pages, collects the console, sends keys, reads the game's state and takes screenshots.
// Used by tools/web/test and tools/web/bench.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

export class Browser {
  static async open({ width = 1280, height = 720 } = {}) {
    const b = new Browser();
    b.profile = mkdtempSync(join(tmpdir(), 'emberfrost-chromium-'));
    const args = [
      '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${b.profile}`,
      `--window-size=${width},${height}`, '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      'about:blank',
    ];
    // Chromium refuses to run as root with its sandbox on (CI runs as root).
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    b.proc = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    b.stderr = '';
    b.proc.stderr.on('data', (d) => { b.stderr = (b.stderr + d).slice(-20000); });
    b.exited = new Promise((r) => b.proc.on('exit', r));
    b.next = 1;
    b.pending = new Map();
    b.listeners = [];
    let buf = Buffer.alloc(0);
    b.proc.stdio[4].on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      for (let end; (end = buf.indexOf(0)) >= 0;) {
        const msg = JSON.parse(buf.subarray(0, end).toString('utf8'));
        buf = buf.subarray(end + 1);
        b.dispatch(msg);
      }
    });
    b.console = [];
    b.on((m) => {
      if (m.method === 'Runtime.consoleAPICalled') {
        b.console.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        b.console.push('page exception: ' + (d.exception?.description || d.text));
      } else if (m.method === 'Log.entryAdded') {
        b.console.push(`browser ${m.params.entry.level}: ${m.params.entry.text}`);
      }
    });
    const { targetId } = await b.send('Target.createTarget', { url: 'about:blank' });
    b.target = targetId;
    b.session = (await b.send('Target.attachToTarget', { targetId, flatten: true })).sessionId;
    await b.page('Runtime.enable');
    await b.page('Page.enable');
    await b.page('Log.enable');
    return b;
  }

  dispatch(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject, method } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
      return;
    }
    for (const l of this.listeners) l(msg);
  }

  on(listener) { this.listeners.push(listener); }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  page(method, params = {}) { return this.send(method, params, this.session); }

  /// Opens `url` with an empty console; resolves once the page's load event has fired.
  async navigate(url) {
    this.console = [];
    const loaded = new Promise((r) => {
      const l = (m) => { if (m.method === 'Page.loadEventFired') { this.listeners.splice(this.listeners.indexOf(l), 1); r(); } };
      this.on(l);
    });
    await this.page('Page.navigate', { url });
    await loaded;
  }

  /// The value of a page expression (awaited when it is a promise).
  async eval(expression) {
    const r = await this.page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  /// The running game's state (the headless dump), or null before it runs.
  async dump() {
    const text = await this.eval("typeof _ef_web_dump === 'function' && Module.calledRun ? UTF8ToString(_ef_web_dump()) : ''");
    return text ? JSON.parse(text) : null;
  }

  /// Waits until a console line matches `pattern`; returns it. Throws after `seconds`.
  async waitForLine(pattern, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const line = this.console.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > end) throw new Error(`${what}: no console line like ${pattern} within ${seconds} s`);
      await sleep(100);
    }
  }

  /// Waits until `test(dump)` holds; returns that dump. Throws after `seconds`.
  async waitForState(test, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const d = await this.dump().catch(() => null);
      if (d && test(d)) return d;
      if (Date.now() > end) throw new Error(`${what}: not reached within ${seconds} s`);
      await sleep(250);
    }
  }

  async key(type, key) {
    const k = KEYS[key];
    await this.page('Input.dispatchKeyEvent', {
      type, key: k.key, code: k.code, windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk,
      ...(type === 'keyDown' && k.text ? { text: k.text } : {}),
    });
  }

  async tap(x, y) {
    for (const type of ['touchStart', 'touchEnd'])
      await this.page('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  }

  /// A PNG of the page, as { png: Buffer, image: { width, height, rgba } }.
  async screenshot() {
    const { data } = await this.page('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(data, 'base64');
    return { png, image: decodePng(png) };
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), sleep(3000)]); } catch { /* already gone */ }
    await Promise.race([this.exited, sleep(3000)]);
    try { this.proc.kill('SIGKILL'); } catch { /* gone */ }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

const KEYS = {
  ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', vk: 39 },
  ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', vk: 37 },
  ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', vk: 38 },
  Enter: { key: 'Enter', code: 'Enter', vk: 13, text: '\r' },
  Escape: { key: 'Escape', code: 'Escape', vk: 27 },
  d: { key: 'd', code: 'KeyD', vk: 68, text: 'd' },
  a: { key: 'a', code: 'KeyA', vk: 65, text: 'a' },
};

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// 8-bit RGB or RGBA, non-interlaced PNGs (what Chromium writes) to RGBA pixels.
export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const name = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('unsupported PNG');
      type = body[9];
    } else if (name === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p = 0;
      if (f === 1) p = a; else if (f === 2) p = b; else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c); p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * bpp]; out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2]; out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}
