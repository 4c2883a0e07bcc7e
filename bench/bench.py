#!/usr/bin/env python3
"""Pagelark benchmark: plkc against the cost of copying the same bytes and against peers.

Makes its own input sets (distinct files, each its own inode), then runs, alternately in
each round, plkc, plkc --strip, the `cat` floor (cat of the same files into one file on the same file
system), img2pdf and ImageMagick's convert, and prints medians, min..max, the ratio of each
to cat and the peak RSS. plkc's output is checked byte for byte against an independent
model of the document written here from the document layout.

Usage: bench.py --plkc PATH [--baseline PATH] [--quick] [--rounds N] [--dir DIR] [--sets a,b]
                [--no-peers]
bench/run.sh builds plkc and calls this with the right arguments.
"""

import argparse
import hashlib
import os
import random
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time

GENERATOR_VERSION = "4"  # bump when the sets change, so old ones are made again

# name: (files in full mode, files in quick mode, base picture width, height, block, quality,
#        files for ImageMagick in full mode, in quick mode; 0 means ImageMagick is not run,
#        file names)
SETS = {
    "one": (1, 1, 40, 30, 2, 85, 0, 0, "plain"),
    "large": (300, 30, 2048, 1536, 2, 89, 10, 3, "plain"),
    "small": (2000, 200, 300, 225, 3, 85, 100, 20, "plain"),
    "tiny10k": (10000, 1000, 40, 30, 2, 85, 500, 100, "plain"),
    "tiny": (100000, 10000, 40, 30, 2, 85, 0, 0, "plain"),
    "camera": (100000, 10000, 40, 30, 2, 85, 0, 0, "camera"),
}
# Above this many files img2pdf is not run (about 1.2 ms and 1 KB of RSS per file).
IMG2PDF_MAX_FILES = 20000


# ---------------------------------------------------------------------------------------
# Input sets


def blocky_ppm(width, height, block, rng):
    """A P6 picture of random colour blocks: compresses like a detailed photograph."""
    cells_x = (width + block - 1) // block
    rows = []
    for _ in range((height + block - 1) // block):
        cells = rng.randbytes(3 * cells_x)
        line = b"".join(cells[3 * i : 3 * i + 3] * block for i in range(cells_x))[: 3 * width]
        rows.extend([line] * block)
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows[:height])


def make_bases(workdir, name, width, height, block, quality):
    """Three encoder outputs of one picture: RGB baseline, RGB progressive, CMYK baseline."""
    rng = random.Random(f"pagelark-{name}")
    ppm = os.path.join(workdir, f"{name}.ppm")
    with open(ppm, "wb") as f:
        f.write(blocky_ppm(width, height, block, rng))
    outs = []
    for kind, extra in (("rgb", []), ("prog", ["-progressive"])):
        out = os.path.join(workdir, f"{name}-{kind}.jpg")
        subprocess.run(["cjpeg", "-quality", str(quality), *extra, "-outfile", out, ppm],
                       check=True)
        outs.append(out)
    cmyk = os.path.join(workdir, f"{name}-cmyk.jpg")
    subprocess.run(["/usr/bin/convert", ppm, "-colorspace", "CMYK", "-quality", str(quality),
                    cmyk], check=True, env=magick_env(workdir))
    outs.append(cmyk)
    os.unlink(ppm)
    return [open(p, "rb").read() for p in outs]


def file_name(style, k):
    """Name of file k: "plain" gives p0000123.jpg; "camera" the 23 characters a camera gives
    a photo taken every 7 seconds from 1 January 2024 on, IMG_20240101_000021.jpg."""
    if style == "plain":
        return f"p{k:07d}.jpg"
    t = 7 * k
    day, t = divmod(t, 86400)
    return f"IMG_202401{day + 1:02d}_{t // 3600:02d}{t // 60 % 60:02d}{t % 60:02d}.jpg"


def make_set(root, name, count, recipe):
    """Writes `count` distinct JPEG files into root/<name>-<count>: every 10th CMYK, every
    3rd progressive, the others RGB baseline; each carries a comment segment with its
    number after SOI, so no two files have the same bytes. Kept when it exists already.
    Returns the folder's name relative to root."""
    relative = f"{name}-{count}"
    folder = os.path.join(root, relative)
    stamp = folder + ".stamp"
    want = f"{GENERATOR_VERSION} {recipe}\n"
    if os.path.exists(stamp) and open(stamp).read() == want:
        return relative
    print(f"making set {name}: {count} files", file=sys.stderr, flush=True)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    width, height, block, quality = recipe[2:6]
    bases = make_bases(root, name, width, height, block, quality)
    for k in range(count):
        base = bases[2] if k % 10 == 9 else bases[1] if k % 3 == 2 else bases[0]
        text = b"pagelark bench %s %07d" % (name.encode(), k)
        comment = b"\xff\xfe" + struct.pack(">H", len(text) + 2) + text
        with open(os.path.join(folder, file_name(recipe[8], k)), "wb") as f:
            f.write(base[:2] + comment + base[2:])
    with open(stamp, "w") as f:
        f.write(want)
    return relative


def set_files(folder):
    # Names of one set share their letters and differ in digits at the same places, so plain
    # order is plkc's page order.
    return sorted(os.listdir(folder))


# ---------------------------------------------------------------------------------------
# Independent model of the document (computed from the layout, streamed into a hash)


def frame_info(path):
    """(width, height, is_cmyk) of a well-formed JPEG file, from its first SOF0/SOF2."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    pos = 2
    while True:
        marker = data[pos] << 8 | data[pos + 1]
        if marker in (0xFFC0, 0xFFC2):
            height, width = struct.unpack(">HH", data[pos + 5 : pos + 9])
            return width, height, data[pos + 9] == 4
        pos += 2 + (data[pos + 2] << 8 | data[pos + 3])


def model_sha256(paths):
    digest = hashlib.sha256()
    size = 0
    offsets = []

    def put(text):
        nonlocal size
        data = text.encode() if isinstance(text, str) else text
        digest.update(data)
        size += len(data)

    def obj(number):
        offsets.append(size)
        put(f"{number} 0 obj\n")

    n = len(paths)
    frames = [frame_info(p) for p in paths]
    put("%PDF-1.2\n")
    obj(1)
    put("<<\n/Type /Catalog\n/Pages 2 0 R\n/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n>>\n"
        "endobj\n")
    obj(2)
    put("<<\n/Type /Pages\n/Kids [ " + "".join(f"{3 + k} 0 R " for k in range(n)) +
        f"]\n/Count {n}\n>>\nendobj\n")
    for k, (w, h, _) in enumerate(frames):
        obj(3 + k)
        put(f"<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 {n + 3 + k} 0 R"
            f" >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 {w} {h} ]\n"
            f"/Contents {2 * n + 3 + k} 0 R\n>>\nendobj\n")
    for k, (w, h, cmyk) in enumerate(frames):
        obj(n + 3 + k)
        colour = ("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n" if cmyk else
                  "/ColorSpace /DeviceRGB\n")
        length = os.path.getsize(paths[k])
        put(f"<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width {w}\n/Height {h}\n"
            f"/BitsPerComponent 8\n/Filter [/DCTDecode]\n{colour}/Length {length} >>\nstream\n")
        with open(paths[k], "rb") as f:
            while chunk := f.read(1 << 20):
                put(chunk)
        put("endstream\nendobj\n")
    for k, (w, h, _) in enumerate(frames):
        content = f"q\n{w} 0 0 {h} 0 0 cm\n/Im0 Do\nQ\n"
        obj(2 * n + 3 + k)
        put(f"<< /Length {len(content)} >>\nstream\n{content}endstream\nendobj\n")
    xref = size
    put(f"xref\n0 {3 * n + 3}\n0000000000 65535 f \n" +
        "".join(f"{o:010d} 00000 n \n" for o in offsets))
    put(f"trailer\n<<\n/Size {3 * n + 3}\n/Root 1 0 R\n>>\nstartxref\n{xref}\n%%EOF")
    return digest.hexdigest()


def file_sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()


# ---------------------------------------------------------------------------------------
# Running and timing


def magick_env(workdir):
    """Debian's ImageMagick policy forbids writing PDF. A private HOME carries a user
    policy that allows it for these runs only; nothing outside the work directory changes."""
    home = os.path.join(workdir, "magick-home")
    conf = os.path.join(home, ".config", "ImageMagick")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "policy.xml"), "w") as f:
        f.write('<policymap>\n  <policy domain="coder" rights="read|write" pattern="PDF" />\n'
                "</policymap>\n")
    return dict(os.environ, HOME=home)


class Tool:
    def __init__(self, label, argv, output, files, stdout_to_output=False, env=None,
                 keep_output=False):
        self.label = label
        self.keep_output = keep_output  # the run replaces the previous output
        self.files = files
        self.argv = argv
        self.output = output
        self.stdout_to_output = stdout_to_output
        self.env = env
        self.times = []
        self.rss_kb = 0
        self.failed = None


def run_once(tool, cwd):
    """Runs the tool once with a fresh output (or over its previous one, for a tool that
    measures replacing); returns (seconds, peak RSS in KiB).

    The peak RSS comes from GNU time, a small C program: a child forked from this Python
    process would carry Python's own resident pages into its high-water mark."""
    if os.path.exists(tool.output) and not tool.keep_output:
        os.unlink(tool.output)
    os.sync()
    rss_file = tool.output + ".rss"
    out = open(tool.output, "wb") if tool.stdout_to_output else open(os.devnull, "wb")
    with out:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file, *tool.argv],
                              cwd=cwd, stdout=out, stderr=subprocess.PIPE, env=tool.env)
        elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        tool.failed = f"exit {proc.returncode}: {proc.stderr.decode(errors='replace')[:300]}"
    with open(rss_file) as f:
        rss = int(f.read().split()[-1])
    os.unlink(rss_file)
    return elapsed, rss


def human_bytes(n):
    return f"{n / 1e6:.1f} MB" if n >= 1e6 else f"{n / 1e3:.1f} KB"


def bench_set(args, root, name):
    recipe = SETS[name]
    count = recipe[1] if args.quick else recipe[0]
    magick_count = recipe[7] if args.quick else recipe[6]
    folder = make_set(root, name, count, recipe)
    files = set_files(os.path.join(root, folder))
    paths = [os.path.join(folder, f) for f in files]  # relative to root, as plkc lists them
    total = sum(os.path.getsize(os.path.join(root, p)) for p in paths)

    outdir = os.path.join(root, "out")
    os.makedirs(outdir, exist_ok=True)
    plkc_out = os.path.join(outdir, f"{name}-plkc.pdf")
    tools = [
        Tool("plkc", [args.plkc, folder, "*.jpg", plkc_out], plkc_out, count),
        Tool("cat", ["cat", *paths], os.path.join(outdir, f"{name}-cat.out"), count,
             stdout_to_output=True),
    ]
    # The same run leaving out each picture's metadata: every file is read whole in the check
    # pass to find its end marker, and only the kept ranges are copied.
    stripped = os.path.join(outdir, f"{name}-plkc-strip.pdf")
    tools.append(Tool("plkc --strip", [args.plkc, "--strip", folder, "*.jpg", stripped], stripped,
                      count))
    # The same run over an existing PDF: the new document is synced before it replaces it.
    replaced = os.path.join(outdir, f"{name}-plkc-replace.pdf")
    tools.append(Tool("plkc replace", [args.plkc, folder, "*.jpg", replaced], replaced, count,
                      keep_output=True))
    if args.baseline:
        out = os.path.join(outdir, f"{name}-baseline.pdf")
        tools.append(Tool("plkc baseline", [args.baseline, folder, "*.jpg", out], out, count))
    notes = []
    if not args.no_peers:
        if count <= IMG2PDF_MAX_FILES:
            out = os.path.join(outdir, f"{name}-img2pdf.pdf")
            tools.append(Tool("img2pdf", ["img2pdf", "-o", out, *paths], out, count))
        else:
            notes.append(f"img2pdf not run on {count} files")
        if magick_count:
            subset = paths[:magick_count]
            tools.append(Tool(f"cat ({magick_count} files)", ["cat", *subset],
                              os.path.join(outdir, f"{name}-cat-subset.out"), magick_count,
                              stdout_to_output=True))
            out = os.path.join(outdir, f"{name}-convert.pdf")
            tools.append(Tool(f"convert ({magick_count} files)",
                              ["/usr/bin/convert", *subset, out], out, magick_count,
                              env=magick_env(root)))
            notes.append(f"ImageMagick on the first {magick_count} files only, compared with "
                         f"cat of those files")
        else:
            notes.append("ImageMagick not run")

    # Warm the page cache and the programs once, untimed (this also makes the PDF that the
    # replacing run replaces).
    for tool in tools[:4]:
        run_once(tool, root)
    # Every round runs each tool once, in an order shuffled anew (seeded, so a run can be
    # repeated): no tool always follows the same neighbour and inherits its aftermath.
    order = random.Random(f"pagelark-bench-{name}")
    for _ in range(args.rounds):
        for tool in order.sample(tools, len(tools)):
            if tool.failed:
                continue
            elapsed, rss = run_once(tool, root)
            tool.times.append(elapsed)
            tool.rss_kb = max(tool.rss_kb, rss)

    header = f"set {name}: {count} files, {human_bytes(total)}"
    if notes:
        header += " (" + "; ".join(notes) + ")"
    print(f"\n{header}")
    print(f"  {'tool':<22}{'median':>10}{'min..max':>20}{'per file':>12}{'x cat':>8}"
          f"{'peak RSS':>12}")
    # Each tool is compared with cat of the same files: the whole set, or the subset.
    floors = {}
    for tool in tools:
        if tool.label.startswith("cat") and tool.times:
            floors[tool.label[3:]] = statistics.median(tool.times)
    rows = []
    for tool in tools:
        if tool.failed or not tool.times:
            print(f"  {tool.label:<22} failed: {tool.failed}")
            continue
        median = statistics.median(tool.times)
        key = tool.label[7:] if tool.label.startswith("convert") else ""
        floor = floors.get(tool.label[3:] if tool.label.startswith("cat") else key)
        ratio = median / floor if floor else float("nan")
        per_file = median / tool.files * 1e6
        print(f"  {tool.label:<22}{median:>9.3f}s{min(tool.times):>10.3f}..{max(tool.times):<8.3f}"
              f"{per_file:>9.1f} us{ratio:>8.2f}{tool.rss_kb / 1024:>9.1f} MB")
        rows.append((tool.label, median, min(tool.times), max(tool.times), per_file, ratio,
                     tool.rss_kb / 1024))

    medians = {label: median for label, median, *_ in rows}
    if "plkc" in medians and "plkc --strip" in medians:
        print(f"  plkc --strip / plkc: {medians['plkc --strip'] / medians['plkc']:.2f}")
    # The document must be exactly the one the layout gives.
    ok = file_sha256(plkc_out) == model_sha256([os.path.join(root, p) for p in paths])
    print(f"  plkc output equals the independent model byte for byte: {'yes' if ok else 'NO'}")
    for tool in tools:
        if os.path.exists(tool.output):
            os.unlink(tool.output)
    return header, rows, ok and not tools[0].failed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--plkc", required=True, help="the plkc program to measure")
    parser.add_argument("--baseline", default="",
                        help="another plkc (an earlier build) timed in the same rounds")
    parser.add_argument("--quick", action="store_true", help="sets a tenth of the size")
    parser.add_argument("--rounds", type=int, default=0, help="timed rounds (7; quick: 3)")
    parser.add_argument("--dir", default="", help="work directory for the sets and outputs")
    parser.add_argument("--sets", default="one,large,small,tiny10k,tiny,camera",
                        help="comma-separated: " + ",".join(SETS))
    parser.add_argument("--no-peers", action="store_true", help="run only plkc and cat")
    args = parser.parse_args()
    args.plkc = os.path.abspath(args.plkc)
    args.baseline = args.baseline and os.path.abspath(args.baseline)
    args.rounds = args.rounds or (3 if args.quick else 7)
    root = os.path.abspath(args.dir)
    os.makedirs(root, exist_ok=True)

    # cat is given every path of a set on its command line, as plkc's folder scan finds
    # them; a large stack limit lets the kernel accept 100,000 arguments.
    soft, hard = resource.getrlimit(resource.RLIMIT_STACK)
    want = 512 << 20
    if hard == resource.RLIM_INFINITY or hard >= want:
        resource.setrlimit(resource.RLIMIT_STACK, (want, hard))

    print(f"plkc: {args.plkc}\nwork directory: {root} "
          f"({subprocess.run(['stat', '-f', '-c', '%T', root], capture_output=True, text=True).stdout.strip()})"
          f"\n{os.cpu_count()} CPUs, {args.rounds} timed rounds per set, each tool once per round "
          "in shuffled order, output file removed and sync before every run")
    results = []
    all_ok = True
    for name in args.sets.split(","):
        header, rows, ok = bench_set(args, root, name)
        results.append((header, rows))
        all_ok = all_ok and ok

    print("\nMarkdown:\n")
    print("| set | tool | median | min..max | per file | x cat | peak RSS |")
    print("|---|---|---|---|---|---|---|")
    for header, rows in results:
        for label, median, lo, hi, per_file, ratio, rss in rows:
            print(f"| {header.split(':')[0][4:]} | {label} | {median:.3f} s | {lo:.3f}..{hi:.3f} s"
                  f" | {per_file:.1f} µs | {ratio:.2f} | {rss:.1f} MB |")
    if not all_ok:
        print("\nFAILED: plkc's output differs from the model or plkc failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
