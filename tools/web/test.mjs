// The web build in a real browser: node tools/web/test.mjs BASE_URL [OUT_DIR]
// Checks the splash, easy level 1 won by its solution script, the win kept over a reload
// (IndexedDB), keyboard and touch on the on-screen buttons, two-player mode, a damaged save refused
// cleanly, the 16:9 picture on a phone held sideways, a bad page link, and screenshots.
// On failure prints the page's console and exits 1. Screenshots go to OUT_DIR (default build/web).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Browser, sleep } from './browser.mjs';

const base = (process.argv[2] || 'http://127.0.0.1:8080').replace(/\/$/, '');
const out = process.argv[3] || 'build/web';
const progressKey = 'saveEasyModeScence';

const object = (d, path) => d.objects.find((o) => o.path === path);
const shown = (d, path) => !!object(d, path)?.shown;
// A character by name, wherever it sits (it rides on what it stands on).
const x = (d, name) => {
  const o = d.objects.find((c) => c.path.split('/').pop() === name);
  if (!o) throw new Error(`no object ${name} in the scene ${d.scene}`);
  return o.position[0];
};

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log(`web/test: ok: ${what}`);
}

/// Not blank: many colours, none covering most of the picture, and colour inside the game's picture.
function pictureIsPlain(image) {
  const counts = new Map();
  const { width, height, rgba } = image;
  let samples = 0;
  for (let y = 0; y < height; y += 4) {
    for (let x0 = 0; x0 < width; x0 += 4) {
      const i = (y * width + x0) * 4;
      const key = (rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      ++samples;
    }
  }
  const top = Math.max(...counts.values());
  return { colours: counts.size, topShare: top / samples };
}

async function shot(b, name) {
  const s = await b.screenshot();
  writeFileSync(join(out, name), s.png);
  return s.image;
}

/// Where the game's 16:9 picture sits in the page (the canvas fills the window; bars around it).
async function gameBox(b) {
  const [w, h] = await b.eval('[innerWidth, innerHeight]');
  const scale = Math.min(w / 1280, h / 720);
  return { x: (w - 1280 * scale) / 2, y: (h - 720 * scale) / 2, scale };
}

async function started(b, url, what) {
  await b.navigate(url);
  const line = await b.waitForLine(/emberfrost: (running in the page|.*unknown argument|.*: )/, 60, what);
  if (!/running in the page/.test(line)) throw new Error(`${what}: the game did not start: ${line}`);
  await b.waitForLine(/first frame drawn/, 30, what);
  return b.waitForState((d) => d.frame > 0, 30, `${what}: first game frame`);
}

async function main() {
  const b = await Browser.open();
  try {
    // 1. The splash page, on a fresh profile (no saves yet).
    let d = await started(b, `${base}/?ads=offline`, 'splash');
    check(d.build === 0, `the splash (build 0, scene ${d.scene}) starts the page`);
    await b.waitForState((s) => s.frame >= 60, 30, 'splash frames');
    let look = pictureIsPlain(await shot(b, 'test-splash.png'));
    check(look.colours > 20 && look.topShare < 0.9, `the splash is drawn (${look.colours} colours, largest ${(100 * look.topShare).toFixed(0)} %)`);
    const before = d.settings[progressKey] ?? 0;
    // Sound waits for the first gesture, then starts.
    const audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
    const quiet = await b.eval(audio);
    check(quiet === 'suspended', `before any gesture the sound waits (${quiet})`);
    await b.key('keyDown', 'ArrowLeft');
    await b.key('keyUp', 'ArrowLeft');
    const until = Date.now() + 5000;
    while ((await b.eval(audio)) !== 'running' && Date.now() < until) await sleep(100);
    check((await b.eval(audio)) === 'running', 'the first key press starts the sound');

    // The mouse: a click on Start opens the menu.
    const sbox = await gameBox(b);
    const start = { x: sbox.x + 640 * sbox.scale, y: sbox.y + 508 * sbox.scale };
    await b.page('Input.dispatchMouseEvent', { type: 'mouseMoved', ...start });
    await b.page('Input.dispatchMouseEvent', { type: 'mousePressed', button: 'left', clickCount: 1, ...start });
    await sleep(100);
    await b.page('Input.dispatchMouseEvent', { type: 'mouseReleased', button: 'left', clickCount: 1, ...start });
    d = await b.waitForState((s) => s.build === 1, 15, 'the menu after a click on Start');
    check(true, `a click on Start opens the menu (scene ${d.scene})`);

    // Pictures from web addresses: through the browser's fetch, with the desktop's checks.
    const picture = async (url, maxBytes = 0) => {
      const id = await b.eval(`ccall('ef_web_download', 'number', ['string', 'number'], [${JSON.stringify(url)}, ${maxBytes}])`);
      const stop = Date.now() + 15000;
      for (;;) {
        const state = await b.eval(`UTF8ToString(_ef_web_download_state(${id}))`);
        if (state) return state;
        if (Date.now() > stop) throw new Error(`download of ${url} did not end`);
        await sleep(100);
      }
    };
    let got = await picture(`${base}/test-splash.png`);
    check(/^ok \d+ x \d+$/.test(got), `a picture from this site downloads (${got})`);
    got = await picture(`${base}/none-such.png`);
    check(got === 'error: the server answered HTTP 404', `a missing picture is refused (${got})`);
    got = await picture(`${base}/index.js`);
    check(/^error: not a picture/.test(got), `a file that is not a picture is refused (${got})`);
    got = await picture(base.replace('127.0.0.1', 'localhost') + '/test-splash.png');
    check(/^error: cannot fetch it .*allows this page/.test(got), `another site without CORS is refused (${got.slice(0, 60)}...)`);
    got = await picture(`${base}/index.data`, 100000);
    check(got === 'error: larger than 100000 bytes', `a file over the size cap is refused (${got})`);
    got = await picture('file:///etc/passwd');
    check(got === 'error: only http and https addresses are downloaded', 'a file: address is refused');

    // 2. Easy level 1 played by its solution script, to the victory panel.
    d = await started(b, `${base}/?build=2&input=tests/levels/easy_01.txt&ads=offline`, 'easy level 1');
    check(d.build === 2, `easy level 1 (build 2, scene ${d.scene}) opens from the page link`);
    d = await b.waitForState((s) => s.frame >= 240, 60, 'easy level 1 under way');
    look = pictureIsPlain(await shot(b, 'test-level.png'));
    check(look.colours > 40 && look.topShare < 0.6 && d.build === 2,
      `the level is drawn at frame ${d.frame} (${look.colours} colours, largest ${(100 * look.topShare).toFixed(0)} %)`);
    d = await b.waitForState((s) => shown(s, 'LevelRig/UI/PopVic'), 120, 'the victory panel');
    check(true, `the solution script reaches the victory panel at frame ${d.frame}`);
    const won = d.settings[progressKey];
    check(won > before, `the win is stored (${progressKey} ${before} -> ${won})`);
    await shot(b, 'test-victory.png');
    const end = Date.now() + 20000;
    while (await b.eval('!!Module.savesPending')) {
      if (Date.now() > end) throw new Error('the saves were not stored in IndexedDB within 20 s');
      await sleep(100);
    }
    check(b.console.some((l) => /saves: stored in IndexedDB/.test(l)), 'the saves reach IndexedDB');

    // 3. A reload keeps the win.
    d = await started(b, `${base}/?build=1&ads=offline`, 'reload');
    check(d.settings[progressKey] === won, `after a reload the menu has the win (${progressKey} ${d.settings[progressKey]})`);
    // A page cannot quit: the back key on the menu asks nothing.
    await b.waitForState((s) => s.frame >= 30, 30, 'menu under way');
    await b.key('keyDown', 'Escape');
    await sleep(200);
    await b.key('keyUp', 'Escape');
    const f0 = (await b.dump()).frame;
    d = await b.waitForState((s) => s.frame >= f0 + 10, 10, 'menu after the back key');
    check(!shown(d, 'UI/PopExitGame') && !!object(d, 'UI/PopExitGame'), 'the back key on the menu offers no quitting');
    // The store link (Rate us, five stars) opens in a new tab.
    const mbox = await gameBox(b);
    const click = async (rx, ry) => {
      const p = { x: mbox.x + rx * mbox.scale, y: mbox.y + ry * mbox.scale };
      await b.page('Input.dispatchMouseEvent', { type: 'mouseMoved', ...p });
      await b.page('Input.dispatchMouseEvent', { type: 'mousePressed', button: 'left', clickCount: 1, ...p });
      await sleep(100);
      await b.page('Input.dispatchMouseEvent', { type: 'mouseReleased', button: 'left', clickCount: 1, ...p });
    };
    await click(640, 510);  // Rate us
    await b.waitForState((s) => shown(s, 'UI/PopRate'), 10, 'the rating panel');
    await click(860, 398);  // the fifth star
    const store = await b.waitForLine(/^store link: /, 10, 'the store link');
    const storeUrl = store.replace('store link: ', '');
    const tabUntil = Date.now() + 10000;
    let tab = null;
    while (!tab && Date.now() < tabUntil) {
      tab = (await b.send('Target.getTargets')).targetInfos.find((t) => t.type === 'page' && t.url === storeUrl);
      if (!tab) await sleep(200);
    }
    check(!!tab, `the store link opens in a new tab (${storeUrl})`);
    // Back to the game's tab (a tab in the background draws no frames).
    await b.send('Target.closeTarget', { targetId: tab.targetId });
    await b.send('Target.activateTarget', { targetId: b.target });

    // 4. Touch: holding the on-screen right button walks the character under control.
    d = await started(b, `${base}/?build=2&ads=offline`, 'touch');
    d = await b.waitForState((s) => s.frame >= 30, 30, 'touch: level under way');
    const box = await gameBox(b);
    // The right button's middle in the game's 1280 x 720 picture.
    const right = { x: box.x + 216 * box.scale, y: box.y + 634 * box.scale };
    // The on-screen buttons show once a touch is seen (the options' "automatic"): a first tap shows them.
    await b.page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] });
    await sleep(100);
    await b.page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(200);
    d = await b.dump();
    const iceBefore = x(d, 'Ice');
    await b.page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] });
    await sleep(300);
    await b.page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    d = await b.dump();
    check(x(d, 'Ice') > iceBefore + 0.1, `a touch on the right button walks the ice character (${iceBefore.toFixed(2)} -> ${x(d, 'Ice').toFixed(2)})`);
    // The keyboard: the left arrow walks it back, Escape pauses.
    const iceAt = x(d, 'Ice');
    await b.key('keyDown', 'ArrowLeft');
    await sleep(300);
    await b.key('keyUp', 'ArrowLeft');
    d = await b.dump();
    check(x(d, 'Ice') < iceAt - 0.1, `the left arrow walks the ice character (${iceAt.toFixed(2)} -> ${x(d, 'Ice').toFixed(2)})`);
    await b.key('keyDown', 'Escape');
    await sleep(100);
    await b.key('keyUp', 'Escape');
    await b.waitForState((s) => shown(s, 'LevelRig/UI/PopPause'), 10, 'the pause panel after Escape');
    check(true, 'Escape in a level shows the pause panel');

    // 5. Two players: D walks the fire character and the right arrow the ice character, together.
    await b.navigate(`${base}/?build=2&players=2&ads=offline`);
    const line = await b.waitForLine(/emberfrost: (running in the page|.*players)/, 60, 'two players');
    if (/unknown argument '--players'/.test(line)) {
      console.log('web/test: skipped: two players (this build has no --players option yet)');
    } else {
      if (!/running in the page/.test(line)) throw new Error(`two players: the game did not start: ${line}`);
      d = await b.waitForState((s) => s.frame >= 30, 30, 'two players: level under way');
      const fire0 = x(d, 'Fire'), ice0 = x(d, 'Ice');
      await b.key('keyDown', 'd');
      await b.key('keyDown', 'ArrowRight');
      await sleep(300);
      await b.key('keyUp', 'd');
      await b.key('keyUp', 'ArrowRight');
      d = await b.dump();
      check(x(d, 'Fire') > fire0 + 0.1 && x(d, 'Ice') > ice0 + 0.1,
        `with ?players=2 both characters move (fire ${fire0.toFixed(2)} -> ${x(d, 'Fire').toFixed(2)}, ice ${ice0.toFixed(2)} -> ${x(d, 'Ice').toFixed(2)})`);
    }
    // 6. A damaged save in IndexedDB is refused with the desktop's message (C++ exceptions work in
    // the page) and the game starts anyway.
    await b.eval(`new Promise((done) => { FS.writeFile('/saves/settings.json', '{"${progressKey}": 2,');
                                          FS.syncfs(false, done); })`);
    d = await started(b, `${base}/?ads=offline`, 'damaged save');
    await b.waitForLine(/settings: .*settings\.json is not valid JSON .*kept aside/, 10, 'damaged save');
    check(d.build === 0, 'a damaged save is kept aside with a clear message and the game starts');

    // 7. A phone held sideways (844 x 390): the game's 16:9 picture fills the height, bars at the sides.
    await b.page('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 1, mobile: true });
    await sleep(500);
    const f1 = (await b.dump()).frame;
    await b.waitForState((s) => s.frame >= f1 + 20, 10, 'frames after the resize');
    const phone = await shot(b, 'test-phone.png');
    const column = (cx) => {
      let lit = 0;
      for (let y = 0; y < phone.height; ++y) {
        const i = (y * phone.width + cx) * 4;
        if (phone.rgba[i] + phone.rgba[i + 1] + phone.rgba[i + 2] > 30) ++lit;
      }
      return lit / phone.height;
    };
    const bar = (phone.width - phone.height * 16 / 9) / 2;
    check(phone.width === 844 && column(Math.floor(bar / 2)) === 0 && column(phone.width - 1 - Math.floor(bar / 2)) === 0 &&
      column(Math.ceil(bar) + 4) > 0.5 && column(Math.floor(phone.width / 2)) > 0.5,
      `on a phone held sideways the picture keeps 16:9 with bars of ${bar.toFixed(0)} px at the sides`);
    await b.page('Emulation.clearDeviceMetricsOverride');

    // 8. A bad page link is refused with the game's message on the page.
    await b.navigate(`${base}/?build=x`);
    await b.waitForLine(/--build: expected a whole number/, 30, 'bad link');
    const shownText = await b.eval("document.getElementById('message').textContent");
    check(/--build: expected a whole number >= 0, got 'x'/.test(shownText), `a bad page link shows "${shownText}"`);

    const errors = b.console.filter((l) => /^page exception|Aborted/.test(l));
    check(errors.length === 0, 'no page exceptions or aborts');
    console.log(`web/test: passed; screenshots in ${out}/test-*.png`);
  } catch (e) {
    console.error(`web/test: FAILED: ${e.message}`);
    console.error('--- the page\'s console ---');
    console.error(b.console.join('\n'));
    console.error('--- end of console ---');
    process.exitCode = 1;
  } finally {
    await b.close();
  }
}

main();
