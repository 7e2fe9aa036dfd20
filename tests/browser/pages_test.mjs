// The gallery and overview pages in headless Chromium, and in Firefox ESR's headless screenshots. Three galleries
// are made from real JPEGs by the program itself, with the conversion run, and an overview above them; the checks
// then use the pages as a person would: they look at what loaded and what is shown, click thumbnails and the
// viewer's areas, step through the viewer by keys and by touch, and feed the viewer crafted addresses.
//
// usage: node pages_test.mjs PATH-OF-quillmora
// Prints one line per check and closes with "N passed, N failed"; exits 1 on any failure. A missing Chromium,
// Firefox ESR or playwright-core is a failure, never a skip.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  decodePng, makeJpeg, meanColour, pictureBox, pictureSize, rgb, run, setOrientation, startChromium, startFirefox,
} from './browser.mjs';

const program = process.argv[2];

let passed = 0;
let failed = 0;

/// Runs one check, prints its outcome and counts it; a thrown error is a failure.
async function check(name, body) {
  try {
    await body();
    passed += 1;
    console.log(`ok   ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL ${name}\n     ${String(e.stack ?? e).split('\n').slice(0, 8).join('\n     ')}`);
  }
}

// Each picture has its own size and colour, so the size and the colour on screen tell which file is shown.
// The names hold what must survive the way from a file name into a URL and into the page's text. Landscape,
// portrait and square pictures are mixed, and a fifth value is an EXIF orientation tag: 6 stores a portrait on its
// side, as a camera held upright does.
const GALLERIES = [
  {
    folder: "Peter's Party",
    title: 'Grüße aus Köln',
    options: ['--columns', '3'],
    columns: 3, width: 640, height: 480,
    shownFile: (name) => name,
    pictures: [
      ['a#b.jpg', 200, 150, '#d02020'],
      ['50%.jpg', 150, 200, '#20a020'],
      ['Tom & Jerry.jpg', 240, 160, '#2040d0'],
      ["Peter's Foto.jpg", 160, 120, '#e0d020'],
      ['Hügel im Tal.jpg', 300, 200, '#c020c0'],
      ['frage?.jpg', 128, 128, '#20c0c0'],
      ['gedreht.jpg', 200, 150, '#6040a0', 6],
      ['zeta.jpg', 220, 160, '#e08020'],
      // Browsers trim an address's outer spaces and read "png:" as a scheme.
      [' Anfang.jpg', 180, 140, '#40e040'],
      ['png:b.jpg', 140, 180, '#f080f0'],
    ],
  },
  {
    folder: 'Reise über Land',
    title: 'Reise über Land',
    options: ['--columns', '2', '--width', '650', '--ratio', '3:2', '--resize'],
    columns: 2, width: 650, height: 436,
    shownFile: (name) => name.replaceAll('.', '_a.'),
    pictures: [
      ['Bucht.jpg', 300, 200, '#208040'],
      ['Dach.jpg', 240, 160, '#b0b020', 6],
      ['Düne #2.jpg', 180, 260, '#8080f0'],
      ['Fels.jpg', 200, 200, '#804020'],
    ],
  },
  {
    folder: ' png:Stempel',
    title: 'Mit Stempel',
    options: ['--copyright', 'Anna Beispiel'],
    columns: 5, width: 640, height: 480,
    shownFile: (name) => name.replaceAll('.', '_c.'),
    pictures: [
      ['100% Sonne.jpg', 210, 150, '#f0c000'],
      ['Urlaub [2].jpg', 200, 160, '#f06060'],
      ["Anna's Hund.jpg", 150, 210, '#a00060'],
      ['Nacht&Tag.jpg', 230, 170, '#3030a0'],
      ['x1.jpg', 170, 130, '#60a0a0'],
      ['x2.jpg', 190, 140, '#a06000'],
    ],
  },
];
const OVERVIEW_TITLE = 'Unsere Reisen';
const CLOSE_TITLE = 'Klicken um das Fenster zu schliessen';

/// One line for a failure inside a loop of cases.
function oneLine(e) {
  if (!(e instanceof assert.AssertionError) || e.operator === 'fail' || e.operator === '==') {
    return e.message.split('\n')[0];
  }
  const values = `expected ${JSON.stringify(e.expected)}, got ${JSON.stringify(e.actual)}`;
  return e.generatedMessage ? values : `${e.message.split('\n')[0]}: ${values}`;
}

function colourOf(gallery, name) {
  const picture = gallery.pictures.find(([n]) => n === name);
  assert.ok(picture, `no test picture named ${JSON.stringify(name)}`);
  return picture[3];
}

function thumbnailName(name) {
  return name.replaceAll('.', '_t.');
}

/// Fails unless the colour is within a JPEG's error of the expected one.
function assertColour(actual, expectedColour, what) {
  const expected = rgb(expectedColour);
  const distance = Math.max(...actual.map((v, k) => Math.abs(v - expected[k])));
  assert.ok(distance <= 40,
    `${what}: colour ${JSON.stringify(actual)}, expected about ${JSON.stringify(expected)} (${expectedColour})`);
}

async function colourAt(page, clip) {
  return meanColour(decodePng(await page.screenshot({ clip })));
}

/// Touches the window through the DevTools protocol, as a touch screen does: from `from` to `to` ([x, y]) in a few
/// moves, or a tap when they are the same point.
async function touch(popup, from, to) {
  const cdp = await popup.context().newCDPSession(popup);
  const point = (t) => [{ x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  if (from[0] !== to[0] || from[1] !== to[1]) {
    for (const t of [0.25, 0.5, 0.75, 1]) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(t) });
    }
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach().catch(() => {});
}

/// One input into a viewer window: a number clicks at that x, a text presses that key, { tap: x } taps at that x
/// and { swipe: [[x, y], [x, y]] } swipes; clicks and taps go to the middle height `y`.
async function sendInput(popup, input, y) {
  if (typeof input === 'number') return popup.mouse.click(input, y);
  if (typeof input === 'string') return popup.keyboard.press(input);
  if ('tap' in input) return touch(popup, [input.tap, y], [input.tap, y]);
  return touch(popup, ...input.swipe);
}

function describeInput(input) {
  if (typeof input === 'number') return `click at x ${input}`;
  if (typeof input === 'string') return `key ${input}`;
  return 'tap' in input ? `tap at x ${input.tap}` : `swipe ${JSON.stringify(input.swipe)}`;
}

// Gives an input to a viewer window and tells what followed within `timeout` milliseconds: 'load' (a page
// loaded, the same one included), 'close' (the window closed) or 'nothing'.
async function outcomeOf(popup, input, y, timeout = 3000) {
  const outcome = Promise.race([
    popup.waitForEvent('load', { timeout: timeout }).then(() => 'load'),
    popup.waitForEvent('close', { timeout: timeout }).then(() => 'close'),
  ]).catch(() => (popup.isClosed() ? 'close' : 'nothing'));
  await sendInput(popup, input, y).catch((e) => {
    if (!popup.isClosed()) throw e;
  });
  return outcome;
}

/// What the viewer window shows: its address, name, size and picture.
async function viewerState(popup) {
  return popup.evaluate(() => {
    const picture = document.images.namedItem('Bild1');
    return {
      name: window.name,
      search: location.search,
      inner: [innerWidth, innerHeight],
      src: picture?.currentSrc,
      natural: picture ? [picture.naturalWidth, picture.naturalHeight] : null,
      size: picture ? [picture.width, picture.height] : null,
      areas: [...document.querySelectorAll('map[name="picture"] area')].map((a) =>
        [a.shape, a.coords, a.getAttribute('href'), a.title, a.alt]),
    };
  });
}

/// Fails unless a screenshot of a viewer in a frame of W x H shows the picture in the proportions of its file
/// (`fileSize`, upright) within 3 %, as large as fits and centred, with its colour; returns where it stands.
function assertPictureFitted(png, W, H, fileSize, colour, what) {
  const box = pictureBox(png);
  assert.ok(box, `${what}: no picture on screen`);
  const actual = box.width / box.height, expected = fileSize.width / fileSize.height;
  assert.ok(Math.abs(actual / expected - 1) <= 0.03,
    `${what}: shown ${box.width} x ${box.height}, the file is ${fileSize.width} x ${fileSize.height}`);
  // Headless Chromium's window may be a pixel short of H.
  const height = Math.min(H, png.height);
  assert.ok(box.width >= W - 2 || box.height >= height - 2,
    `${what}: ${box.width} x ${box.height} does not fill ${W} x ${H}`);
  assert.ok(Math.abs(box.x - (W - box.width) / 2) <= 2 && Math.abs(box.y - (height - box.height) / 2) <= 2,
    `${what}: not centred: at ${box.x}, ${box.y}`);
  const centre = { x: box.x + Math.floor(box.width / 2) - 10, y: box.y + Math.floor(box.height / 2) - 10 };
  const patch = [];
  for (let y = centre.y; y < centre.y + 20; ++y) {
    for (let x = centre.x; x < centre.x + 20; ++x) patch.push(png.pixel(x, y));
  }
  assertColour([0, 1, 2].map((k) => Math.round(patch.reduce((s, p) => s + p[k], 0) / patch.length)), colour, what);
  return box;
}

/// Fails unless the viewer shows picture `index` of the gallery's order in the gallery's frame: the file that the
/// settings name (original, resized or stamped copy), loaded, in its own proportions with that file's colour on
/// screen, and the three areas over it as shown: its left quarter back, its middle half closing, its right quarter
/// on, the bands beside it with the quarter next to them.
async function assertViewerShows(popup, gallery, order, index) {
  const z = await viewerState(popup);
  const W = gallery.width, H = gallery.height;
  assert.equal(z.search, `?${index}&${W}&${H}`);
  const name = order[index];
  const file = path.join(gallery.dir, gallery.shownFile(name));
  assert.equal(fileURLToPath(z.src), file, `picture ${index} (${name}) shows another file`);
  assert.ok(fs.existsSync(file), `${file} was not made`);
  const fileSize = pictureSize(file);
  assert.deepEqual(z.natural, [fileSize.width, fileSize.height], `${file} did not load as itself`);
  assert.deepEqual(z.size, [W, H]);
  const box = assertPictureFitted(decodePng(await popup.screenshot()), W, H, fileSize, colourOf(gallery, name),
    `viewer of ${name}`);
  const [back, closing, forward] = z.areas.map((a) => a[1].split(',').map(Number));
  // Quarters in whole pixels, as the frame's own: the middle half is three times the left quarter.
  const quarter = Math.floor(box.width / 4);
  assert.ok(back[0] === 0 && Math.abs(back[2] + 1 - box.x - quarter) <= 2 &&
    closing[0] === back[2] + 1 && Math.abs(closing[2] - box.x - 3 * quarter) <= 2 &&
    forward[0] === closing[2] + 1 && forward[2] === W &&
    [back, closing, forward].every((r) => r[1] === 0 && r[3] === H),
  `viewer of ${name}: areas ${z.areas.map((a) => a[1]).join(' | ')} over the picture at x ${box.x} to ` +
    `${box.x + box.width - 1}`);
}

async function popupClosed(page) {
  await page.waitForFunction(() => !window.NeuesFenster || window.NeuesFenster.closed);
}

/// Clicks the thumbnail at position p (from 1) on the gallery's index page and returns the new viewer window.
async function openThumbnail(page, p) {
  await popupClosed(page);
  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    page.locator('td a > img').nth(p - 1).click(),
  ]);
  await popup.waitForLoadState('load');
  return popup;
}

async function closePopup(page, popup) {
  if (!popup.isClosed()) await popup.close();
  await popupClosed(page);
}

async function checkIndex(browser, gallery) {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1000, height: 700 });
  const address = pathToFileURL(path.join(gallery.dir, 'index.htm')).href;
  await page.goto(address);
  const what = `gallery "${gallery.folder}"`;
  let order = [];

  await check(`${what}, index: title and heading`, async () => {
    assert.equal(await page.title(), gallery.title);
    assert.equal(await page.locator('h1').innerText(), gallery.title);
  });

  await check(`${what}, index: one cell per picture, labelled in rows of ${gallery.columns}, names as typed`,
    async () => {
    const cells = await page.evaluate(() => [...document.querySelectorAll('td')]
      .filter((td) => td.querySelector('a > img'))
      .map((td) => ({
        label: td.firstChild.textContent.trim(),
        alt: td.querySelector('img').alt,
        text: td.lastChild.textContent.trim(),
        tableRow: [...td.closest('table').rows].indexOf(td.parentElement),
      })));
    order = cells.map((z) => z.alt);
    assert.deepEqual([...order].sort(), gallery.pictures.map(([n]) => n).sort());
    cells.forEach((z, i) => {
      const row = Math.floor(i / gallery.columns);
      assert.equal(z.label, String.fromCharCode(65 + row) + String(i % gallery.columns + 1), `cell ${i + 1}`);
      assert.equal(z.text, z.alt.trim(), `cell ${i + 1} names its picture`);
      const first = cells[row * gallery.columns];
      assert.equal(z.tableRow, first.tableRow, `cell ${i + 1} stands in the row of ${first.label}`);
      if (i > 0 && i % gallery.columns === 0) {
        assert.ok(z.tableRow > cells[i - 1].tableRow, `cell ${i + 1} starts a row`);
      }
    });
  });

  await check(`${what}, index: every thumbnail loaded, at most 120 x 120, the right one`, async () => {
    const pictures = await page.evaluate(() => [...document.querySelectorAll('td a > img')].map((img) => ({
      alt: img.alt, src: img.src, complete: img.complete,
      natural: [img.naturalWidth, img.naturalHeight], size: [img.width, img.height],
    })));
    assert.equal(pictures.length, gallery.pictures.length);
    const failures = [];
    for (const [i, b] of pictures.entries()) {
      try {
        assert.equal(fileURLToPath(b.src), path.join(gallery.dir, thumbnailName(b.alt)), `thumbnail of ${b.alt}`);
        assert.ok(b.complete && b.natural[0] > 0 && b.natural[1] > 0, `thumbnail of ${b.alt} did not load: ${b.src}`);
        assert.ok(Math.max(...b.natural, ...b.size) <= 120, `thumbnail of ${b.alt} is ${b.natural.join(' x ')}`);
        const png = decodePng(await page.locator('td a > img').nth(i).screenshot());
        assertColour(meanColour(png), colourOf(gallery, b.alt), `thumbnail of ${b.alt}`);
      } catch (e) {
        failures.push(oneLine(e));
      }
    }
    assert.deepEqual(failures, []);
  });

  await check(`${what}, index: the film-strip rows show film.gif`, async () => {
    const strip = await page.evaluate(async () => {
      const cells = [...document.querySelectorAll('td[background]')];
      const urls = [...new Set(cells.map((td) => getComputedStyle(td).backgroundImage))];
      const loaded = await Promise.all(urls.map(async (u) => {
        const img = new Image();
        img.src = u.replace(/^url\("(.*)"\)$/, '$1');
        await img.decode().catch(() => {});
        return [img.src, img.naturalWidth, img.naturalHeight];
      }));
      return { count: cells.length, loaded };
    });
    const rows = Math.ceil(gallery.pictures.length / gallery.columns);
    assert.equal(strip.count, 2 * rows, 'a film row above and below every row of cells');
    assert.equal(strip.loaded.length, 1);
    const [src, w, h] = strip.loaded[0];
    assert.equal(fileURLToPath(src), path.join(gallery.dir, 'film.gif'));
    assert.deepEqual([w, h], [16, 15], 'film.gif did not load');
    // The perforation is seen: light holes on the dark strip.
    const png = decodePng(await page.locator('td[background]').first().screenshot());
    const levels = [];
    for (let y = 0; y < png.height; ++y) for (let x = 0; x < png.width; ++x) levels.push(png.pixel(x, y)[1]);
    assert.ok(Math.max(...levels) - Math.min(...levels) > 100, 'the film row shows no pattern');
  });

  await check(`${what}, index: a click on each thumbnail opens "Picture" at ${gallery.width} x ${gallery.height} ` +
    'with that picture', async () => {
    const W = gallery.width, H = gallery.height;
    const failures = [];
    for (let p = 1; p <= order.length; ++p) {
      const popup = await openThumbnail(page, p);
      try {
        const call = await page.evaluate(() => window.quillmoraOpenCalls.at(-1));
        assert.deepEqual(call, [`picture.htm?${p - 1}&${W}&${H}`, 'Picture', `width=${W},height=${H},resizable=no`]);
        const z = await viewerState(popup);
        assert.equal(z.name, 'Picture');
        // Headless Chromium gives a window opened with height=H a content area of H - 1 (about:blank as well).
        assert.ok(z.inner[0] === W && (z.inner[1] === H || z.inner[1] === H - 1),
          `window of ${z.inner.join(' x ')}`);
        await assertViewerShows(popup, gallery, order, p - 1);
      } catch (e) {
        failures.push(`thumbnail ${p} (${order[p - 1]}): ${oneLine(e)}`);
      } finally {
        await closePopup(page, popup);
      }
    }
    assert.deepEqual(failures, []);
  });

  return { page, order };
}

/// Walks the viewer with inputs (see `sendInput`) and checks each outcome: 'prev', 'next', 'first', 'last', 'same'
/// (the page loads again with its picture), 'stay' (nothing happens) or 'close'.
async function checkStepping(page, gallery, order, start, steps) {
  const W = gallery.width, H = gallery.height;
  let popup = await openThumbnail(page, start + 1);
  let index = start;
  try {
    for (const [input, expected] of steps) {
      if (popup.isClosed()) {
        await popupClosed(page);
        popup = await openThumbnail(page, index + 1);
      }
      const where = `${describeInput(input)} on picture ${index}`;
      // Nothing should follow a 'stay': a second and a half is long enough for a page to start loading.
      const outcome = await outcomeOf(popup, input, Math.floor(H / 2), expected === 'stay' ? 1500 : 3000);
      if (expected === 'close') {
        assert.equal(outcome, 'close', `${where}: window not closed`);
        continue;
      }
      assert.equal(outcome, expected === 'stay' ? 'nothing' : 'load', `${where}: ${outcome}`);
      index = { prev: index - 1, next: index + 1, first: 0, last: order.length - 1 }[expected] ?? index;
      await assertViewerShows(popup, gallery, order, index);
      const back = Math.max(index - 1, 0), forward = Math.min(index + 1, order.length - 1);
      const { areas } = await viewerState(popup);
      assert.deepEqual(areas.map(([shape, , ...rest]) => [shape, ...rest]), [
        ['rect', `picture.htm?${back}&${W}&${H}`, 'vorheriges Bild', 'zurück'],
        ['rect', 'javascript:window.close()', CLOSE_TITLE, 'schließen'],
        ['rect', `picture.htm?${forward}&${W}&${H}`, 'naechstes Bild', 'weiter'],
      ], `${where}: the areas`);
      // A picture that fills the frame's width keeps the areas of the frame.
      const { width, height } = pictureSize(path.join(gallery.dir, gallery.shownFile(order[index])));
      if (width / height >= W / H) {
        const quarter = Math.floor(W / 4), threeQuarters = quarter * 3;
        assert.deepEqual(areas.map((a) => a[1]), [`0,0,${quarter - 1},${H}`, `${quarter},0,${threeQuarters},${H}`,
          `${threeQuarters + 1},0,${W},${H}`], `${where}: the areas of a picture as wide as the frame`);
      }
    }
  } finally {
    await closePopup(page, popup);
  }
}

async function checkViewerWithoutQuery(page) {
  await popupClosed(page);
  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    page.evaluate(() => { window.NeuesFenster = window.open('picture.htm', 'Picture'); }),
  ]);
  await popup.waitForLoadState('load');
  const z = await popup.evaluate(() => {
    const picture = document.images.namedItem('Bild1');
    return {
      pictures: document.images.length,
      src: picture.src, natural: picture.naturalWidth, size: [picture.width, picture.height], title: picture.title,
      link: picture.parentElement.tagName === 'A' ? picture.parentElement.getAttribute('href') : null,
    };
  });
  assert.equal(z.pictures, 1);
  assert.equal(path.basename(fileURLToPath(z.src)), 'blank.gif');
  assert.ok(z.natural > 0, 'blank.gif did not load');
  assert.deepEqual(z.size, [800, 600]);
  assert.equal(z.title, CLOSE_TITLE);
  assert.equal(z.link, 'javascript:window.close()');
  assert.equal(await outcomeOf(popup, 400, 300), 'close', 'a click on blank.gif does not close the window');
  await popupClosed(page);
}

async function checkAttacks(browser, gallery, order) {
  const page = await browser.newPage();
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  const base = pathToFileURL(path.join(gallery.dir, 'picture.htm')).href;
  const structure = () => page.evaluate(() => ({
    elements: [...document.querySelectorAll('*')].map((e) => e.tagName).join(' '),
    scripts: document.scripts.length,
    text: document.body.innerText.trim(),
    src: document.images[0]?.currentSrc,
    hrefs: [...document.querySelectorAll('area')].map((a) => a.getAttribute('href')),
    evil: window.evil,
  }));
  await page.goto(`${base}?1&640&480`);
  const clean = await structure();

  const value = (n) => `1"><script>window.evil=${n}</script><img src=x onerror="window.evil=${n}">'<b>${n}</b>`;
  const attacks = [
    `${value(1)}&${value(2)}&${value(3)}`,
    `0'><svg onload=alert(4)>&640' onmouseover='alert(5)&480"><iframe src="javascript:alert(6)">`,
    encodeURIComponent(value(7)) + '&' + encodeURIComponent(value(8)) + '&' + encodeURIComponent(value(9)),
    `<script>alert(10)</script>&<script>alert(11)</script>&<script>alert(12)</script>`,
    `constructor&640&480`,
    `99&640&480`,
    `-7&640&480`,
  ];
  for (const query of attacks) {
    await page.goto(`${base}?${query}`);
    const z = await structure();
    const what = `query ${JSON.stringify(query)}`;
    assert.equal(z.elements, clean.elements, `${what} changed the page's elements`);
    assert.equal(z.scripts, clean.scripts, what);
    assert.equal(z.text, '', `${what} shows text`);
    assert.equal(z.evil, undefined, `${what} ran a script`);
    const picture = path.basename(fileURLToPath(z.src));
    assert.ok(order.includes(picture), `${what} shows ${picture}, no picture of the list`);
    for (const href of z.hrefs) {
      assert.match(href, /^(picture\.htm\?\d+&\d+&\d+|javascript:window\.close\(\))$/, `${what}: area link ${href}`);
    }
    const key = picture === order.at(-1) ? 'ArrowLeft' : 'ArrowRight';
    await Promise.all([page.waitForEvent('load'), page.keyboard.press(key)]);
    assert.match(new URL(page.url()).search, /^\?\d+&\d+&\d+$/, `${what}: ${key} led to ${page.url()}`);
    assert.equal((await structure()).elements, clean.elements, `${what}: ${key} led to another page`);
  }
  // The number is held to the list: far past the end shows the last picture, below 0 the first.
  await page.goto(`${base}?99&640&480`);
  assert.equal(path.basename(fileURLToPath((await structure()).src)), order.at(-1));
  await page.goto(`${base}?-7&640&480`);
  assert.equal(path.basename(fileURLToPath((await structure()).src)), order[0]);
  await page.waitForTimeout(200);
  assert.deepEqual(dialogs, [], 'a crafted query opened a dialog');
  await page.close();
}

/// Fails unless the viewer at each index loads the given neighbours' files ahead, without any input.
async function checkPreload(browser, gallery, order, cases) {
  const base = pathToFileURL(path.join(gallery.dir, 'picture.htm')).href;
  const failures = [];
  for (const [index, neighbours] of cases) {
    const page = await browser.newPage();
    const loaded = new Set();
    page.on('requestfinished', (r) => loaded.add(fileURLToPath(r.url())));
    await page.goto(`${base}?${index}&${gallery.width}&${gallery.height}`);
    const files = neighbours.map((k) => path.join(gallery.dir, gallery.shownFile(order[k])));
    for (let tries = 0; tries < 50 && !files.every((d) => loaded.has(d)); ++tries) {
      await page.waitForTimeout(100);
    }
    const missing = files.filter((d) => !loaded.has(d)).map((d) => path.basename(d));
    if (missing.length > 0) failures.push(`picture ${index}: ${missing.join(', ')} not loaded ahead`);
    await page.close();
  }
  assert.deepEqual(failures, []);
}

async function checkOverview(browser, parent) {
  const page = await browser.newPage();
  const address = pathToFileURL(path.join(parent, 'index.htm')).href;
  await page.goto(address);

  await check('overview: title, heading and the tree images', async () => {
    assert.equal(await page.title(), OVERVIEW_TITLE);
    assert.equal(await page.locator('h1').innerText(), OVERVIEW_TITLE);
    const tree = await page.evaluate(() => [...document.querySelectorAll('img[alt="Linie"], img[alt="Abzw"]')]
      .map((img) => [img.alt, img.src, img.naturalWidth, img.naturalHeight]));
    assert.equal(tree.length, 2 * GALLERIES.length);
    for (const [alt, src, w, h] of tree) {
      const file = alt === 'Linie' ? 'linie.gif' : 'abzw.gif';
      assert.equal(fileURLToPath(src), path.join(parent, file));
      assert.deepEqual([w, h], alt === 'Linie' ? [60, 35] : [60, 60], `${file} did not load`);
    }
  });

  for (const gallery of GALLERIES) {
    await check(`overview: "${gallery.folder}" with its title, up to five thumbnails and "weiter ..."`, async () => {
      const block = await page.evaluate((title) => {
        const links = [...document.querySelectorAll('a')].filter((a) => a.querySelector('b')?.textContent === title);
        if (links.length !== 1) return { links: links.length };
        const tableRow = links[0].closest('tr').nextElementSibling;
        return {
          links: 1,
          href: links[0].href,
          pictures: [...tableRow.querySelectorAll('img')].filter((img) => img.alt !== 'Abzw')
            .map((img) => [img.src, img.complete, img.naturalWidth]),
          forward: [...tableRow.querySelectorAll('a')].map((a) => [a.textContent, a.href]),
        };
      }, gallery.title);
      assert.equal(block.links, 1, `links with the title ${gallery.title}`);
      const target = path.join(gallery.dir, 'index.htm');
      assert.equal(fileURLToPath(block.href), target);
      assert.equal(block.pictures.length, Math.min(gallery.pictures.length, 5));
      const thumbnails = new Set(gallery.pictures.map(([n]) => path.join(gallery.dir, thumbnailName(n))));
      for (const [src, complete, w] of block.pictures) {
        assert.ok(thumbnails.has(fileURLToPath(src)), `${src} is no thumbnail of the gallery`);
        assert.ok(complete && w > 0, `${src} did not load`);
      }
      assert.equal(new Set(block.pictures.map(([src]) => src)).size, block.pictures.length, 'a thumbnail twice');
      assert.equal(block.forward.length, 1);
      assert.equal(block.forward[0][0], 'weiter ...');
      assert.equal(fileURLToPath(block.forward[0][1]), target);

      const titleLink = page.locator(`a:has(b:text-is("${gallery.title}"))`);
      const forwardLink = page.locator(`tr:has(b:text-is("${gallery.title}")) + tr a`);
      for (const link of [titleLink, forwardLink]) {
        await Promise.all([page.waitForURL((u) => u.href !== address), link.click()]);
        assert.equal(fileURLToPath(page.url()), target);
        assert.equal(await page.title(), gallery.title, 'the link led to another page');
        assert.equal(await page.locator('td a > img').count(), gallery.pictures.length);
        await page.goto(address);
      }
    });
  }
  await page.close();
}

/// The pages in Firefox ESR, from its headless screenshots: the index page shows the film strip's black and the
/// thumbnails, and the viewer shows a landscape picture, a portrait and one turned upright by its tag, each in its
/// own proportions and centred in the frame.
async function checkFirefox(gallery, order, names) {
  const firefox = startFirefox();
  try {
    const index = decodePng(firefox.screenshot(pathToFileURL(path.join(gallery.dir, 'index.htm')).href, 800, 600));
    let black = 0;
    for (let y = 0; y < index.height; ++y) {
      for (let x = 0; x < index.width; ++x) if (Math.max(...index.pixel(x, y)) < 30) ++black;
    }
    assert.ok(black > index.width * index.height / 20, `index: only ${black} black pixels, no film strip`);
    const firstColour = rgb(colourOf(gallery, order[0]));
    let thumbPixels = 0;
    for (let y = 0; y < index.height; ++y) {
      for (let x = 0; x < index.width; ++x) {
        if (index.pixel(x, y).every((v, k) => Math.abs(v - firstColour[k]) <= 40)) ++thumbPixels;
      }
    }
    assert.ok(thumbPixels > 1000, `index: the first thumbnail (${order[0]}) is not seen`);

    const W = gallery.width, H = gallery.height;
    const failures = [];
    for (const name of names) {
      const number = order.indexOf(name);
      const address = `${pathToFileURL(path.join(gallery.dir, 'picture.htm')).href}?${number}&${W}&${H}`;
      try {
        const fileSize = pictureSize(path.join(gallery.dir, gallery.shownFile(name)));
        assertPictureFitted(decodePng(firefox.screenshot(address, W, H)), W, H, fileSize, colourOf(gallery, name),
          `viewer of ${name}`);
      } catch (e) {
        failures.push(oneLine(e));
      }
    }
    assert.deepEqual(failures, []);
  } finally {
    firefox.close();
  }
}

async function main() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-browser-'));
  let browser;
  try {
    assert.ok(program && fs.existsSync(program), `the program is missing: ${program ?? '(no path given)'}`);
    const parent = path.join(root, 'reisen');
    for (const gallery of GALLERIES) {
      gallery.dir = path.join(parent, gallery.folder);
      fs.mkdirSync(gallery.dir, { recursive: true });
      for (const [name, w, h, colour, orientation] of gallery.pictures) {
        makeJpeg(path.join(gallery.dir, name), w, h, colour);
        if (orientation) setOrientation(path.join(gallery.dir, name), orientation);
      }
      // A failed conversion leaves pictures missing; the pages are checked all the same, to show what it costs.
      await check(`gallery "${gallery.folder}": quillmora gallery ${gallery.options.join(' ')} converts every picture`,
        () => run(program, ['gallery', gallery.dir, '--title', gallery.title, ...gallery.options]));
    }
    run(program, ['overview', parent, '--title', OVERVIEW_TITLE]);

    browser = await startChromium();
    // Keeps what the pages ask window.open for, to compare with the window that Chromium makes of it.
    await browser.context.addInitScript(() => {
      const originalOpen = window.open;
      window.quillmoraOpenCalls = [];
      window.open = function (...args) {
        window.quillmoraOpenCalls.push(args.map(String));
        return originalOpen.apply(this, args);
      };
    });

    const [a, b] = GALLERIES;
    const indexA = await checkIndex(browser.context, a);
    const indexB = await checkIndex(browser.context, b);
    await checkIndex(browser.context, GALLERIES[2]);

    await check(`gallery "${a.folder}", index: "nach oben" jumps to the top`, async () => {
      const page = indexA.page;
      await page.setViewportSize({ width: 600, height: 300 });
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      assert.ok(await page.evaluate(() => window.scrollY) > 100, 'the page does not scroll');
      await page.getByText('nach oben', { exact: true }).click();
      // The anchor stands below the body's margin: the jump puts it at the window's top edge.
      await page.waitForFunction(() => Math.abs(document.anchors.namedItem('oben').getBoundingClientRect().top) < 1);
      assert.ok(await page.evaluate(() => window.scrollY) < 20);
      assert.equal(new URL(page.url()).hash, '#oben');
      await page.setViewportSize({ width: 1000, height: 700 });
    });

    const lastOfA = a.pictures.length - 1;
    await check(`gallery "${a.folder}", viewer at 640: left quarter back, right quarter on, middle closes`, () =>
      checkStepping(indexA.page, a, indexA.order, 1, [
        [0, 'prev'], [159, 'same'], [481, 'next'], ...Array(lastOfA - 1).fill([639, 'next']), [600, 'same'],
        [160, 'close'], [480, 'close'], [320, 'close'],
      ]));

    // Bucht fills the frame's width; Dach (turned by its tag) and Düne are portraits, Fels a square.
    await check(`gallery "${b.folder}", viewer at 650: areas x 0-161, 162-486, 487-650 over a picture as wide, ` +
      'over a portrait its own quarters', () =>
      checkStepping(indexB.page, b, indexB.order, 0, [
        [161, 'same'], [162, 'close'], [486, 'close'], [487, 'next'], [649, 'next'], [649, 'next'], [500, 'same'],
        [0, 'prev'], [249, 'close'], [248, 'prev'], [396, 'next'], [399, 'close'], [400, 'next'], [649, 'same'],
      ]));

    await check(`gallery "${a.folder}", viewer by keys: arrows and Page Up/Down step, Home/End, Escape closes`, () =>
      checkStepping(indexA.page, a, indexA.order, 1, [
        ['ArrowLeft', 'prev'], ['ArrowLeft', 'stay'], ['PageUp', 'stay'], ['Home', 'stay'], ['PageDown', 'next'],
        ['ArrowRight', 'next'], ['End', 'last'], ['ArrowRight', 'stay'], ['PageDown', 'stay'], ['End', 'stay'],
        ['PageUp', 'prev'], ['Control+ArrowRight', 'stay'], ['Home', 'first'], ['Escape', 'close'], ['End', 'last'],
        ['Escape', 'close'],
      ]));

    await check(`gallery "${b.folder}", viewer by touch: a swipe steps, a tap hits the areas`, () =>
      checkStepping(indexB.page, b, indexB.order, 0, [
        [{ swipe: [[200, 200], [450, 210]] }, 'stay'], [{ swipe: [[450, 200], [200, 190]] }, 'next'],
        [{ swipe: [[300, 100], [340, 400]] }, 'stay'], [{ swipe: [[600, 200], [100, 200]] }, 'next'],
        [{ swipe: [[600, 200], [100, 200]] }, 'next'], [{ swipe: [[500, 200], [250, 200]] }, 'stay'],
        [{ swipe: [[100, 300], [400, 300]] }, 'prev'], [{ tap: 600 }, 'next'], [{ tap: 600 }, 'same'],
        [{ tap: 50 }, 'prev'], [{ tap: 325 }, 'close'],
      ]));

    await check(`gallery "${a.folder}", viewer: the neighbouring pictures load ahead`, () =>
      checkPreload(browser.context, a, indexA.order,
        [[3, [2, 4]], [0, [1]], [lastOfA, [lastOfA - 1]]]));

    await check('viewer without a query: blank.gif at 800 x 600, a link that closes the window', () =>
      checkViewerWithoutQuery(indexA.page));

    await check('viewer: crafted queries add no element, run no script and show no text', () =>
      checkAttacks(browser.context, a, indexA.order.map(a.shownFile)));

    await checkOverview(browser.context, parent);

    await check(`Firefox: gallery "${a.folder}", the index and a landscape, a portrait and a turned picture`, () =>
      checkFirefox(a, indexA.order, ['zeta.jpg', '50%.jpg', 'gedreht.jpg']));
    await check(`Firefox: gallery "${b.folder}", copies of a landscape, a portrait and a turned picture`, () =>
      checkFirefox(b, indexB.order, ['Bucht.jpg', 'Düne #2.jpg', 'Dach.jpg']));
  } catch (e) {
    failed += 1;
    console.log(`FAIL the browser tests could not run\n     ${String(e.stack ?? e).split('\n').slice(0, 12).join('\n     ')}`);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}

await main();
