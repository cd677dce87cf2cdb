// The web build's budget, measured (a benchmark, not a test): node tools/web/bench.mjs BASE_URL NATIVE_BINARY
// Prints each figure against its budget and exits 1 when one is over:
//   wasm + js + data <= 6 MB, and <= 2 MB compressed with gzip -9;
//   page load to the first drawn frame <= 2 s (median of 5 fresh loads, headless Chromium);
//   a level's game-logic frame in the page <= 2 x the native headless build's (easy level 1 and its
//   solution script, no drawing, the same code path: the headless runner).
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser } from './browser.mjs';

const [base, native] = [process.argv[2].replace(/\/$/, ''), process.argv[3]];
const dir = process.argv[4] || 'build/web';
const script = 'tests/levels/easy_01.txt';
// Long enough that a start-up's jitter is small beside the frames (the script wins by frame 1230; the
// rest are the level behind its victory panel).
const frames = 6000;
let over = 0;

function line(what, value, budget, unit, ok) {
  if (!ok) ++over;
  console.log(`${ok ? 'ok  ' : 'OVER'} ${what.padEnd(42)} ${value.padStart(12)} ${unit.padEnd(3)} budget ${budget}`);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Sizes.
let raw = 0, packed = 0;
for (const f of ['index.wasm', 'index.js', 'index.data']) {
  const bytes = readFileSync(join(dir, f));
  raw += bytes.length;
  packed += gzipSync(bytes, { level: 9 }).length;
  console.log(`     ${f.padEnd(12)} ${bytes.length.toLocaleString('en').padStart(12)} B`);
}
line('wasm + js + data', (raw / 1e6).toFixed(2), '6', 'MB', raw <= 6e6);
line('wasm + js + data, gzip -9', (packed / 1e6).toFixed(2), '2', 'MB', packed <= 2e6);

// Native headless: the time of `frames` frames less the time of a run of none (start-up, loading).
function nativeRun(n) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(native, ['--headless', '--build', '2', '--frames', String(n), '--input', script,
    '--ads', 'offline', '--assets', 'assets'], { stdio: 'ignore' });
  if (r.status !== 0) throw new Error(`${native} failed (${r.status})`);
  return Number(process.hrtime.bigint() - t0) / 1e6;
}
// The fastest of 15 runs each side: a process start's jitter is as large as the frames' time.
const fastest = (n) => Math.min(...Array.from({ length: 15 }, () => nativeRun(n)));
const nativeFrame = (fastest(frames) - fastest(0)) / frames;

const b = await Browser.open();
try {
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    await b.page('Network.enable');
    await b.page('Network.setCacheDisabled', { cacheDisabled: true });
    await b.navigate(`${base}/?ads=offline`);
    await b.waitForLine(/first frame drawn/, 60, 'first frame');
    loads.push(await b.eval('Module.firstFrameMs'));
  }
  line('page load to the first drawn frame', median(loads).toFixed(0), '2000', 'ms', median(loads) <= 2000);
  await b.waitForLine(/running in the page/, 60, 'page');
  const pageMs = [];
  const call = (n) => b.eval(`ccall('ef_web_headless', 'number', ['number', 'number', 'string'], [2, ${n}, '${script}'])`);
  // The first runs are slow while the browser compiles the hot code again with its optimising tier;
  // the steady frame is the median of the runs after those.
  for (let i = 0; i < 8; ++i) {
    const full = await call(frames), none = await call(0);
    if (full < 0 || none < 0) throw new Error('the headless run in the page failed: ' + b.console.join('\n'));
    if (i >= 3) pageMs.push((full - none) / frames);
  }
  const n = nativeFrame, p = median(pageMs);
  console.log(`     native headless level frame ${(n * 1000).toFixed(2).padStart(12)} us`);
  console.log(`     page (wasm) level frame     ${(p * 1000).toFixed(2).padStart(12)} us`);
  line('page frame / native frame', (p / n).toFixed(2), '2', 'x', p <= 2 * n);
} finally {
  await b.close();
}
process.exitCode = over ? 1 : 0;
