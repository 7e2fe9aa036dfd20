// What the browser tests and the screenshot maker share: Debian's Chromium started headless with a profile of its
// own, the program and ImageMagick run as a user would, and a small PNG reader to look at screenshots' pixels.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const CHROMIUM = '/usr/bin/chromium';
export const CONVERT = '/usr/bin/convert';

// Without these Chromium tries the network at start-up and is refused. The screen is made larger than the
// headless default of 800 x 600, which would clip a viewer window of 800 x 600 and more.
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--screen-info={0,0 1600x1200}',
];

/// Loads playwright-core; throws a message that says how to install it when it is missing.
export async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (e) {
    throw new Error(`playwright-core is not installed (${e.code ?? e.message}): run "npm ci" in tests/browser, ` +
      'as scripts/test does');
  }
}

/// Starts Chromium with a fresh profile in a temporary folder; windows take the size their page asks for.
/// Throws when /usr/bin/chromium is missing or does not start. `close()` ends it and removes the profile.
export async function startChromium() {
  if (!fs.existsSync(CHROMIUM)) {
    throw new Error(`${CHROMIUM} is missing: install Debian's package chromium (scripts/test does)`);
  }
  const { chromium } = await loadPlaywright();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: null,
      args: CHROMIUM_FLAGS,
      timeout: 60_000,
    });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  context.setDefaultTimeout(10_000);
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Runs a program and returns its stdout; throws with its output when it cannot start or exits non-zero.
export function run(program, args, options = {}) {
  const r = spawnSync(program, args, { encoding: 'utf8', timeout: 120_000, ...options });
  if (r.error) throw new Error(`${program} could not run: ${r.error.message}`);
  if (r.status !== 0) {
    throw new Error(`${path.basename(program)} ${args.join(' ')} exited with ${r.status}\n${r.stdout}${r.stderr}`);
  }
  return r.stdout;
}

/// Writes a JPEG of one colour ("#rrggbb") and the given size with ImageMagick; throws when that fails.
export function makeJpeg(file, width, height, colour) {
  // ImageMagick reads "%d", "[...]" and the like in a file name; the name is given to the file afterwards.
  const plain = path.join(path.dirname(file), `.making-${process.pid}.jpg`);
  run(CONVERT, ['-size', `${width}x${height}`, `xc:${colour}`, '-quality', '95', plain]);
  fs.renameSync(plain, file);
}

/// Width and height of a picture file as ImageMagick reads them; throws when the file cannot be read.
export function pictureSize(file) {
  // Debian's ImageMagick 6 mangles an absolute name that holds "?", "*" or "[" unless it is read from its folder.
  const [w, h] = run('/usr/bin/identify', ['-format', '%w %h', `./${path.basename(file)}`], { cwd: path.dirname(file) })
    .trim().split(' ').map(Number);
  return { width: w, height: h };
}

/// Decodes an 8-bit, non-interlaced PNG (grey, RGB or RGBA, as Chromium writes screenshots) into
/// { width, height, pixel(x, y) -> [r, g, b] }; throws on any other kind of PNG.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colourType = body[9], interlace = body[12];
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`PNG kind not read here: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
      }
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = value & 0xff;
    }
  }
  return {
    width,
    height,
    pixel(x, y) {
      const at = y * stride + x * channels;
      return channels < 3 ? [pixels[at], pixels[at], pixels[at]] : [pixels[at], pixels[at + 1], pixels[at + 2]];
    },
  };
}

/// The mean colour [r, g, b] of a decoded PNG.
export function meanColour(png) {
  const sum = [0, 0, 0];
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const p = png.pixel(x, y);
      for (let k = 0; k < 3; ++k) sum[k] += p[k];
    }
  }
  return sum.map((s) => Math.round(s / (png.width * png.height)));
}

/// "#rrggbb" as [r, g, b].
export function rgb(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}
