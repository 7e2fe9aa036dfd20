#!/usr/bin/env python3
"""The library benchmark: `quillmora library ROOT` over a library of 100 folders of 100 two-megapixel photos (and
one of 10 folders, to show that the cost grows with the photos and no faster), against its wizard.bat lines run
strictly line by line with plain ImageMagick `convert`, as the Windows command interpreter runs them.

The baseline is timed on a sample of 200 of the library's lines and scaled to all of them. The rows: the first
build (empty conversion cache, no record of derived pictures), a rerun with nothing changed, the same rerun with
the conversion cache emptied first (the record in the state folder kept), three photos added to one folder, a new
overview title. Each against the scaled baseline, with the peak memory of the whole process tree. Where the
program has no `library` command yet, every folder's `quillmora gallery` and then `quillmora overview ROOT` stand
in for it, and the output says so. Python standard library only; the helpers are the conversion bench's.

    bench/library_bench.py [--quick] [--reps N] [--photos 1000 --photos 10000] [--per-folder] [--quillmora PATH]
"""

import argparse
import json
import os
import random
import shlex
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # importing the conversion bench leaves no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench  # noqa: E402  (the conversion bench beside this file)
from bench import COPYRIGHT, ROOT, SEED, mb, timed  # noqa: E402

CORPUS = ROOT / "build" / "bench-library-corpus"
WORK = ROOT / "build" / "bench-library-work"
SOURCES = 6  # photo-like pictures made with ImageMagick; every library photo is one of them with its own bytes
WIDTH, HEIGHT = 1632, 1224  # 2 megapixels
PER_FOLDER = 100
SAMPLE_LINES = 200
TITLE = "Bench library"
GALLERY_OPTIONS = ["--resize", "--copyright", COPYRIGHT]
ROWS = ("first build", "rerun, nothing changed", "rerun, cache emptied", "three photos added", "new overview title")
# A row's median against the scaled line-by-line median; "three photos added" is allowed their own conversion too.
TARGETS = {"first build": 0.06, "rerun, nothing changed": 0.0005, "rerun, cache emptied": 0.0005,
           "three photos added": 0.0005}
PEAK_TARGET = 256 * 1024 * 1024


# ---- The corpus -------------------------------------------------------------------------------------------------


def numbered(jpeg, number):
    """The JPEG with a comment segment right after its start-of-image marker: other bytes, the same picture."""
    text = f"QuillMora bench photo {number}".encode()
    return jpeg[:2] + b"\xff\xfe" + (len(text) + 2).to_bytes(2, "big") + text + jpeg[2:]


def folder_name(index):
    return f"album {index + 1:03d}"


def photo_name(number):
    return f"IMG_{number:05d}.jpg"


def library_corpus(convert, folders, per_folder):
    """build/bench-library-corpus/photos: `folders` folders of `per_folder` photos, each a numbered copy of one
    of the sources, made once (a folder's photo p is the same file whichever size of library asks for it).
    Returns the folders' photo lists."""
    sources = bench.corpus(convert, "sources", SOURCES, WIDTH, HEIGHT, base=CORPUS)
    source_bytes = [p.read_bytes() for p in sorted(sources.glob("*.jpg"))]
    photos = CORPUS / "photos"
    stamp = photos / "corpus.json"
    wanted = {"sources": json.loads((sources / "corpus.json").read_text()), "version": 1}
    if not stamp.exists() or json.loads(stamp.read_text()) != wanted:
        shutil.rmtree(photos, ignore_errors=True)
        photos.mkdir(parents=True)
        stamp.write_text(json.dumps(wanted))
    library, made = [], 0
    for f in range(folders):
        folder = photos / folder_name(f)
        folder.mkdir(exist_ok=True)
        files = []
        for p in range(per_folder):
            number = f * 1000 + p
            path = folder / photo_name(number)
            if not path.exists():
                if made == 0:
                    print(f"making the library corpus: up to {folders} x {per_folder} photos (once; cached) ...",
                          flush=True)
                partial = path.with_name(path.name + ".part")
                partial.write_bytes(numbered(source_bytes[number % SOURCES], number))
                partial.rename(path)
                made += 1
            files.append(path)
        library.append(files)
    return library, source_bytes


def fresh_library(library, root):
    """A library folder holding only the photos (hard links to the corpus: they are only read)."""
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    for f, photos in enumerate(library):
        folder = root / folder_name(f)
        folder.mkdir()
        for photo in photos:
            try:
                os.link(photo, folder / photo.name)
            except OSError:
                shutil.copy2(photo, folder / photo.name)


def derived_count(root):
    return sum(1 for p in root.rglob("*.jpg") if p.name.endswith(("_t.jpg", "_a.jpg")))


# ---- The two ways to build a library ------------------------------------------------------------------------------


def has_library_command(quillmora):
    help_text = subprocess.run([str(quillmora), "--help"], capture_output=True, text=True)
    return "quillmora library" in help_text.stdout + help_text.stderr


class Builder:
    """Builds the library in ROOT: `quillmora library`, or where there is none (or --per-folder asks so) every
    folder's `quillmora gallery` and then `quillmora overview`, from one shell script."""

    def __init__(self, quillmora, root, folders, per_folder):
        self.quillmora, self.root, self.folders, self.per_folder = quillmora, root, folders, per_folder
        self.label = ("quillmora library" if not per_folder
                      else "per folder: quillmora gallery for each folder, then quillmora overview (no library "
                           "command)")

    def command(self, title=TITLE):
        if not self.per_folder:
            return [str(self.quillmora), "library", str(self.root)] + GALLERY_OPTIONS + ["--title", title]
        commands = [shlex.join([str(self.quillmora), "gallery", str(self.root / folder_name(f)), "--title",
                                folder_name(f)] + GALLERY_OPTIONS) for f in range(self.folders)]
        commands.append(shlex.join([str(self.quillmora), "overview", str(self.root), "--title", title]))
        script = bench.shell_script(self.root.parent / f"per-folder {title}.sh", commands)
        return ["sh", str(script)]


# ---- The baseline -----------------------------------------------------------------------------------------------


def sample_script(args, tools, library, work):
    """The pages of every folder, then a sample of SAMPLE_LINES of all their wizard.bat lines as a shell script
    (as many thumbnail lines and copy lines as the whole holds, in proportion, chosen with a fixed seed), in a
    library of its own so that the baseline never writes over the runner's pictures. Returns the script, the
    sample's outputs and the library's number of lines."""
    convert, _, _, font, env = tools
    root = work / "baseline-library"
    fresh_library(library, root)
    by_kind = {}
    for f in range(len(library)):
        folder = root / folder_name(f)
        subprocess.run([str(args.quillmora), "gallery", str(folder), "--title", folder_name(f), "--no-convert",
                        "--no-cache"] + GALLERY_OPTIONS, env=env, check=True, stdout=subprocess.DEVNULL)
        for command in bench.baseline_commands(folder, convert, font):
            output = shlex.split(command)[-1]
            by_kind.setdefault(output.rsplit("_", 1)[-1], []).append(command)
    total = sum(len(commands) for commands in by_kind.values())
    rng = random.Random(SEED)
    sample = []
    for kind in sorted(by_kind):
        commands = by_kind[kind]
        sample += rng.sample(commands, min(len(commands), round(SAMPLE_LINES * len(commands) / total)))
    outputs = [Path(shlex.split(command)[-1]) for command in sample]
    return bench.shell_script(work / "baseline-sample.sh", sample), outputs, total, len(sample)


# ---- One size of library ----------------------------------------------------------------------------------------


def measure(args, tools, folders, per_folder):
    convert, _, _, _, env = tools
    photos = folders * per_folder
    work = WORK / f"{photos}"
    library, source_bytes = library_corpus(convert, folders, per_folder)
    root, cache, state = work / "library", work / "cache", work / "state"
    env = dict(env, XDG_CACHE_HOME=str(cache), XDG_STATE_HOME=str(state))
    builder = Builder(args.quillmora, root, folders, args.per_folder)
    print(f"{photos} photos ({folders} folders of {per_folder}): {builder.label}", flush=True)

    script, sample_outputs, lines, sampled = sample_script(args, tools, library, work)
    scale = lines / sampled

    def run(label, command, rep, run_env=env):
        seconds = timed(command, run_env)[0]
        print(f"  {photos} rep {rep + 1} {label:26s} {seconds:8.2f} s", flush=True)
        return seconds

    def baseline(rep):
        for output in sample_outputs:
            output.unlink(missing_ok=True)
        return run(f"line by line, {sampled} lines", ["sh", str(script)], rep) * scale

    def start_afresh():
        fresh_library(library, root)
        shutil.rmtree(cache, ignore_errors=True)
        shutil.rmtree(state, ignore_errors=True)

    def check(made, what):
        if derived_count(root) != 2 * made or not (root / "index.htm").exists():
            sys.exit(f"bench: after {what}, {derived_count(root)} derived pictures instead of {2 * made}, or no "
                     f"overview in {root}")

    def first_build(rep):
        start_afresh()
        seconds = run(ROWS[0], builder.command(), rep)
        check(photos, ROWS[0])
        return seconds

    def add_three(rep):
        """Three new photos at the end of the middle folder, with bytes no cache has seen, and the time their
        own gallery takes in a folder of their own (empty cache)."""
        folder = root / folder_name(folders // 2)
        alone = work / "three-alone"
        shutil.rmtree(alone, ignore_errors=True)
        (alone / "photos").mkdir(parents=True)
        for i in range(3):
            number = (folders // 2) * 1000 + 900 + 3 * rep + i
            (alone / "photos" / photo_name(number)).write_bytes(numbered(source_bytes[number % SOURCES], number))
            os.link(alone / "photos" / photo_name(number), folder / photo_name(number))
        alone_env = dict(env, XDG_CACHE_HOME=str(alone / "cache"), XDG_STATE_HOME=str(alone / "state"))
        seconds = run(ROWS[3], builder.command(), rep)
        check(photos + 3, ROWS[3])
        own = run("  their own gallery", [str(args.quillmora), "gallery", str(alone / "photos")] + GALLERY_OPTIONS,
                  rep, alone_env)
        return seconds, own

    times = {row: [] for row in ROWS}
    baseline_times, own_times = [], []
    for rep in range(args.reps):
        first, line_by_line = bench.alternately(rep, first_build, baseline)
        times[ROWS[0]].append(first)
        baseline_times.append(line_by_line)
        times[ROWS[1]].append(run(ROWS[1], builder.command(), rep))
        shutil.rmtree(cache, ignore_errors=True)
        times[ROWS[2]].append(run(ROWS[2], builder.command(), rep))
        seconds, own = add_three(rep)
        times[ROWS[3]].append(seconds)
        own_times.append(own)
        times[ROWS[4]].append(run(ROWS[4], builder.command(title=f"{TITLE} {rep + 2}"), rep))

    # Untimed, sampling the memory of the whole process tree (the sampling takes processor time of its own).
    start_afresh()
    peaks = {ROWS[0]: timed(builder.command(), env, sample=True)[1:],
             ROWS[1]: timed(builder.command(), env, sample=True)[1:]}
    shutil.rmtree(cache, ignore_errors=True)
    peaks[ROWS[2]] = timed(builder.command(), env, sample=True)[1:]
    check(photos, "the memory runs")

    base = statistics.median(baseline_times)
    own = statistics.median(own_times)
    rows = {}
    for row, row_times in times.items():
        median = statistics.median(row_times)
        target = TARGETS.get(row)
        if row == ROWS[3]:
            target += own / base
        rows[row] = {"median_s": median, "times": row_times, "ratio": median / base, "target": target,
                     "ms_per_photo": median / photos * 1000}
    return {
        "photos": photos,
        "folders": folders,
        "builder": builder.label,
        "lines": lines,
        "sample_lines": sampled,
        "sample_s": [t / scale for t in baseline_times],
        "baseline_s": base,
        "three_alone_s": own,
        "rows": rows,
        "peaks": {row: {"tree": tree, "largest_process": single} for row, (tree, single) in peaks.items()},
    }


def report(results):
    print()
    print(f"load average (1, 5, 15 min): before {results['load_before']}, after {results['load_after']}")
    for r in results["sizes"]:
        print(f"{r['photos']} photos in {r['folders']} folders, {r['builder']}:")
        print(f"  line by line: {r['baseline_s']:.1f} s for {r['lines']} lines (median; {r['sample_lines']} lines "
              f"measured, scaled)")
        for row, figures in r["rows"].items():
            target = figures["target"]
            verdict = "" if target is None else (f"  target {target:.4f}: "
                                                 + ("met" if figures["ratio"] <= target else "NOT met"))
            print(f"  {row:26s} {figures['median_s']:8.2f} s  ratio {figures['ratio']:.5f}  "
                  f"{figures['ms_per_photo']:7.3f} ms a photo{verdict}")
        print(f"  three photos alone, their own gallery: {r['three_alone_s']:.2f} s")
        for row, peak in r["peaks"].items():
            verdict = "met" if peak["tree"] <= PEAK_TARGET else "NOT met"
            print(f"  peak memory, {row}: {mb(peak['tree'])} for the process tree (largest process "
                  f"{mb(peak['largest_process'])}); target 256 MB: {verdict}")
    sizes = results["sizes"]
    if len(sizes) > 1:
        small, large = sizes[0], sizes[-1]
        print(f"from {small['photos']} to {large['photos']} photos ({large['photos'] / small['photos']:.0f} times):")
        for row in ROWS:
            print(f"  {row:26s} {large['rows'][row]['median_s'] / small['rows'][row]['median_s']:6.1f} times "
                  f"the time")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="3 folders of 10 photos, to try the bench itself")
    parser.add_argument("--photos", type=int, action="append", choices=(1000, 10000),
                        help="the library's size in photos, 100 a folder (default both)")
    parser.add_argument("--reps", type=int, default=3, help="repetitions of each row (default 3; median)")
    parser.add_argument("--per-folder", action="store_true",
                        help="build with quillmora gallery for each folder and quillmora overview even where "
                             "quillmora library exists")
    parser.add_argument("--quillmora", type=Path, default=ROOT / "build" / "quillmora")
    args = parser.parse_args()
    tools, version = bench.prepare(args)
    args.per_folder = args.per_folder or not has_library_command(args.quillmora)
    if args.per_folder:
        print("no library command: every folder's gallery, then the overview, stand in for it")

    sizes = [(3, 10)] if args.quick else [(n // PER_FOLDER, PER_FOLDER) for n in sorted(args.photos or (1000, 10000))]
    results = {"imagemagick": str(tools[0]), "version": version, "processors": os.cpu_count(), "reps": args.reps,
               "load_before": os.getloadavg(), "sizes": []}
    for folders, per_folder in sizes:
        results["sizes"].append(measure(args, tools, folders, per_folder))
    results["load_after"] = os.getloadavg()
    report(results)
    name = "bench-library-results-" + ("quick" if args.quick else "-".join(str(f * n) for f, n in sizes)) + ".json"
    (ROOT / "build" / name).write_text(json.dumps(results, indent=2, default=str))


if __name__ == "__main__":
    main()
