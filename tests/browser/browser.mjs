// What the browser tests and the screenshot maker share: Debian's Chromium started headless with a profile of its
// own, Firefox ESR's headless screenshots, the program and ImageMagick run as a user would, and a small PNG reader
// to look at screenshots' pixels.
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

export const FIREFOX = '/usr/bin/firefox-esr';

/// Firefox ESR without a driver: `screenshot(url, width, height)` renders a page headless in a window of that size
/// and returns the PNG. One profile of its own serves every screenshot; `close()` removes it. Throws when
/// /usr/bin/firefox-esr is missing.
export function startFirefox() {
  if (!fs.existsSync(FIREFOX)) {
    throw new Error(`${FIREFOX} is missing: install Debian's package firefox-esr (scripts/test does)`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmora-firefox-'));
  return {
    screenshot(url, width, height) {
      const file = path.join(profile, 'screenshot.png');
      fs.rmSync(file, { force: true });
      run(FIREFOX, ['--headless', '--no-remote', '--profile', profile, '--screenshot', file,
        `--window-size=${width},${height}`, url], { env: { ...process.env, MOZ_HEADLESS: '1' } });
      if (!fs.existsSync(file)) throw new Error(`Firefox wrote no screenshot of ${url}`);
      return fs.readFileSync(file);
    },
    close() {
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

/// Writes an EXIF block holding only the Orientation tag (1 to 8) into a JPEG, behind its JFIF header.
export function setOrientation(file, value) {
  const data = fs.readFileSync(file);
  if (data.readUInt16BE(0) !== 0xffd8) throw new Error(`${file} is no JPEG`);
  // Big-endian TIFF header, IFD0 with one entry: 0x0112 Orientation, SHORT, count 1.
  const tiff = Buffer.alloc(26);
  tiff.write('MM', 0, 'latin1');
  tiff.writeUInt16BE(42, 2);
  tiff.writeUInt32BE(8, 4);
  tiff.writeUInt16BE(1, 8);
  tiff.writeUInt16BE(0x0112, 10);
  tiff.writeUInt16BE(3, 12);
  tiff.writeUInt32BE(1, 14);
  tiff.writeUInt16BE(value, 18);
  const payload = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const head = Buffer.alloc(4);
  head.writeUInt16BE(0xffe1, 0);
  head.writeUInt16BE(payload.length + 2, 2);
  const at = data.readUInt16BE(2) === 0xffe0 ? 4 + data.readUInt16BE(4) : 2;
  fs.writeFileSync(file, Buffer.concat([data.subarray(0, at), head, payload, data.subarray(at)]));
}

/// Width and height of a picture file as it is seen, turned upright by its orientation tag, as ImageMagick reads
/// them; throws when the file cannot be read.
export function pictureSize(file) {
  // Debian's ImageMagick 6 mangles an absolute name that holds "?", "*" or "[" unless it is read from its folder.
  const [w, h, orientation] = run('/usr/bin/identify', ['-format', '%w %h %[orientation]', `./${path.basename(file)}`],
    { cwd: path.dirname(file) }).trim().split(' ');
  const quarter = /^(Left|Right)/.test(orientation);
  return { width: Number(quarter ? h : w), height: Number(quarter ? w : h) };
}

/// Where a picture stands in a screenshot on white: the bounding box { x, y, width, height } of the pixels that
/// are clearly not white, or null when there are none.
export function pictureBox(png) {
  let left = png.width, top = png.height, right = -1, bottom = -1;
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      if (Math.min(...png.pixel(x, y)) > 195) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  return right < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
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
