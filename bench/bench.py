#!/usr/bin/env python3
"""The conversion benchmark: `quillmora gallery` (its runner: parallel, memory-capped, with decoder hints, one
decode per picture and the conversion cache) against the same wizard.bat run strictly line by line with plain
ImageMagick `convert`, as the Windows command interpreter runs it.

It makes a reproducible corpus of photo-like JPEGs (a fixed seed; cached under build/bench-corpus), then for each
set times, side by side and alternating, the runner's first run (empty cache) and the line-by-line baseline, and
then the reruns (nothing changed, a new title, one picture added, another width), and reports the medians and
their ratio to the baseline, the peak memory of each side with its children, how close the runner's pictures are
to those of each line alone (PSNR), and the runner's own overhead per line on 1x1 pictures. Python standard
library only.

    bench/bench.py [--quick] [--reps N] [--quillmora PATH]
"""

import argparse
import concurrent.futures
import json
import os
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SEED = 20260112
COPYRIGHT = "Bench"


# ---- ImageMagick ------------------------------------------------------------------------------------------------


def imagemagick():
    """ImageMagick's own convert: the first `convert` on PATH that is a program and not a script in front of one
    (a wrapper may stand first on PATH, e.g. /usr/local/bin/convert). Returns it and what was passed over."""
    passed_over = []
    for folder in os.environ.get("PATH", "").split(":"):
        candidate = Path(folder or ".") / "convert"
        if not (candidate.is_file() and os.access(candidate, os.X_OK)):
            continue
        real = candidate.resolve()
        with open(real, "rb") as f:
            if f.read(4) == b"\x7fELF":
                return real, passed_over
        passed_over.append(f"{candidate} (a script)")
    sys.exit("bench: no ImageMagick convert program found on PATH (apt-get install imagemagick)")


def sibling(convert, tool):
    """compare or identify from the same ImageMagick: convert-im6.q16 -> compare-im6.q16."""
    candidate = convert.with_name(convert.name.replace("convert", tool, 1))
    return str(candidate) if candidate.exists() else tool


def arial_stand_in():
    for path in ("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                 "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"):
        if os.path.exists(path):
            return path
    sys.exit("bench: Liberation Sans is missing (apt-get install fonts-liberation)")


# ---- The corpus -------------------------------------------------------------------------------------------------


def photo_command(convert, path, width, height, rng):
    """A photo-like picture: soft colour clouds, a few sharp-edged shapes and lines, and film grain."""
    shapes = []
    for _ in range(rng.randint(12, 24)):
        colour = "#%02x%02x%02x" % (rng.randrange(256), rng.randrange(256), rng.randrange(256))
        x, y = rng.randrange(width), rng.randrange(height)
        r = rng.randint(width // 40, width // 6)
        kind = rng.choice(("circle", "rectangle", "line"))
        if kind == "circle":
            shapes.append(f"fill {colour} circle {x},{y} {x + r},{y}")
        elif kind == "rectangle":
            shapes.append(f"fill {colour} rectangle {x},{y} {x + r},{y + r * 2 // 3}")
        else:
            shapes.append(f"stroke {colour} stroke-width {max(1, width // 800)} line {x},{y} {x + r * 3},{y + r}")
    return [str(convert), "-seed", str(rng.randrange(1 << 30)), "-size", f"{width // 4}x{height // 4}",
            "plasma:fractal", "-resize", f"{width}x{height}!", "-draw", " ".join(shapes), "-blur", "0x0.7",
            "-attenuate", "0.35", "+noise", "Gaussian", "-quality", "90", str(path)]


def corpus(convert, name, count, width, height, base=ROOT / "build" / "bench-corpus"):
    """BASE/NAME (build/bench-corpus/NAME): `count` JPEGs of width x height at quality 90, made once and reused."""
    folder = base / name
    stamp = folder / "corpus.json"
    wanted = {"count": count, "size": [width, height], "seed": SEED, "quality": 90, "version": 1}
    if stamp.exists() and json.loads(stamp.read_text()) == wanted:
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    print(f"making the corpus {name}: {count} pictures of {width}x{height} (once; cached) ...", flush=True)
    commands = []
    for i in range(count):
        rng = random.Random(SEED * 1000 + i + width)
        if width == 1:
            commands.append([str(convert), "-size", "1x1", f"xc:#{rng.randrange(1 << 24):06x}",
                             str(folder / f"foto{i + 1:03d}.jpg")])
        else:
            commands.append(photo_command(convert, folder / f"foto{i + 1:03d}.jpg", width, height, rng))
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for result in pool.map(lambda c: subprocess.run(c, capture_output=True, text=True), commands):
            if result.returncode != 0:
                sys.exit(f"bench: making the corpus failed: {result.stderr}")
    stamp.write_text(json.dumps(wanted))
    return folder


def gallery_folder(source, name):
    """A fresh gallery folder holding the corpus pictures (hard links: the pictures are only read)."""
    folder = ROOT / "build" / "bench-work" / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for picture in sorted(source.glob("*.jpg")):
        try:
            os.link(picture, folder / picture.name)
        except OSError:
            shutil.copy2(picture, folder / picture.name)
    return folder


def derived(folder):
    return sorted(p for p in folder.iterdir() if p.name.endswith(("_t.jpg", "_a.jpg")))


# ---- Measuring --------------------------------------------------------------------------------------------------


class PeakMemory(threading.Thread):
    """Samples the resident memory of a process and all its descendants together, every 10 ms."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak, self.peak_single, self.stop = pid, 0, 0, threading.Event()
        self.page = os.sysconf("SC_PAGE_SIZE")

    def run(self):
        while not self.stop.is_set():
            children, rss = {}, {}
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                    with open(f"/proc/{entry}/statm") as f:
                        rss[int(entry)] = int(f.read().split()[1]) * self.page
                except (OSError, ValueError, IndexError):
                    continue
                children.setdefault(parent, []).append(int(entry))
            tree, todo = [], [self.pid]
            while todo:
                pid = todo.pop()
                tree.append(pid)
                todo.extend(children.get(pid, []))
            sizes = [rss.get(pid, 0) for pid in tree]
            self.peak = max(self.peak, sum(sizes))
            self.peak_single = max([self.peak_single] + sizes)
            self.stop.wait(0.01)


def timed(command, env, sample=False):
    """Wall time of a command from its start until it and its children have ended; with `sample`, its memory
    peak too (the sampling takes processor time of its own, so timed runs do without it)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    sampler = PeakMemory(process.pid)
    if sample:
        sampler.start()
    _, errors = process.communicate()
    seconds = time.perf_counter() - start
    if sample:
        sampler.stop.set()
        sampler.join()
    if process.returncode != 0:
        sys.exit(f"bench: {shlex.join(command)} failed ({process.returncode}):\n{errors.decode(errors='replace')}")
    return seconds, sampler.peak, sampler.peak_single


def baseline_commands(folder, convert, font):
    """wizard.bat's lines as POSIX shell commands with plain convert, as the command interpreter runs them. The
    same arguments the runner gives (the files with "/", Liberation Sans for Arial), nothing added."""
    lines = (folder / "wizard.bat").read_bytes().decode("cp850").split("\r\n")
    out = []
    for line in lines:
        if not line.strip():
            continue
        line = line.replace("%SystemRoot%\\Fonts\\arial.ttf", font).replace("%%", "%")
        words, word, quoted, any_char = [], "", False, False
        for c in line:
            if c == '"':
                quoted, any_char = not quoted, True
            elif c == " " and not quoted:
                if word or any_char:
                    words.append(word)
                word, any_char = "", False
            else:
                word += c
        if word or any_char:
            words.append(word)
        program, *arguments = words
        assert program.lower().endswith("\\convert"), line
        arguments = [a.replace("\\", "/") if a.startswith("/") else a for a in arguments]
        out.append(shlex.join([str(convert)] + arguments))
    return out


def shell_script(path, commands):
    """A shell script that runs `commands` one after the other and stops at the first that fails."""
    path.write_text("\n".join(["#!/bin/sh", "set -e"] + commands) + "\n")
    return path


def alternately(rep, runner_side, baseline_side):
    """Both sides of repetition `rep`, the runner's first in the even ones, the baseline's in the odd ones, so that
    neither always runs second. Returns their times: the runner's, the baseline's."""
    if rep % 2 == 0:
        runner = runner_side(rep)
        return runner, baseline_side(rep)
    baseline = baseline_side(rep)
    return runner_side(rep), baseline


def baseline_script(folder, convert, font):
    """wizard.bat as a POSIX shell script: each line in turn with plain convert, as the command interpreter runs
    it. Returns the script and its number of lines."""
    commands = baseline_commands(folder, convert, font)
    return shell_script(folder.parent / (folder.name + "-baseline.sh"), commands), len(commands)


def psnr(compare, a, b):
    result = subprocess.run([compare, "-metric", "PSNR", str(a), str(b), "null:"], capture_output=True, text=True)
    value = result.stderr.strip().split()[0] if result.stderr.strip() else "nan"
    return float("inf") if value == "inf" else float(value)


def sizes(identify, files):
    out = subprocess.run([identify, "-format", "%wx%h\n"] + [str(f) for f in files], capture_output=True, text=True)
    return out.stdout.split()


def one_convert_memory(convert, picture, font):
    """Peak memory of a single convert of the first picture: each line of the script with and without hint."""
    time_program = "/usr/bin/time"
    if not os.access(time_program, os.X_OK):
        return {}
    stamp = ["-font", font, "-pointsize", "14", "-draw",
             f"fill black text 3,10 '\u00a9{COPYRIGHT}' fill white text 3,11 '\u00a9{COPYRIGHT}'"]
    variants = {
        "thumbnail, as written": ["-size", "120x160", picture, "-auto-orient", "-resize", "120x120", "+profile",
                                  "*"],
        "thumbnail, with hint": ["-size", "120x160", "-define", "jpeg:size=120x160", picture, "-auto-orient",
                                 "-resize", "120x120", "+profile", "*"],
        "640 copy, as written": ["-resize", "640x480", picture] + stamp,
        "640 copy, with hint": ["-resize", "640x480!", "-define", "jpeg:size=1280x960", picture] + stamp,
        "thumbnail and 640 copy from one decode": ["-define", "jpeg:size=640x480", picture, "(", "+clone",
                                                   "-auto-orient", "-resize", "120x120", "+profile", "*", "-write",
                                                   "null:", "+delete", ")", "-resize", "640x480!",
                                                   "-auto-orient"] + stamp,
    }
    result = {}
    for name, arguments in variants.items():
        run = subprocess.run([time_program, "-f", "%M", str(convert)] + [str(a) for a in arguments] + ["null:"],
                             capture_output=True, text=True, env=dict(os.environ, MAGICK_THREAD_LIMIT="1"))
        result[name] = int(run.stderr.strip().splitlines()[-1]) * 1024
    return result


def mb(n):
    return f"{n / 1e6:.0f} MB"


# ---- The sets ---------------------------------------------------------------------------------------------------


ROWS = ("first run", "rerun, nothing changed", "rerun, new title", "one picture added", "width changed")


def compare_set(args, tools, name, count, width, height):
    convert, compare, identify, font, env = tools
    pictures = corpus(convert, f"{name}-{count}", count, width, height)
    folder = gallery_folder(pictures, f"{name}-{count}")
    # A conversion cache of the bench's own, so that a first run starts with an empty one.
    cache = folder.parent / f"{folder.name}-cache"
    env = dict(env, XDG_CACHE_HOME=str(cache))

    def gallery(title="Bench", picture_width=None):
        command = [str(args.quillmora), "gallery", str(folder), "--title", title, "--resize", "--copyright",
                   COPYRIGHT]
        return command + (["--width", str(picture_width)] if picture_width else [])

    def clear_cache():
        shutil.rmtree(cache, ignore_errors=True)

    # Pages and wizard.bat first, so that the baseline script exists before the first timed run.
    subprocess.run(gallery() + ["--no-convert"], env=env, check=True, stdout=subprocess.DEVNULL)
    script, lines = baseline_script(folder, convert, font)
    added = sorted(folder.glob("foto*.jpg"))[-1]

    def run(label, command, rep):
        seconds = timed(command, env)[0]
        print(f"  {name} rep {rep + 1} {label:24s} {seconds:7.2f} s", flush=True)
        return seconds

    def baseline(rep):
        for old in derived(folder):  # the gallery run deletes them itself; the script needs it done
            old.unlink()
        return run("line by line", ["sh", str(script)], rep)

    def first_run(rep):
        clear_cache()
        return run(ROWS[0], gallery(), rep)

    times = {row: [] for row in ROWS}
    baseline_times = []
    for rep in range(args.reps):
        first, line_by_line = alternately(rep, first_run, baseline)
        times[ROWS[0]].append(first)
        baseline_times.append(line_by_line)
        times[ROWS[1]].append(run(ROWS[1], gallery(), rep))
        times[ROWS[2]].append(run(ROWS[2], gallery(title=f"Bench {rep + 2}"), rep))
        # The last picture is new: the others come from the cache of a run without it.
        added.unlink()
        clear_cache()
        timed(gallery(), env)
        os.link(pictures / added.name, added)
        times[ROWS[3]].append(run(ROWS[3], gallery(), rep))
        # Another width each time: every copy is converted again, the thumbnails come from the cache.
        times[ROWS[4]].append(run(ROWS[4], gallery(picture_width=800 + 16 * rep), rep))

    # One more first run and line-by-line run, untimed: their memory, and their pictures to compare.
    memory, keep = {}, {}
    for side, command in (("runner", gallery()), ("baseline", ["sh", str(script)])):
        if side == "runner":
            clear_cache()
        for old in derived(folder):
            old.unlink()
        memory[side] = timed(command, env, sample=True)[1:]
        keep[side] = folder.parent / f"{folder.name}-{side}"
        shutil.rmtree(keep[side], ignore_errors=True)
        keep[side].mkdir()
        for made in derived(folder):
            shutil.copy2(made, keep[side] / made.name)
    # And the peak of a rerun that takes every picture from the cache.
    rerun_peak = timed(gallery(), env, sample=True)[1]
    (runner_peak, runner_single), (baseline_peak, baseline_single) = memory["runner"], memory["baseline"]

    runner_files = sorted(keep["runner"].iterdir())
    baseline_files = sorted(keep["baseline"].iterdir())
    assert [f.name for f in runner_files] == [f.name for f in baseline_files], "the two sides made other files"
    mismatched = sum(a != b for a, b in zip(sizes(identify, runner_files), sizes(identify, baseline_files)))
    quality = {}
    for suffix, label in (("_t.jpg", "thumbnails"), ("_a.jpg", "640 copies")):
        values = [psnr(compare, a, b) for a, b in zip(runner_files, baseline_files) if a.name.endswith(suffix)]
        quality[label] = {"min": min(values), "median": statistics.median(values)}

    base = statistics.median(baseline_times)
    rows = {row: {"median_s": statistics.median(t), "times": t, "ratio": statistics.median(t) / base}
            for row, t in times.items()}
    return {
        "set": f"{count} x {width}x{height}",
        "lines": lines,
        "baseline_s": base,
        "baseline_times": baseline_times,
        "rows": rows,
        "runner_peak": runner_peak,
        "runner_peak_single": runner_single,
        "rerun_peak": rerun_peak,
        "baseline_peak": baseline_peak,
        "baseline_peak_single": baseline_single,
        "size_mismatches": mismatched,
        "psnr_db": quality,
        "one_convert": one_convert_memory(convert, folder / "foto001.jpg", font),
    }


def overhead(args, tools, count):
    """The runner's own cost per line beyond convert's, on 1x1 pictures and one processor (so that both sides
    run one line at a time): run-script against the shell running the same lines."""
    convert, _, _, font, env = tools
    pictures = corpus(convert, f"tiny-{count}", count, 1, 1)
    folder = gallery_folder(pictures, f"tiny-{count}")
    subprocess.run([str(args.quillmora), "gallery", str(folder), "--resize", "--copyright", COPYRIGHT,
                    "--no-convert", "--no-cache"], env=env, check=True, stdout=subprocess.DEVNULL)
    script, lines = baseline_script(folder, convert, font)
    one_cpu = ["taskset", "-c", "0"] if shutil.which("taskset") else []
    runner_times, baseline_times = [], []
    for rep in range(max(args.reps, 5)):
        runner_times.append(timed(one_cpu + [str(args.quillmora), "run-script", "--no-cache",
                                             str(folder / "wizard.bat")], env)[0])
        baseline_times.append(timed(one_cpu + ["sh", str(script)], env)[0])
    runner, baseline = statistics.median(runner_times), statistics.median(baseline_times)
    return {"lines": lines, "runner_s": runner, "baseline_s": baseline,
            "per_line_ms": (runner - baseline) / lines * 1000, "convert_per_line_ms": baseline / lines * 1000}


def prepare(args):
    """Checks the program under test (args.quillmora, made absolute) and finds ImageMagick. Returns the tools
    (convert, compare, identify, the Arial stand-in, the environment both sides run in) and convert's version."""
    if not os.access(args.quillmora, os.X_OK):
        sys.exit(f"bench: {args.quillmora} is not built (scripts/test builds it)")
    args.quillmora = args.quillmora.resolve()

    convert, passed_over = imagemagick()
    # Both sides use that very program: the baseline by its path, the runner by a PATH whose first convert it is.
    bin_folder = ROOT / "build" / "bench-bin"
    bin_folder.mkdir(parents=True, exist_ok=True)
    link = bin_folder / "convert"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(convert)
    # The runner sets the last two for its converts itself; the baseline runs convert as a shell would.
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "MAGICK_THREAD_LIMIT", "GLIBC_TUNABLES")}
    env["PATH"] = f"{bin_folder}:{env.get('PATH', '')}"
    tools = (convert, sibling(convert, "compare"), sibling(convert, "identify"), arial_stand_in(), env)
    version = subprocess.run([str(convert), "-version"], capture_output=True, text=True).stdout.splitlines()[0]
    print(f"ImageMagick: {convert} ({version})")
    for other in passed_over:
        print(f"  passed over: {other}")
    print(f"processors: {os.cpu_count()}, quillmora: {args.quillmora}", flush=True)
    return tools, version


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="8 large and 20 small pictures, for a first look")
    parser.add_argument("--reps", type=int, default=3, help="repetitions of each side (default 3; median)")
    parser.add_argument("--quillmora", type=Path, default=ROOT / "build" / "quillmora")
    parser.add_argument("--only", choices=("large", "small", "overhead"), action="append")
    args = parser.parse_args()
    tools, version = prepare(args)
    convert = tools[0]

    large, small, tiny = (8, 20, 40) if args.quick else (40, 200, 100)
    results = {"imagemagick": str(convert), "version": version, "processors": os.cpu_count(), "reps": args.reps,
               "load_before": os.getloadavg()}
    only = args.only or ["large", "small", "overhead"]
    if "large" in only:
        results["large"] = compare_set(args, tools, "large", large, 4000, 3000)
    if "small" in only:
        results["small"] = compare_set(args, tools, "small", small, 1600, 1200)
    if "overhead" in only:
        results["overhead"] = overhead(args, tools, tiny)

    results["load_after"] = os.getloadavg()
    print()
    print(f"load average (1, 5, 15 min): before {results['load_before']}, after {results['load_after']}")
    for key in ("large", "small"):
        if key not in results:
            continue
        r = results[key]
        print(f"{r['set']} ({r['lines']} lines), line by line {r['baseline_s']:.2f} s (median):")
        for row, figures in r["rows"].items():
            print(f"  {row:24s} {figures['median_s']:7.2f} s  ratio {figures['ratio']:.3f}")
        print(f"  peak memory with children: first run {mb(r['runner_peak'])} (largest process "
              f"{mb(r['runner_peak_single'])}), rerun from the cache {mb(r['rerun_peak'])}, "
              f"line by line {mb(r['baseline_peak'])}")
        q = r["psnr_db"]
        print(f"  against each line alone, PSNR: thumbnails min {q['thumbnails']['min']:.1f} dB "
              f"(median {q['thumbnails']['median']:.1f}), 640 copies min {q['640 copies']['min']:.1f} dB "
              f"(median {q['640 copies']['median']:.1f}); sizes differing: {r['size_mismatches']}")
        for name, peak in r["one_convert"].items():
            print(f"  one convert, {name}: {mb(peak)}")
    if "overhead" in results:
        o = results["overhead"]
        print(f"overhead on 1x1 pictures ({o['lines']} lines, one processor): runner {o['runner_s']:.2f} s, "
              f"line by line {o['baseline_s']:.2f} s: {o['per_line_ms']:+.2f} ms a line "
              f"(convert itself {o['convert_per_line_ms']:.1f} ms)")
    name = "bench-results" + ("-" + "-".join(args.only) if args.only else "") + ".json"
    (ROOT / "build" / name).write_text(json.dumps(results, indent=2, default=str))


if __name__ == "__main__":
    main()
