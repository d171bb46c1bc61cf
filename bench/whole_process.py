#!/usr/bin/env python3
"""Times the shipped command line as a whole process against cp and rm, and counts its system
calls; bench/whole_process.sh prepares the fixtures and the file systems and calls it.

    whole_process.py run --cli CLI --fs NAME --sources DIR --work DIR --csv FILE
                         [--sizes 1k,10k,100k,4x128M] [--repeat N] [--repeat-large N] [--count-all]
    whole_process.py skip --fs NAME --why TEXT --csv FILE
    whole_process.py table FILE      (prints the Markdown tables of a run's CSV)

Each pair of runs: a fresh target and a sync before each tool, the two tools in turn (the order
swapped from pair to pair), wall clock and processor time of the child processes. An add is timed
against `cp -r --preserve=mode,timestamps SRC T && sync -f T` (the two processes back to back,
timed as one) and, beside it, against the cp alone; an uninstall against `rm -rf T` of the copy that
cp made. The figures are the medians of the pair ratios. A separate, untimed run under strace counts
the system calls, the flushes and the writes of the tool's own files, and one under /usr/bin/time
takes the add's peak memory.

Only the standard library.
"""
import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = {
    # name: (label, fixture folder, files)
    "1k": ("1,000 × 16 KiB", "small", 1000),
    "10k": ("10,000 × 4 KiB", "lib-10k", 10000),
    "100k": ("100,000 × 4 KiB", "scale-100k", 100000),
    "4x128M": ("4 × 128 MiB", "large4", 4),
    "tree100k": ("100,000 × 4 KiB in 10,000 folders", "tree-100k", 100000),
}
LARGE = {"100k", "4x128M", "tree100k"}
# The command line's options for an add of a size: a tree installs with its subfolders.
ADD_OPTIONS = {"tree100k": ["--tree"]}
ADD_GOAL = 1.0
UNINSTALL_GOAL = 1.2
PEAK_GOAL_MIB = 32.0
FLUSHES = ("fsync", "fdatasync", "syncfs", "sync_file_range", "sync")
TOOL_FILE = re.compile(r"dorvane\.(dat|sum)")
FIELDS = ["fs", "size", "op", "pair", "ours", "ours_cpu", "theirs", "theirs_cpu",
          "plain", "plain_cpu", "load"]
COUNT_FIELDS = ["fs", "size", "op", "tool", "files", "calls", "flushes", "record_writes", "record_renames",
                "peak_kib"]


class Timed:
    def __init__(self, wall, cpu):
        self.wall, self.cpu = wall, cpu


def spawn(argv):
    """Runs one child to its end; its wall clock and its processor time (user and system). A failure
    ends the benchmark: a figure of a failed run means nothing."""
    with tempfile.TemporaryFile() as err:
        null = os.open(os.devnull, os.O_WRONLY)
        try:
            actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, err.fileno(), 2)]
            start = time.perf_counter()
            pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
            _, status, usage = os.wait4(pid, 0)
            wall = time.perf_counter() - start
        finally:
            os.close(null)
        if os.waitstatus_to_exitcode(status) != 0:
            err.seek(0)
            sys.exit(f"whole_process.py: {' '.join(argv)} failed: {err.read().decode(errors='replace')}")
    return Timed(wall, usage.ru_utime + usage.ru_stime)


def fresh(path, make=False):
    if os.path.lexists(path):
        subprocess.run(["rm", "-rf", path], check=True)
    if make:
        os.mkdir(path)
    os.sync()


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def run(args):
    sizes = args.sizes.split(",")
    ours_target = os.path.join(args.work, "fa")
    cp_target = os.path.join(args.work, "cp")
    os.makedirs(args.work, exist_ok=True)
    rows, counts = [], []
    for size in sizes:
        label, folder, files = SIZES[size]
        source = os.path.join(args.sources, folder)
        pairs = args.repeat_large if size in LARGE else args.repeat
        print(f"  {args.fs}, {label}: {pairs} pairs", flush=True)
        for pair in range(pairs):
            ours_first = pair % 2 == 0

            def add_ours():
                fresh(ours_target, make=True)
                return spawn([args.cli, "add", *ADD_OPTIONS.get(size, []), ours_target, source])

            def add_cp():
                fresh(cp_target)
                copied = spawn(["cp", "-r", "--preserve=mode,timestamps", source, cp_target])
                synced = spawn(["sync", "-f", cp_target])
                return copied, synced

            if ours_first:
                ours = add_ours()
                copied, synced = add_cp()
            else:
                copied, synced = add_cp()
                ours = add_ours()
            rows.append(dict(fs=args.fs, size=size, op="add", pair=pair, ours=ours.wall, ours_cpu=ours.cpu,
                             theirs=copied.wall + synced.wall,
                             theirs_cpu=copied.cpu + synced.cpu, plain=copied.wall, plain_cpu=copied.cpu,
                             load=load()))

            # Each tool removes what it just made: a fresh target for the uninstall too.
            def uninstall_ours():
                os.sync()
                return spawn([args.cli, "uninstall", ours_target])

            def uninstall_rm():
                os.sync()
                return spawn(["rm", "-rf", cp_target])

            if ours_first:
                ours, theirs = uninstall_ours(), uninstall_rm()
            else:
                theirs = uninstall_rm()
                ours = uninstall_ours()
            rows.append(dict(fs=args.fs, size=size, op="uninstall", pair=pair, ours=ours.wall, ours_cpu=ours.cpu,
                             theirs=theirs.wall, theirs_cpu=theirs.cpu, plain="",
                             plain_cpu="", load=load()))
        if args.count_all or size == sizes[0]:
            counts += count(args, size, source, ours_target, cp_target, files)
        if args.count_all or size == sizes[0] or size in ("100k", "tree100k"):
            counts.append(dict(fs=args.fs, size=size, op="add", tool="peak memory", files=files,
                               peak_kib=peak(args, size, source, ours_target)))
        fresh(ours_target)
        fresh(cp_target)
        # Each size's rows as soon as they are taken, so that a run cut short keeps them.
        append(args.csv, FIELDS, rows)
        append(args.csv + ".counts", COUNT_FIELDS, counts)
        rows, counts = [], []


def traced(argv, files, fs, size, op, tool):
    """The system calls of one untimed run, from strace's full trace with descriptors' paths."""
    with tempfile.NamedTemporaryFile(suffix=".trace") as log:
        subprocess.run(["strace", "-f", "-qq", "-y", "-o", log.name, *argv], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        calls = flushes = writes = renames = 0
        with open(log.name, errors="replace") as lines:
            for line in lines:
                if "resumed>" in line or line.startswith(("+++", "---")):
                    continue
                match = re.match(r"(?:\d+\s+)?(\w+)\(", line)
                if not match:
                    continue
                name = match.group(1)
                calls += 1
                if name in FLUSHES:
                    flushes += 1
                elif name in ("write", "writev", "pwrite64") and TOOL_FILE.search(line.split(",", 1)[0]):
                    writes += 1
                elif name.startswith("rename"):
                    # The last path the call names is where the file goes.
                    paths = re.findall(r'"((?:[^"\\]|\\.)*)"', line)
                    if paths and os.path.basename(paths[-1]) in ("dorvane.dat", "dorvane.sum"):
                        renames += 1
    return dict(fs=fs, size=size, op=op, tool=tool, files=files, calls=calls, flushes=flushes,
                record_writes=writes, record_renames=renames)


def peak(args, size, source, ours_target):
    """The peak resident size of an add in KiB, by /usr/bin/time in an untimed run: a child that
    this process started itself would be charged with this process's own size."""
    fresh(ours_target, make=True)
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name, args.cli, "add", *ADD_OPTIONS.get(size, []),
                        ours_target, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1])


def count(args, size, source, ours_target, cp_target, files):
    print(f"  {args.fs}, {SIZES[size][0]}: counting system calls", flush=True)
    found = []
    fresh(ours_target, make=True)
    found.append(traced([args.cli, "add", *ADD_OPTIONS.get(size, []), ours_target, source], files, args.fs, size, "add", "dorvane-cli add"))
    found.append(traced([args.cli, "uninstall", ours_target], files, args.fs, size, "uninstall",
                        "dorvane-cli uninstall"))
    fresh(cp_target)
    cp = traced(["cp", "-r", "--preserve=mode,timestamps", source, cp_target], files, args.fs, size, "add", "cp -r")
    synced = traced(["sync", "-f", cp_target], files, args.fs, size, "add", "sync -f")
    for key in ("calls", "flushes"):
        cp[key] += synced[key]
    cp["tool"] = "cp -r && sync -f"
    found.append(cp)
    found.append(traced(["rm", "-rf", cp_target], files, args.fs, size, "uninstall", "rm -rf"))
    return found


def append(path, fields, rows):
    new = not os.path.exists(path)
    with open(path, "a", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=fields)
        if new:
            writer.writeheader()
        writer.writerows(rows)


def skip(args):
    append(args.csv, FIELDS, [dict(fs=args.fs, size="", op="not measured", pair="", ours="", ours_cpu="",
                                   theirs="", theirs_cpu="", plain=args.why, plain_cpu="",
                                   load="")])


def ms(seconds):
    value = seconds * 1000
    return f"{value:.0f} ms" if value >= 100 else f"{value:.1f} ms"


def table(args):
    with open(args.file, newline="") as f:
        rows = list(csv.DictReader(f))
    groups = {}
    skipped = []
    for row in rows:
        if row["op"] == "not measured":
            skipped.append(row)
            continue
        groups.setdefault((row["fs"], row["size"], row["op"]), []).append(row)
    out = ["| file system | case | dorvane-cli | the other | wall ratio | processor time ratio | "
           "ratio to plain `cp -r` | goal | met |", "|---|---|---|---|---|---|---|---|---|"]
    order = list(SIZES)
    for (fs, size, op), runs in sorted(groups.items(), key=lambda g: (g[0][0], g[0][2], order.index(g[0][1]))):
        ours = statistics.median(float(r["ours"]) for r in runs)
        theirs = statistics.median(float(r["theirs"]) for r in runs)
        wall = statistics.median(float(r["ours"]) / float(r["theirs"]) for r in runs)
        cpu = statistics.median(float(r["ours_cpu"]) / max(float(r["theirs_cpu"]), 1e-6) for r in runs)
        goal = ADD_GOAL if op == "add" else UNINSTALL_GOAL
        if op == "add":
            plain = f'{statistics.median(float(r["ours"]) / float(r["plain"]) for r in runs):.2f}'
            other = "`cp -r` && `sync -f`"
        else:
            plain, other = "", "`rm -rf`"
        met = "yes" if wall <= goal else "**no**"
        out.append(f"| {fs} | {op} {SIZES[size][0]} ({len(runs)} pairs) | {ms(ours)} | {other} {ms(theirs)} | "
                   f"{wall:.2f} | {cpu:.2f} | {plain} | ≤ {goal:.1f} | {met} |")
    for row in skipped:
        out.append(f"| {row['fs']} | every case | | | | | | | not measured: {row['plain']} |")
    counts_path = args.file + ".counts"
    if os.path.exists(counts_path):
        with open(counts_path, newline="") as f:
            counted = list(csv.DictReader(f))
        out.append("")
        out.append("| file system | case | peak memory of `dorvane-cli add` | goal | met |")
        out.append("|---|---|---|---|---|")
        for c in counted:
            if c["tool"] != "peak memory":
                continue
            peak = int(c["peak_kib"]) / 1024
            goal = f"< {PEAK_GOAL_MIB:.0f} MiB" if c["size"] == "100k" else ""
            met = ("yes" if peak < PEAK_GOAL_MIB else "**no**") if c["size"] == "100k" else ""
            out.append(f"| {c['fs']} | {SIZES[c['size']][0]} | {peak:.1f} MiB | {goal} | {met} |")
        counted = [c for c in counted if c["tool"] != "peak memory"]
        out.append("")
        out.append("| file system | case | tool | system calls | per file | flushes | writes of dorvane.dat/.sum | "
                   "their renames |")
        out.append("|---|---|---|---|---|---|---|---|")
        for c in counted:
            files = int(c["files"])
            out.append(f"| {c['fs']} | {c['op']} {SIZES[c['size']][0]} | {c['tool']} | {c['calls']} | "
                       f"{int(c['calls']) / files:.1f} | {c['flushes']} | {c['record_writes']} | "
                       f"{c['record_renames']} |")
    print("\n".join(out))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("--cli", required=True)
    r.add_argument("--fs", required=True)
    r.add_argument("--sources", required=True)
    r.add_argument("--work", required=True)
    r.add_argument("--csv", required=True)
    r.add_argument("--sizes", default="1k,10k,100k,4x128M")
    r.add_argument("--repeat", type=int, default=5)
    r.add_argument("--repeat-large", type=int, default=3)
    r.add_argument("--count-all", action="store_true")
    s = sub.add_parser("skip")
    s.add_argument("--fs", required=True)
    s.add_argument("--why", required=True)
    s.add_argument("--csv", required=True)
    t = sub.add_parser("table")
    t.add_argument("file")
    args = parser.parse_args()
    if args.command == "run":
        args.cli = os.path.abspath(args.cli) if os.sep in args.cli else shutil.which(args.cli)
        run(args)
    elif args.command == "skip":
        skip(args)
    else:
        table(args)


if __name__ == "__main__":
    main()
