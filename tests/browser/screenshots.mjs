// Makes the README's pictures: a gallery of the sample photos, its index page and its viewer, as headless
// Chromium shows them.
//
// usage: node screenshots.mjs PATH-OF-quillmora [OUTPUT-FOLDER]   (default: the project's docs/)
// Writes index.png and viewer.png; exits 1 with a message when anything fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { run, startChromium } from './browser.mjs';

const hier = path.dirname(fileURLToPath(import.meta.url));
const [program, ausgabe = path.join(hier, '..', '..', 'docs')] = process.argv.slice(2);
const fotos = path.join(hier, '..', '..', 'examples', 'photos');

const wurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-screenshots-'));
let browser;
try {
  if (!program) throw new Error('usage: node screenshots.mjs PATH-OF-quillmora [OUTPUT-FOLDER]');
  const galerie = path.join(wurzel, 'Urlaub');
  fs.cpSync(fotos, galerie, { recursive: true });
  run(program, ['gallery', galerie, '--title', 'Urlaub an der See', '--columns', '4', '--resize']);

  browser = await startChromium();
  const seite = await browser.context.newPage();
  await seite.setViewportSize({ width: 640, height: 480 });
  await seite.goto(pathToFileURL(path.join(galerie, 'index.htm')).href);
  fs.mkdirSync(ausgabe, { recursive: true });
  await seite.screenshot({ path: path.join(ausgabe, 'index.png'), fullPage: true });

  // The viewer shows a portrait that its EXIF tag turns upright.
  const [fenster] = await Promise.all([seite.waitForEvent('popup'),
    seite.locator('td a > img[alt="Leuchtturm.jpg"]').click()]);
  await fenster.waitForLoadState('load');
  await fenster.screenshot({ path: path.join(ausgabe, 'viewer.png') });
  console.log(`wrote ${path.join(ausgabe, 'index.png')} and ${path.join(ausgabe, 'viewer.png')}`);
} catch (e) {
  console.error(`screenshots failed: ${e.stack ?? e}`);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  fs.rmSync(wurzel, { recursive: true, force: true });
}
