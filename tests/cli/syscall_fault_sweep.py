#!/usr/bin/env python3
"""The shipped dorvane-cli under strace's fault injection, from outside the program.

For each operation (add, add over an installed lib, uninstall, uninstall --delete-changed, change,
and the add and uninstall of a lib in folders) on a small FA directory, every system call the operation makes is made to fail once, at its n-th
call, with an errno of several classes:

    strace -f -e trace=CALL -e inject=CALL:error=ERRNO:when=N dorvane-cli ...

After each run the store's promise is checked from outside:
- no original of FA and no change of the user's is lost: each stands at its place or waits in
  dorvane.bak (dorvane.bak/changed for a change);
- the exit code tells the truth: 0 only where the run left exactly what the run without a fault
  leaves;
- a failure names a file of the fixture on standard error, in words;
- an uninstall without a fault then leaves FA exactly as it was before the first install.

Usage: syscall_fault_sweep.py PATH/TO/dorvane-cli
DORVANE_FULL_SWEEP=1 tries every call and every errno; by default the calls are sampled evenly
and each moment gets two of the errnos in turn. DORVANE_SWEEP_JOBS sets the parallel runs
(default: half the cores, at most 4), DORVANE_SWEEP_SCENARIOS a comma-separated choice of the
operations (add, add-over, uninstall, uninstall-delete-changed, change, add-tree,
uninstall-tree). Exits 77 (skipped) where strace cannot trace.
"""

import errno
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

FULL = os.environ.get("DORVANE_FULL_SWEEP", "") not in ("", "0")
# The errnos of a failing disk, a full one, a refusal, an interrupted call, no memory, a read-only
# volume. "Not there" (ENOENT, ENOTDIR) and "exists" answers are left out: they are not faults
# but lies about the directory, which no program can see through.
ERRNOS = ["EIO", "ENOSPC", "EACCES", "EINTR", "ENOMEM", "EROFS", "EPERM", "EDQUOT", "EBUSY", "EXDEV",
          "EAGAIN", "EFBIG", "ENAMETOOLONG", "EOVERFLOW"]
# Calls whose failure says nothing about files: the memory, signal and thread machinery, the end.
UNTOUCHED = {"brk", "mmap", "munmap", "mprotect", "madvise", "mremap", "rt_sigaction",
             "rt_sigprocmask", "rt_sigreturn", "futex", "exit_group", "exit", "set_robust_list",
             "set_tid_address", "rseq", "prlimit64", "arch_prctl", "getrandom", "sigaltstack",
             "clone", "clone3", "execve", "sched_getaffinity", "gettid", "getpid", "restart_syscall"}
SAMPLES_PER_CALL = 12
ERRNOS_PER_MOMENT = 2
TIMEOUT = 30

ORIGINALS = {  # the FA directory before the first install: name -> (content, read-only)
    "game.exe": (b"the game itself\n" * 40, False),
    "data.pak": (b"original data\n" * 100, False),
    "readme.txt": (b"original readme\n", False),
    "settings.ini": (b"[video]\nwidth=640\n", False),
    "protected.dat": (b"a file the user protected\n", True),
    os.path.join("maps", "m1.map"): (b"FA's own map\n" * 20, False),
}
LIB_A = {  # name -> (content, read-only)
    "data.pak": (b"lib A data\n" * 120, False),
    "new.dll": (b"lib A code\n" * 30, False),
    "locked.cfg": (b"lib A read-only setting\n", True),
    "readme.txt": (b"lib A readme\n", False),
}
LIB_B = {
    "data.pak": (b"lib B data\n" * 80, False),
    "other.dll": (b"lib B code\n" * 10, False),
    "new.dll": (b"lib B's version of new.dll\n" * 5, False),
    "settings.ini": (b"[video]\nwidth=1024\n", False),
}
LIB_T = {  # a lib in folders: over an original at depth, into FA's folder and new ones
    "top.txt": (b"lib T top\n", False),
    os.path.join("maps", "m1.map"): (b"lib T map\n" * 30, False),
    os.path.join("maps", "new", "deep", "n.map"): (b"lib T deep map\n" * 9, False),
    os.path.join("textures", "t.dds"): (b"lib T texture\n" * 50, False),
}
USER_CHANGE = ("new.dll", b"the user's own version\n" * 7)
OWN_FILES = {"dorvane.dat", "dorvane.sum", "dorvane.bak"}

# Each scenario: the runs before the one under attack, and the attacked command. "{fa}", "{a}",
# "{b}" and "{t}" stand for the fixture's directories.
SCENARIOS = {
    "add": ([], ["add", "{fa}", "{a}"]),
    "add-over": ([["add", "{fa}", "{a}"], "change-user-file"], ["add", "{fa}", "{b}"]),
    "uninstall": ([["add", "{fa}", "{a}"], "change-user-file"], ["uninstall", "{fa}"]),
    "uninstall-delete-changed": ([["add", "{fa}", "{a}"], "change-user-file"],
                                 ["uninstall", "--delete-changed", "{fa}"]),
    "change": ([["add", "{fa}", "{a}"], "change-user-file"], ["change", "{fa}", "{b}"]),
    "add-tree": ([], ["add", "--tree", "{fa}", "{t}"]),
    "uninstall-tree": ([["add", "--tree", "{fa}", "{t}"]], ["uninstall", "{fa}"]),
}
# The lib in folders takes the paths of the flat ones at depth: a few moments of each call show
# that the folders keep the promise, without doubling the sweep.
SAMPLES_OF = {"add-tree": 4, "uninstall-tree": 4}


def write_files(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, (content, read_only) in files.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        if read_only:
            os.chmod(path, 0o444)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def tree(directory):
    """Every entry below a directory: relative path -> (kind, digest, writable)."""
    found = {}
    for root, dirs, files in os.walk(directory):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, directory)
            info = os.lstat(path)
            if stat.S_ISDIR(info.st_mode):
                found[rel] = ("dir", None, None)
            elif stat.S_ISREG(info.st_mode):
                found[rel] = ("file", digest(path), bool(info.st_mode & stat.S_IWUSR))
            else:
                found[rel] = ("other", None, None)
    return found


def game_files(directory):
    """The FA directory without the tool's own files."""
    return {k: v for k, v in tree(directory).items() if k.split(os.sep)[0] not in OWN_FILES}


def recorded(fa):
    path = os.path.join(fa, "dorvane.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return sorted(line for line in f.read().split(b"\r\n") if line)


def sum_paths(fa):
    """The fingerprinted paths and the read-only marks, without the times."""
    path = os.path.join(fa, "dorvane.sum")
    if not os.path.exists(path):
        return None
    entries = []
    with open(path, "rb") as f:
        for line in f.read().split(b"\r\n"):
            if line.startswith(b"readonly "):
                entries.append(line)
            elif line:
                entries.append(b"# " + line.split(b" ", 2)[-1])
    return sorted(entries)


def run(program, arguments, prefix=()):
    done = subprocess.run(list(prefix) + [program] + arguments, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


class Fixture:
    def __init__(self, root):
        self.root = root
        self.fa = os.path.join(root, "FA")
        self.a = os.path.join(root, "libA")
        self.b = os.path.join(root, "libB")
        self.t = os.path.join(root, "libT")
        self.user_change = None
        write_files(self.fa, ORIGINALS)
        write_files(self.a, LIB_A)
        write_files(self.b, LIB_B)
        write_files(self.t, LIB_T)
        self.before = game_files(self.fa)

    def fill(self, arguments):
        return [x.format(fa=self.fa, a=self.a, b=self.b, t=self.t) for x in arguments]

    def prepare(self, program, steps):
        for step in steps:
            if step == "change-user-file":
                name, content = USER_CHANGE
                path = os.path.join(self.fa, name)
                with open(path, "wb") as f:
                    f.write(content)
                # A different time for certain, whatever the file system's clock grain.
                os.utime(path, (1_000_000_000, 1_000_000_000))
                self.user_change = hashlib.sha256(content).hexdigest()
                continue
            code, _, err = run(program, self.fill(step))
            if code != 0:
                raise RuntimeError("preparing %s failed: %s" % (step, err))
        self.ready = tree(self.fa)

    def state(self):
        files = {k: v for k, v in tree(self.fa).items() if k not in ("dorvane.dat", "dorvane.sum")}
        return {"fa": files, "recorded": recorded(self.fa), "sum": sum_paths(self.fa)}

    def lost(self, delete_changed_asked):
        """The originals and the user's change that stand nowhere."""
        problems = []
        everything = tree(self.fa)
        digests = {v[1] for v in everything.values() if v[0] == "file"}
        for name, (content, read_only) in ORIGINALS.items():
            wanted = hashlib.sha256(content).hexdigest()
            at_place = everything.get(name)
            in_backup = everything.get(os.path.join("dorvane.bak", name))
            if not any(e and e[0] == "file" and e[1] == wanted for e in (at_place, in_backup)):
                problems.append("original %s lost" % name)
        if self.user_change and not delete_changed_asked and self.user_change not in digests:
            problems.append("the user's change of %s lost" % USER_CHANGE[0])
        return problems

    def restored(self):
        """What differs from FA before the first install, beside the kept changes."""
        now = {k: v for k, v in game_files(self.fa).items()}
        problems = []
        for name in sorted(set(now) | set(self.before)):
            if now.get(name) != self.before.get(name):
                problems.append("%s: %s, was %s" % (name, now.get(name), self.before.get(name)))
        everything = tree(self.fa)
        for rel in everything:
            parts = rel.split(os.sep)
            if parts[0] == "dorvane.bak" and len(parts) >= 2 and parts[1] != "changed":
                problems.append("left in the backup: %s" % rel)
        if recorded(self.fa):
            problems.append("still recorded: %s" % recorded(self.fa))
        if sum_paths(self.fa):
            problems.append("fingerprints left: %s" % sum_paths(self.fa))
        return problems


def count_calls(program, fixture, arguments):
    """How often the attacked run makes each system call, and where the program's own work begins
    (the calls of a run that does nothing but print its version)."""
    log = os.path.join(fixture.root, "trace.log")
    subprocess.run(["strace", "-f", "-qq", "-o", log, program] + fixture.fill(arguments),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=TIMEOUT)
    counts = {}
    with open(log) as f:
        for line in f:
            m = re.match(r"^(?:\d+\s+)?([a-z_0-9]+)\(", line)
            if m:
                counts[m.group(1)] = counts.get(m.group(1), 0) + 1
    os.remove(log)
    return counts


def moments(first, last, samples=SAMPLES_PER_CALL):
    if FULL or last - first + 1 <= samples:
        return list(range(first, last + 1))
    step = (last - first) / (samples - 1)
    return sorted({first + round(i * step) for i in range(samples)})


def attack(program, scratch, scenario, call, when, error, expected):
    prepare, arguments = SCENARIOS[scenario]
    root = tempfile.mkdtemp(dir=scratch)
    try:
        fixture = Fixture(root)
        fixture.prepare(program, prepare)
        prefix = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                  "-e", "inject=%s:error=%s:when=%d" % (call, error, when)]
        name = "%s %s:%s@%d" % (scenario, call, error, when)
        try:
            code, _, err = run(program, fixture.fill(arguments), prefix)
        except subprocess.TimeoutExpired:
            return [name + ": hung"]
        # The dynamic loader's own calls, before the program's first line: nothing of it ran.
        if code == 127 and "error while loading shared libraries" in err:
            if tree(fixture.fa) != fixture.ready:
                return [name + ": the program did not start, and FA changed"]
            return []
        problems = fixture.lost(scenario == "uninstall-delete-changed")
        state = fixture.state()
        # Done as a run without a fault: the same files, record and fingerprints; the program may
        # retry an interrupted call.
        if code == 0 and state != expected(fixture):
            problems.append("exit 0, but the run left another state than a run without a fault")
        if code not in (0, 1):
            problems.append("exit code %d" % code)
        if code != 0 and root not in err:
            # A failure of the report's own write cannot be read, only its exit code.
            if not (call in ("write", "writev") and err == ""):
                problems.append("the failure names no file: %r" % err.strip())
        # A number shown is an errno, never a Windows code of the failure (1117 for EIO, 17 for
        # EXDEV, which is Linux's EEXIST); only the code of a file another handle holds (32) is the
        # program's own on both systems.
        for shown in map(int, re.findall(r"E/A-Fehler (\d+)", err)):
            if (shown not in errno.errorcode and shown != 32) or (shown == errno.EEXIST and error != "EEXIST"):
                problems.append("E/A-Fehler %d shown for %s" % (shown, error))
        # Where the run left no record and no backup, nothing is installed there, and the
        # uninstall says so with exit code 1, changing nothing.
        nothing_recorded = not any(
            os.path.lexists(os.path.join(fixture.fa, own)) for own in ("dorvane.dat", "dorvane.bak"))
        code, _, err = run(program, ["uninstall", fixture.fa])
        if code != 0 and not (nothing_recorded and code == 1 and "nichts installiert" in err):
            problems.append("the uninstall afterwards failed: %r" % err.strip())
        problems += fixture.restored()
        if fixture.user_change and scenario != "uninstall-delete-changed":
            if fixture.user_change not in {v[1] for v in tree(fixture.fa).values()}:
                problems.append("the user's change is lost after the uninstall")
        return ["%s: %s (stderr %r)" % (name, p, err.strip()[:300]) for p in problems]
    finally:
        for dirpath, dirs, files in os.walk(root):
            for entry in dirs + files:
                try:
                    os.chmod(os.path.join(dirpath, entry), 0o755)
                except OSError:
                    pass
        shutil.rmtree(root, ignore_errors=True)


def normalised(state, fixture_root, clean_root):
    """A state with one fixture's directory written as another's, for comparing two runs."""
    def fix(value):
        if isinstance(value, list):
            return [v.replace(clean_root.encode(), fixture_root.encode()) for v in value]
        return value
    return {k: fix(v) for k, v in state.items()}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if shutil.which("strace") is None:
        print("strace is missing; skipped")
        return 77
    scratch = tempfile.mkdtemp(prefix="dorvane-sweep-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    probe = subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"], stderr=subprocess.PIPE)
    if probe.returncode != 0:
        print("strace cannot trace here; skipped: %s" % probe.stderr.decode().strip())
        return 77
    jobs = int(os.environ.get("DORVANE_SWEEP_JOBS", "0")) or max(1, min(4, (os.cpu_count() or 2) // 2))
    cases = []
    expectations = {}
    try:
        chosen_scenarios = os.environ.get("DORVANE_SWEEP_SCENARIOS", "").split(",")
        for scenario, (prepare, arguments) in SCENARIOS.items():
            if chosen_scenarios != [""] and scenario not in chosen_scenarios:
                continue
            # The run without a fault: how often it makes each call, and what it leaves.
            root = tempfile.mkdtemp(dir=scratch)
            fixture = Fixture(root)
            fixture.prepare(program, prepare)
            counts = count_calls(program, fixture, arguments)
            shutil.rmtree(root, ignore_errors=True)
            root = tempfile.mkdtemp(dir=scratch)
            fixture = Fixture(root)
            fixture.prepare(program, prepare)
            code, _, err = run(program, fixture.fill(arguments))
            if code != 0:
                print("%s fails without a fault: %s" % (scenario, err))
                return 1
            clean_state, clean_root = fixture.state(), root
            expectations[scenario] = (lambda s, r: lambda f: normalised(s, f.root, r))(clean_state, clean_root)
            # The calls of a run that starts and ends at once come before the operation's own.
            version = Fixture(tempfile.mkdtemp(dir=scratch))
            start = count_calls(program, version, ["--version"])
            turn = 0
            for call, total in sorted(counts.items()):
                if call in UNTOUCHED:
                    continue
                first = max(1, start.get(call, 0))
                for when in moments(first, total, SAMPLES_OF.get(scenario, SAMPLES_PER_CALL)):
                    chosen = ERRNOS if FULL else [ERRNOS[(turn + i) % len(ERRNOS)] for i in range(ERRNOS_PER_MOMENT)]
                    turn += ERRNOS_PER_MOMENT
                    for error in chosen:
                        cases.append((scenario, call, when, error))
        print("%d runs, %d at a time" % (len(cases), jobs), flush=True)
        failures = []
        with ThreadPoolExecutor(jobs) as pool:
            results = pool.map(lambda c: attack(program, scratch, *c, expectations[c[0]]), cases)
            for problems in results:
                for problem in problems:
                    print(problem, flush=True)
                failures += problems
        print("%d runs, %d problems" % (len(cases), len(failures)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
