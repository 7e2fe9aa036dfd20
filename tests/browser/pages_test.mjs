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
const GALERIEN = [
  {
    ordner: "Peter's Party",
    titel: 'Grüße aus Köln',
    optionen: ['--columns', '3'],
    spalten: 3, breite: 640, hoehe: 480,
    zeigt: (name) => name,
    bilder: [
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
    ordner: 'Reise über Land',
    titel: 'Reise über Land',
    optionen: ['--columns', '2', '--width', '650', '--ratio', '3:2', '--resize'],
    spalten: 2, breite: 650, hoehe: 436,
    zeigt: (name) => name.replaceAll('.', '_a.'),
    bilder: [
      ['Bucht.jpg', 300, 200, '#208040'],
      ['Dach.jpg', 240, 160, '#b0b020', 6],
      ['Düne #2.jpg', 180, 260, '#8080f0'],
      ['Fels.jpg', 200, 200, '#804020'],
    ],
  },
  {
    ordner: ' png:Stempel',
    titel: 'Mit Stempel',
    optionen: ['--copyright', 'Anna Beispiel'],
    spalten: 5, breite: 640, hoehe: 480,
    zeigt: (name) => name.replaceAll('.', '_c.'),
    bilder: [
      ['100% Sonne.jpg', 210, 150, '#f0c000'],
      ['Urlaub [2].jpg', 200, 160, '#f06060'],
      ["Anna's Hund.jpg", 150, 210, '#a00060'],
      ['Nacht&Tag.jpg', 230, 170, '#3030a0'],
      ['x1.jpg', 170, 130, '#60a0a0'],
      ['x2.jpg', 190, 140, '#a06000'],
    ],
  },
];
const UEBERSICHT_TITEL = 'Unsere Reisen';
const SCHLIESSEN = 'Klicken um das Fenster zu schliessen';

/// One line for a failure inside a loop of cases.
function kurz(e) {
  if (!(e instanceof assert.AssertionError) || e.operator === 'fail' || e.operator === '==') {
    return e.message.split('\n')[0];
  }
  const werte = `expected ${JSON.stringify(e.expected)}, got ${JSON.stringify(e.actual)}`;
  return e.generatedMessage ? werte : `${e.message.split('\n')[0]}: ${werte}`;
}

function farbeVon(galerie, name) {
  const bild = galerie.bilder.find(([n]) => n === name);
  assert.ok(bild, `no test picture named ${JSON.stringify(name)}`);
  return bild[3];
}

function thumbnailName(name) {
  return name.replaceAll('.', '_t.');
}

/// Fails unless the colour is within a JPEG's error of the expected one.
function assertFarbe(ist, soll, was) {
  const erwartet = rgb(soll);
  const abstand = Math.max(...ist.map((v, k) => Math.abs(v - erwartet[k])));
  assert.ok(abstand <= 40, `${was}: colour ${JSON.stringify(ist)}, expected about ${JSON.stringify(erwartet)} (${soll})`);
}

async function farbeAuf(seite, clip) {
  return meanColour(decodePng(await seite.screenshot({ clip })));
}

/// Touches the window through the DevTools protocol, as a touch screen does: from `von` to `bis` ([x, y]) in a few
/// moves, or a tap when they are the same point.
async function beruehren(fenster, von, bis) {
  const cdp = await fenster.context().newCDPSession(fenster);
  const punkt = (t) => [{ x: von[0] + (bis[0] - von[0]) * t, y: von[1] + (bis[1] - von[1]) * t }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: punkt(0) });
  if (von[0] !== bis[0] || von[1] !== bis[1]) {
    for (const t of [0.25, 0.5, 0.75, 1]) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: punkt(t) });
    }
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach().catch(() => {});
}

/// One input into a viewer window: a number clicks at that x, a text presses that key, { tipp: x } taps at that x
/// and { wisch: [[x, y], [x, y]] } swipes; clicks and taps go to the middle height `y`.
async function eingeben(fenster, eingabe, y) {
  if (typeof eingabe === 'number') return fenster.mouse.click(eingabe, y);
  if (typeof eingabe === 'string') return fenster.keyboard.press(eingabe);
  if ('tipp' in eingabe) return beruehren(fenster, [eingabe.tipp, y], [eingabe.tipp, y]);
  return beruehren(fenster, ...eingabe.wisch);
}

function eingabeText(eingabe) {
  if (typeof eingabe === 'number') return `click at x ${eingabe}`;
  if (typeof eingabe === 'string') return `key ${eingabe}`;
  return 'tipp' in eingabe ? `tap at x ${eingabe.tipp}` : `swipe ${JSON.stringify(eingabe.wisch)}`;
}

// Gives an input to a viewer window and tells what followed within `warten` milliseconds: 'load' (a page
// loaded, the same one included), 'close' (the window closed) or 'nothing'.
async function folgeVon(fenster, eingabe, y, warten = 3000) {
  const folge = Promise.race([
    fenster.waitForEvent('load', { timeout: warten }).then(() => 'load'),
    fenster.waitForEvent('close', { timeout: warten }).then(() => 'close'),
  ]).catch(() => (fenster.isClosed() ? 'close' : 'nothing'));
  await eingeben(fenster, eingabe, y).catch((e) => {
    if (!fenster.isClosed()) throw e;
  });
  return folge;
}

/// What the viewer window shows: its address, name, size and picture.
async function viewerZustand(fenster) {
  return fenster.evaluate(() => {
    const bild = document.images.namedItem('Bild1');
    return {
      name: window.name,
      search: location.search,
      innen: [innerWidth, innerHeight],
      src: bild?.currentSrc,
      natur: bild ? [bild.naturalWidth, bild.naturalHeight] : null,
      groesse: bild ? [bild.width, bild.height] : null,
      areas: [...document.querySelectorAll('map[name="picture"] area')].map((a) =>
        [a.shape, a.coords, a.getAttribute('href'), a.title, a.alt]),
    };
  });
}

/// Fails unless a screenshot of a viewer in a frame of W x H shows the picture in the proportions of its file
/// (`soll`, upright) within 3 %, as large as fits and centred, with its colour; returns where it stands.
function assertBildEingepasst(png, W, H, soll, farbe, was) {
  const box = pictureBox(png);
  assert.ok(box, `${was}: no picture on screen`);
  const ist = box.width / box.height, erwartet = soll.width / soll.height;
  assert.ok(Math.abs(ist / erwartet - 1) <= 0.03,
    `${was}: shown ${box.width} x ${box.height}, the file is ${soll.width} x ${soll.height}`);
  // Headless Chromium's window may be a pixel short of H.
  const hoehe = Math.min(H, png.height);
  assert.ok(box.width >= W - 2 || box.height >= hoehe - 2,
    `${was}: ${box.width} x ${box.height} does not fill ${W} x ${H}`);
  assert.ok(Math.abs(box.x - (W - box.width) / 2) <= 2 && Math.abs(box.y - (hoehe - box.height) / 2) <= 2,
    `${was}: not centred: at ${box.x}, ${box.y}`);
  const mitte = { x: box.x + Math.floor(box.width / 2) - 10, y: box.y + Math.floor(box.height / 2) - 10 };
  const flaeche = [];
  for (let y = mitte.y; y < mitte.y + 20; ++y) {
    for (let x = mitte.x; x < mitte.x + 20; ++x) flaeche.push(png.pixel(x, y));
  }
  assertFarbe([0, 1, 2].map((k) => Math.round(flaeche.reduce((s, p) => s + p[k], 0) / flaeche.length)), farbe, was);
  return box;
}

/// Fails unless the viewer shows picture `index` of the gallery's order in the gallery's frame: the file that the
/// settings name (original, resized or stamped copy), loaded, in its own proportions with that file's colour on
/// screen, and the three areas over it as shown: its left quarter back, its middle half closing, its right quarter
/// on, the bands beside it with the quarter next to them.
async function assertViewerZeigt(fenster, galerie, reihenfolge, index) {
  const z = await viewerZustand(fenster);
  const W = galerie.breite, H = galerie.hoehe;
  assert.equal(z.search, `?${index}&${W}&${H}`);
  const name = reihenfolge[index];
  const datei = path.join(galerie.pfad, galerie.zeigt(name));
  assert.equal(fileURLToPath(z.src), datei, `picture ${index} (${name}) shows another file`);
  assert.ok(fs.existsSync(datei), `${datei} was not made`);
  const soll = pictureSize(datei);
  assert.deepEqual(z.natur, [soll.width, soll.height], `${datei} did not load as itself`);
  assert.deepEqual(z.groesse, [W, H]);
  const box = assertBildEingepasst(decodePng(await fenster.screenshot()), W, H, soll, farbeVon(galerie, name),
    `viewer of ${name}`);
  const [zurueck, schliessen, weiter] = z.areas.map((a) => a[1].split(',').map(Number));
  // Quarters in whole pixels, as the frame's own: the middle half is three times the left quarter.
  const viertel = Math.floor(box.width / 4);
  assert.ok(zurueck[0] === 0 && Math.abs(zurueck[2] + 1 - box.x - viertel) <= 2 &&
    schliessen[0] === zurueck[2] + 1 && Math.abs(schliessen[2] - box.x - 3 * viertel) <= 2 &&
    weiter[0] === schliessen[2] + 1 && weiter[2] === W &&
    [zurueck, schliessen, weiter].every((r) => r[1] === 0 && r[3] === H),
  `viewer of ${name}: areas ${z.areas.map((a) => a[1]).join(' | ')} over the picture at x ${box.x} to ` +
    `${box.x + box.width - 1}`);
}

async function fensterZu(seite) {
  await seite.waitForFunction(() => !window.NeuesFenster || window.NeuesFenster.closed);
}

/// Clicks the thumbnail at position p (from 1) on the gallery's index page and returns the new viewer window.
async function thumbnailOeffnen(seite, p) {
  await fensterZu(seite);
  const [fenster] = await Promise.all([
    seite.waitForEvent('popup'),
    seite.locator('td a > img').nth(p - 1).click(),
  ]);
  await fenster.waitForLoadState('load');
  return fenster;
}

async function fensterSchliessen(seite, fenster) {
  if (!fenster.isClosed()) await fenster.close();
  await fensterZu(seite);
}

async function pruefeIndex(browser, galerie) {
  const seite = await browser.newPage();
  await seite.setViewportSize({ width: 1000, height: 700 });
  const adresse = pathToFileURL(path.join(galerie.pfad, 'index.htm')).href;
  await seite.goto(adresse);
  const was = `gallery "${galerie.ordner}"`;
  let reihenfolge = [];

  await check(`${was}, index: title and heading`, async () => {
    assert.equal(await seite.title(), galerie.titel);
    assert.equal(await seite.locator('h1').innerText(), galerie.titel);
  });

  await check(`${was}, index: one cell per picture, labelled in rows of ${galerie.spalten}, names as typed`, async () => {
    const zellen = await seite.evaluate(() => [...document.querySelectorAll('td')]
      .filter((td) => td.querySelector('a > img'))
      .map((td) => ({
        label: td.firstChild.textContent.trim(),
        alt: td.querySelector('img').alt,
        text: td.lastChild.textContent.trim(),
        zeile: [...td.closest('table').rows].indexOf(td.parentElement),
      })));
    reihenfolge = zellen.map((z) => z.alt);
    assert.deepEqual([...reihenfolge].sort(), galerie.bilder.map(([n]) => n).sort());
    zellen.forEach((z, i) => {
      const reihe = Math.floor(i / galerie.spalten);
      assert.equal(z.label, String.fromCharCode(65 + reihe) + String(i % galerie.spalten + 1), `cell ${i + 1}`);
      assert.equal(z.text, z.alt.trim(), `cell ${i + 1} names its picture`);
      const erste = zellen[reihe * galerie.spalten];
      assert.equal(z.zeile, erste.zeile, `cell ${i + 1} stands in the row of ${erste.label}`);
      if (i > 0 && i % galerie.spalten === 0) assert.ok(z.zeile > zellen[i - 1].zeile, `cell ${i + 1} starts a row`);
    });
  });

  await check(`${was}, index: every thumbnail loaded, at most 120 x 120, the right one`, async () => {
    const bilder = await seite.evaluate(() => [...document.querySelectorAll('td a > img')].map((img) => ({
      alt: img.alt, src: img.src, complete: img.complete,
      natur: [img.naturalWidth, img.naturalHeight], groesse: [img.width, img.height],
    })));
    assert.equal(bilder.length, galerie.bilder.length);
    const fehler = [];
    for (const [i, b] of bilder.entries()) {
      try {
        assert.equal(fileURLToPath(b.src), path.join(galerie.pfad, thumbnailName(b.alt)), `thumbnail of ${b.alt}`);
        assert.ok(b.complete && b.natur[0] > 0 && b.natur[1] > 0, `thumbnail of ${b.alt} did not load: ${b.src}`);
        assert.ok(Math.max(...b.natur, ...b.groesse) <= 120, `thumbnail of ${b.alt} is ${b.natur.join(' x ')}`);
        const png = decodePng(await seite.locator('td a > img').nth(i).screenshot());
        assertFarbe(meanColour(png), farbeVon(galerie, b.alt), `thumbnail of ${b.alt}`);
      } catch (e) {
        fehler.push(kurz(e));
      }
    }
    assert.deepEqual(fehler, []);
  });

  await check(`${was}, index: the film-strip rows show film.gif`, async () => {
    const streifen = await seite.evaluate(async () => {
      const zellen = [...document.querySelectorAll('td[background]')];
      const urls = [...new Set(zellen.map((td) => getComputedStyle(td).backgroundImage))];
      const geladen = await Promise.all(urls.map(async (u) => {
        const img = new Image();
        img.src = u.replace(/^url\("(.*)"\)$/, '$1');
        await img.decode().catch(() => {});
        return [img.src, img.naturalWidth, img.naturalHeight];
      }));
      return { anzahl: zellen.length, geladen };
    });
    const reihen = Math.ceil(galerie.bilder.length / galerie.spalten);
    assert.equal(streifen.anzahl, 2 * reihen, 'a film row above and below every row of cells');
    assert.equal(streifen.geladen.length, 1);
    const [src, w, h] = streifen.geladen[0];
    assert.equal(fileURLToPath(src), path.join(galerie.pfad, 'film.gif'));
    assert.deepEqual([w, h], [16, 15], 'film.gif did not load');
    // The perforation is seen: light holes on the dark strip.
    const png = decodePng(await seite.locator('td[background]').first().screenshot());
    const grau = [];
    for (let y = 0; y < png.height; ++y) for (let x = 0; x < png.width; ++x) grau.push(png.pixel(x, y)[1]);
    assert.ok(Math.max(...grau) - Math.min(...grau) > 100, 'the film row shows no pattern');
  });

  await check(`${was}, index: a click on each thumbnail opens "Picture" at ${galerie.breite} x ${galerie.hoehe} ` +
    'with that picture', async () => {
    const W = galerie.breite, H = galerie.hoehe;
    const fehler = [];
    for (let p = 1; p <= reihenfolge.length; ++p) {
      const fenster = await thumbnailOeffnen(seite, p);
      try {
        const aufruf = await seite.evaluate(() => window.quillmoraOeffnungen.at(-1));
        assert.deepEqual(aufruf, [`picture.htm?${p - 1}&${W}&${H}`, 'Picture', `width=${W},height=${H},resizable=no`]);
        const z = await viewerZustand(fenster);
        assert.equal(z.name, 'Picture');
        // Headless Chromium gives a window opened with height=H a content area of H - 1 (about:blank as well).
        assert.ok(z.innen[0] === W && (z.innen[1] === H || z.innen[1] === H - 1),
          `window of ${z.innen.join(' x ')}`);
        await assertViewerZeigt(fenster, galerie, reihenfolge, p - 1);
      } catch (e) {
        fehler.push(`thumbnail ${p} (${reihenfolge[p - 1]}): ${kurz(e)}`);
      } finally {
        await fensterSchliessen(seite, fenster);
      }
    }
    assert.deepEqual(fehler, []);
  });

  return { seite, reihenfolge };
}

/// Walks the viewer with inputs (see `eingeben`) and checks each outcome: 'prev', 'next', 'first', 'last', 'same'
/// (the page loads again with its picture), 'stay' (nothing happens) or 'close'.
async function pruefeBlaettern(seite, galerie, reihenfolge, start, schritte) {
  const W = galerie.breite, H = galerie.hoehe;
  let fenster = await thumbnailOeffnen(seite, start + 1);
  let index = start;
  try {
    for (const [eingabe, erwartet] of schritte) {
      if (fenster.isClosed()) {
        await fensterZu(seite);
        fenster = await thumbnailOeffnen(seite, index + 1);
      }
      const vorbei = `${eingabeText(eingabe)} on picture ${index}`;
      // Nothing should follow a 'stay': a second and a half is long enough for a page to start loading.
      const ausgang = await folgeVon(fenster, eingabe, Math.floor(H / 2), erwartet === 'stay' ? 1500 : 3000);
      if (erwartet === 'close') {
        assert.equal(ausgang, 'close', `${vorbei}: window not closed`);
        continue;
      }
      assert.equal(ausgang, erwartet === 'stay' ? 'nothing' : 'load', `${vorbei}: ${ausgang}`);
      index = { prev: index - 1, next: index + 1, first: 0, last: reihenfolge.length - 1 }[erwartet] ?? index;
      await assertViewerZeigt(fenster, galerie, reihenfolge, index);
      const zurueck = Math.max(index - 1, 0), weiter = Math.min(index + 1, reihenfolge.length - 1);
      const { areas } = await viewerZustand(fenster);
      assert.deepEqual(areas.map(([shape, , ...rest]) => [shape, ...rest]), [
        ['rect', `picture.htm?${zurueck}&${W}&${H}`, 'vorheriges Bild', 'zurück'],
        ['rect', 'javascript:window.close()', SCHLIESSEN, 'schließen'],
        ['rect', `picture.htm?${weiter}&${W}&${H}`, 'naechstes Bild', 'weiter'],
      ], `${vorbei}: the areas`);
      // A picture that fills the frame's width keeps the areas of the frame.
      const { width, height } = pictureSize(path.join(galerie.pfad, galerie.zeigt(reihenfolge[index])));
      if (width / height >= W / H) {
        const vor = Math.floor(W / 4), nach = vor * 3;
        assert.deepEqual(areas.map((a) => a[1]), [`0,0,${vor - 1},${H}`, `${vor},0,${nach},${H}`,
          `${nach + 1},0,${W},${H}`], `${vorbei}: the areas of a picture as wide as the frame`);
      }
    }
  } finally {
    await fensterSchliessen(seite, fenster);
  }
}

async function pruefeViewerOhneAbfrage(seite) {
  await fensterZu(seite);
  const [fenster] = await Promise.all([
    seite.waitForEvent('popup'),
    seite.evaluate(() => { window.NeuesFenster = window.open('picture.htm', 'Picture'); }),
  ]);
  await fenster.waitForLoadState('load');
  const z = await fenster.evaluate(() => {
    const bild = document.images.namedItem('Bild1');
    return {
      bilder: document.images.length,
      src: bild.src, natur: bild.naturalWidth, groesse: [bild.width, bild.height], titel: bild.title,
      link: bild.parentElement.tagName === 'A' ? bild.parentElement.getAttribute('href') : null,
    };
  });
  assert.equal(z.bilder, 1);
  assert.equal(path.basename(fileURLToPath(z.src)), 'blank.gif');
  assert.ok(z.natur > 0, 'blank.gif did not load');
  assert.deepEqual(z.groesse, [800, 600]);
  assert.equal(z.titel, SCHLIESSEN);
  assert.equal(z.link, 'javascript:window.close()');
  assert.equal(await folgeVon(fenster, 400, 300), 'close', 'a click on blank.gif does not close the window');
  await fensterZu(seite);
}

async function pruefeAngriffe(browser, galerie, reihenfolge) {
  const seite = await browser.newPage();
  const meldungen = [];
  seite.on('dialog', (d) => { meldungen.push(d.message()); d.dismiss().catch(() => {}); });
  const basis = pathToFileURL(path.join(galerie.pfad, 'picture.htm')).href;
  const aufbau = () => seite.evaluate(() => ({
    elemente: [...document.querySelectorAll('*')].map((e) => e.tagName).join(' '),
    skripte: document.scripts.length,
    text: document.body.innerText.trim(),
    src: document.images[0]?.currentSrc,
    hrefs: [...document.querySelectorAll('area')].map((a) => a.getAttribute('href')),
    boese: window.boese,
  }));
  await seite.goto(`${basis}?1&640&480`);
  const gut = await aufbau();

  const wert = (n) => `1"><script>window.boese=${n}</script><img src=x onerror="window.boese=${n}">'<b>${n}</b>`;
  const angriffe = [
    `${wert(1)}&${wert(2)}&${wert(3)}`,
    `0'><svg onload=alert(4)>&640' onmouseover='alert(5)&480"><iframe src="javascript:alert(6)">`,
    encodeURIComponent(wert(7)) + '&' + encodeURIComponent(wert(8)) + '&' + encodeURIComponent(wert(9)),
    `<script>alert(10)</script>&<script>alert(11)</script>&<script>alert(12)</script>`,
    `constructor&640&480`,
    `99&640&480`,
    `-7&640&480`,
  ];
  for (const anfrage of angriffe) {
    await seite.goto(`${basis}?${anfrage}`);
    const z = await aufbau();
    const was = `query ${JSON.stringify(anfrage)}`;
    assert.equal(z.elemente, gut.elemente, `${was} changed the page's elements`);
    assert.equal(z.skripte, gut.skripte, was);
    assert.equal(z.text, '', `${was} shows text`);
    assert.equal(z.boese, undefined, `${was} ran a script`);
    const bild = path.basename(fileURLToPath(z.src));
    assert.ok(reihenfolge.includes(bild), `${was} shows ${bild}, no picture of the list`);
    for (const href of z.hrefs) {
      assert.match(href, /^(picture\.htm\?\d+&\d+&\d+|javascript:window\.close\(\))$/, `${was}: area link ${href}`);
    }
    const taste = bild === reihenfolge.at(-1) ? 'ArrowLeft' : 'ArrowRight';
    await Promise.all([seite.waitForEvent('load'), seite.keyboard.press(taste)]);
    assert.match(new URL(seite.url()).search, /^\?\d+&\d+&\d+$/, `${was}: ${taste} led to ${seite.url()}`);
    assert.equal((await aufbau()).elemente, gut.elemente, `${was}: ${taste} led to another page`);
  }
  // The number is held to the list: far past the end shows the last picture, below 0 the first.
  await seite.goto(`${basis}?99&640&480`);
  assert.equal(path.basename(fileURLToPath((await aufbau()).src)), reihenfolge.at(-1));
  await seite.goto(`${basis}?-7&640&480`);
  assert.equal(path.basename(fileURLToPath((await aufbau()).src)), reihenfolge[0]);
  await seite.waitForTimeout(200);
  assert.deepEqual(meldungen, [], 'a crafted query opened a dialog');
  await seite.close();
}

/// Fails unless the viewer at each index loads the given neighbours' files ahead, without any input.
async function pruefeVorladen(browser, galerie, reihenfolge, faelle) {
  const basis = pathToFileURL(path.join(galerie.pfad, 'picture.htm')).href;
  const fehler = [];
  for (const [index, nachbarn] of faelle) {
    const seite = await browser.newPage();
    const geladen = new Set();
    seite.on('requestfinished', (r) => geladen.add(fileURLToPath(r.url())));
    await seite.goto(`${basis}?${index}&${galerie.breite}&${galerie.hoehe}`);
    const dateien = nachbarn.map((k) => path.join(galerie.pfad, galerie.zeigt(reihenfolge[k])));
    for (let warten = 0; warten < 50 && !dateien.every((d) => geladen.has(d)); ++warten) {
      await seite.waitForTimeout(100);
    }
    const fehlen = dateien.filter((d) => !geladen.has(d)).map((d) => path.basename(d));
    if (fehlen.length > 0) fehler.push(`picture ${index}: ${fehlen.join(', ')} not loaded ahead`);
    await seite.close();
  }
  assert.deepEqual(fehler, []);
}

async function pruefeUebersicht(browser, eltern) {
  const seite = await browser.newPage();
  const adresse = pathToFileURL(path.join(eltern, 'index.htm')).href;
  await seite.goto(adresse);

  await check('overview: title, heading and the tree images', async () => {
    assert.equal(await seite.title(), UEBERSICHT_TITEL);
    assert.equal(await seite.locator('h1').innerText(), UEBERSICHT_TITEL);
    const baum = await seite.evaluate(() => [...document.querySelectorAll('img[alt="Linie"], img[alt="Abzw"]')]
      .map((img) => [img.alt, img.src, img.naturalWidth, img.naturalHeight]));
    assert.equal(baum.length, 2 * GALERIEN.length);
    for (const [alt, src, w, h] of baum) {
      const datei = alt === 'Linie' ? 'linie.gif' : 'abzw.gif';
      assert.equal(fileURLToPath(src), path.join(eltern, datei));
      assert.deepEqual([w, h], alt === 'Linie' ? [60, 35] : [60, 60], `${datei} did not load`);
    }
  });

  for (const galerie of GALERIEN) {
    await check(`overview: "${galerie.ordner}" with its title, up to five thumbnails and "weiter ..."`, async () => {
      const block = await seite.evaluate((titel) => {
        const links = [...document.querySelectorAll('a')].filter((a) => a.querySelector('b')?.textContent === titel);
        if (links.length !== 1) return { links: links.length };
        const zeile = links[0].closest('tr').nextElementSibling;
        return {
          links: 1,
          href: links[0].href,
          bilder: [...zeile.querySelectorAll('img')].filter((img) => img.alt !== 'Abzw')
            .map((img) => [img.src, img.complete, img.naturalWidth]),
          weiter: [...zeile.querySelectorAll('a')].map((a) => [a.textContent, a.href]),
        };
      }, galerie.titel);
      assert.equal(block.links, 1, `links with the title ${galerie.titel}`);
      const ziel = path.join(galerie.pfad, 'index.htm');
      assert.equal(fileURLToPath(block.href), ziel);
      assert.equal(block.bilder.length, Math.min(galerie.bilder.length, 5));
      const thumbnails = new Set(galerie.bilder.map(([n]) => path.join(galerie.pfad, thumbnailName(n))));
      for (const [src, complete, w] of block.bilder) {
        assert.ok(thumbnails.has(fileURLToPath(src)), `${src} is no thumbnail of the gallery`);
        assert.ok(complete && w > 0, `${src} did not load`);
      }
      assert.equal(new Set(block.bilder.map(([src]) => src)).size, block.bilder.length, 'a thumbnail twice');
      assert.equal(block.weiter.length, 1);
      assert.equal(block.weiter[0][0], 'weiter ...');
      assert.equal(fileURLToPath(block.weiter[0][1]), ziel);

      const titelLink = seite.locator(`a:has(b:text-is("${galerie.titel}"))`);
      const weiterLink = seite.locator(`tr:has(b:text-is("${galerie.titel}")) + tr a`);
      for (const link of [titelLink, weiterLink]) {
        await Promise.all([seite.waitForURL((u) => u.href !== adresse), link.click()]);
        assert.equal(fileURLToPath(seite.url()), ziel);
        assert.equal(await seite.title(), galerie.titel, 'the link led to another page');
        assert.equal(await seite.locator('td a > img').count(), galerie.bilder.length);
        await seite.goto(adresse);
      }
    });
  }
  await seite.close();
}

/// The pages in Firefox ESR, from its headless screenshots: the index page shows the film strip's black and the
/// thumbnails, and the viewer shows a landscape picture, a portrait and one turned upright by its tag, each in its
/// own proportions and centred in the frame.
async function pruefeFirefox(galerie, reihenfolge, namen) {
  const firefox = startFirefox();
  try {
    const index = decodePng(firefox.screenshot(pathToFileURL(path.join(galerie.pfad, 'index.htm')).href, 800, 600));
    let schwarz = 0;
    for (let y = 0; y < index.height; ++y) {
      for (let x = 0; x < index.width; ++x) if (Math.max(...index.pixel(x, y)) < 30) ++schwarz;
    }
    assert.ok(schwarz > index.width * index.height / 20, `index: only ${schwarz} black pixels, no film strip`);
    const erstes = rgb(farbeVon(galerie, reihenfolge[0]));
    let daumen = 0;
    for (let y = 0; y < index.height; ++y) {
      for (let x = 0; x < index.width; ++x) {
        if (index.pixel(x, y).every((v, k) => Math.abs(v - erstes[k]) <= 40)) ++daumen;
      }
    }
    assert.ok(daumen > 1000, `index: the first thumbnail (${reihenfolge[0]}) is not seen`);

    const W = galerie.breite, H = galerie.hoehe;
    const fehler = [];
    for (const name of namen) {
      const nummer = reihenfolge.indexOf(name);
      const adresse = `${pathToFileURL(path.join(galerie.pfad, 'picture.htm')).href}?${nummer}&${W}&${H}`;
      try {
        const soll = pictureSize(path.join(galerie.pfad, galerie.zeigt(name)));
        assertBildEingepasst(decodePng(firefox.screenshot(adresse, W, H)), W, H, soll, farbeVon(galerie, name),
          `viewer of ${name}`);
      } catch (e) {
        fehler.push(kurz(e));
      }
    }
    assert.deepEqual(fehler, []);
  } finally {
    firefox.close();
  }
}

async function main() {
  const wurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-browser-'));
  let browser;
  try {
    assert.ok(program && fs.existsSync(program), `the program is missing: ${program ?? '(no path given)'}`);
    const eltern = path.join(wurzel, 'reisen');
    for (const galerie of GALERIEN) {
      galerie.pfad = path.join(eltern, galerie.ordner);
      fs.mkdirSync(galerie.pfad, { recursive: true });
      for (const [name, w, h, farbe, drehung] of galerie.bilder) {
        makeJpeg(path.join(galerie.pfad, name), w, h, farbe);
        if (drehung) setOrientation(path.join(galerie.pfad, name), drehung);
      }
      // A failed conversion leaves pictures missing; the pages are checked all the same, to show what it costs.
      await check(`gallery "${galerie.ordner}": quillmora gallery ${galerie.optionen.join(' ')} converts every picture`,
        () => run(program, ['gallery', galerie.pfad, '--title', galerie.titel, ...galerie.optionen]));
    }
    run(program, ['overview', eltern, '--title', UEBERSICHT_TITEL]);

    browser = await startChromium();
    // Keeps what the pages ask window.open for, to compare with the window that Chromium makes of it.
    await browser.context.addInitScript(() => {
      const oeffnen = window.open;
      window.quillmoraOeffnungen = [];
      window.open = function (...args) {
        window.quillmoraOeffnungen.push(args.map(String));
        return oeffnen.apply(this, args);
      };
    });

    const [a, b] = GALERIEN;
    const indexA = await pruefeIndex(browser.context, a);
    const indexB = await pruefeIndex(browser.context, b);
    await pruefeIndex(browser.context, GALERIEN[2]);

    await check(`gallery "${a.ordner}", index: "nach oben" jumps to the top`, async () => {
      const seite = indexA.seite;
      await seite.setViewportSize({ width: 600, height: 300 });
      await seite.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      assert.ok(await seite.evaluate(() => window.scrollY) > 100, 'the page does not scroll');
      await seite.getByText('nach oben', { exact: true }).click();
      // The anchor stands below the body's margin: the jump puts it at the window's top edge.
      await seite.waitForFunction(() => Math.abs(document.anchors.namedItem('oben').getBoundingClientRect().top) < 1);
      assert.ok(await seite.evaluate(() => window.scrollY) < 20);
      assert.equal(new URL(seite.url()).hash, '#oben');
      await seite.setViewportSize({ width: 1000, height: 700 });
    });

    const letzterA = a.bilder.length - 1;
    await check(`gallery "${a.ordner}", viewer at 640: left quarter back, right quarter on, middle closes`, () =>
      pruefeBlaettern(indexA.seite, a, indexA.reihenfolge, 1, [
        [0, 'prev'], [159, 'same'], [481, 'next'], ...Array(letzterA - 1).fill([639, 'next']), [600, 'same'],
        [160, 'close'], [480, 'close'], [320, 'close'],
      ]));

    // Bucht fills the frame's width; Dach (turned by its tag) and Düne are portraits, Fels a square.
    await check(`gallery "${b.ordner}", viewer at 650: areas x 0-161, 162-486, 487-650 over a picture as wide, ` +
      'over a portrait its own quarters', () =>
      pruefeBlaettern(indexB.seite, b, indexB.reihenfolge, 0, [
        [161, 'same'], [162, 'close'], [486, 'close'], [487, 'next'], [649, 'next'], [649, 'next'], [500, 'same'],
        [0, 'prev'], [249, 'close'], [248, 'prev'], [396, 'next'], [399, 'close'], [400, 'next'], [649, 'same'],
      ]));

    await check(`gallery "${a.ordner}", viewer by keys: arrows and Page Up/Down step, Home/End, Escape closes`, () =>
      pruefeBlaettern(indexA.seite, a, indexA.reihenfolge, 1, [
        ['ArrowLeft', 'prev'], ['ArrowLeft', 'stay'], ['PageUp', 'stay'], ['Home', 'stay'], ['PageDown', 'next'],
        ['ArrowRight', 'next'], ['End', 'last'], ['ArrowRight', 'stay'], ['PageDown', 'stay'], ['End', 'stay'],
        ['PageUp', 'prev'], ['Control+ArrowRight', 'stay'], ['Home', 'first'], ['Escape', 'close'], ['End', 'last'],
        ['Escape', 'close'],
      ]));

    await check(`gallery "${b.ordner}", viewer by touch: a swipe steps, a tap hits the areas`, () =>
      pruefeBlaettern(indexB.seite, b, indexB.reihenfolge, 0, [
        [{ wisch: [[200, 200], [450, 210]] }, 'stay'], [{ wisch: [[450, 200], [200, 190]] }, 'next'],
        [{ wisch: [[300, 100], [340, 400]] }, 'stay'], [{ wisch: [[600, 200], [100, 200]] }, 'next'],
        [{ wisch: [[600, 200], [100, 200]] }, 'next'], [{ wisch: [[500, 200], [250, 200]] }, 'stay'],
        [{ wisch: [[100, 300], [400, 300]] }, 'prev'], [{ tipp: 600 }, 'next'], [{ tipp: 600 }, 'same'],
        [{ tipp: 50 }, 'prev'], [{ tipp: 325 }, 'close'],
      ]));

    await check(`gallery "${a.ordner}", viewer: the neighbouring pictures load ahead`, () =>
      pruefeVorladen(browser.context, a, indexA.reihenfolge,
        [[3, [2, 4]], [0, [1]], [letzterA, [letzterA - 1]]]));

    await check('viewer without a query: blank.gif at 800 x 600, a link that closes the window', () =>
      pruefeViewerOhneAbfrage(indexA.seite));

    await check('viewer: crafted queries add no element, run no script and show no text', () =>
      pruefeAngriffe(browser.context, a, indexA.reihenfolge.map(a.zeigt)));

    await pruefeUebersicht(browser.context, eltern);

    await check(`Firefox: gallery "${a.ordner}", the index and a landscape, a portrait and a turned picture`, () =>
      pruefeFirefox(a, indexA.reihenfolge, ['zeta.jpg', '50%.jpg', 'gedreht.jpg']));
    await check(`Firefox: gallery "${b.ordner}", copies of a landscape, a portrait and a turned picture`, () =>
      pruefeFirefox(b, indexB.reihenfolge, ['Bucht.jpg', 'Düne #2.jpg', 'Dach.jpg']));
  } catch (e) {
    failed += 1;
    console.log(`FAIL the browser tests could not run\n     ${String(e.stack ?? e).split('\n').slice(0, 12).join('\n     ')}`);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(wurzel, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}

await main();
