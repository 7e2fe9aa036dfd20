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

const here = path.dirname(fileURLToPath(import.meta.url));
const [program, output = path.join(here, '..', '..', 'docs')] = process.argv.slice(2);
const photos = path.join(here, '..', '..', 'examples', 'photos');

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-screenshots-'));
let browser;
try {
  if (!program) throw new Error('usage: node screenshots.mjs PATH-OF-quillmora [OUTPUT-FOLDER]');
  const gallery = path.join(root, 'Urlaub');
  fs.cpSync(photos, gallery, { recursive: true });
  run(program, ['gallery', gallery, '--title', 'Urlaub an der See', '--columns', '4', '--resize']);

  browser = await startChromium();
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 640, height: 480 });
  await page.goto(pathToFileURL(path.join(gallery, 'index.htm')).href);
  fs.mkdirSync(output, { recursive: true });
  await page.screenshot({ path: path.join(output, 'index.png'), fullPage: true });

  // The viewer shows a portrait that its EXIF tag turns upright.
  const [popup] = await Promise.all([page.waitForEvent('popup'),
    page.locator('td a > img[alt="Leuchtturm.jpg"]').click()]);
  await popup.waitForLoadState('load');
  await popup.screenshot({ path: path.join(output, 'viewer.png') });
  console.log(`wrote ${path.join(output, 'index.png')} and ${path.join(output, 'viewer.png')}`);
} catch (e) {
  console.error(`screenshots failed: ${e.stack ?? e}`);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  fs.rmSync(root, { recursive: true, force: true });
}
