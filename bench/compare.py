#!/usr/bin/env python3
"""Compares halvorin-download with curl, wget and aria2c, in shuffled interleaved rounds.

In one run: makes the files (a large one, 1 GiB by default; many small ones; the
memory case's sizes) and a TLS certificate, and serves them from its own nginx on
loopback: HTTP/1.1 and HTTPS with HTTP/2, each also capped per connection. Every
round runs every (case, client) pair once, in an order shuffled anew for the
round, so that no client always follows the same one and the rounds interleave
(a client's runs are never back to back). Every output is checked against the
served file (size and SHA-256); a wrong output, a failed client or a missing
file fails the run (exit status 1).

Per (case, client) it reports min/median/max of the wall time, the median of the
per-round ratios against the case's reference client (its time in that round
over this client's: above 1 is faster), the CPU time of the child (user + system,
from wait4) per GiB, and the peak resident memory of the client; then the
machine's load before and after, a Markdown report for docs/PERFORMANCE.md with
the exact command line and seed, and the targets.

    bench/compare.py [--rounds 5] [--size-mib 1024] [--cases http,https,...]
                     [--seed N] [--cli PATH]

Without --cli it builds halvorin-download in build-bench/ (Release). Needs
nginx, curl, wget, aria2c, openssl and /usr/bin/time. Not part of the tests.
"""
import argparse
import hashlib
import os
import platform
import random
import re
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
KIB = 1024
MIB = 1024 * KIB
GIB = 1024 * MIB


def tool_path(tool):
    """The program's path: on PATH, else in /usr/sbin (nginx); None when missing."""
    found = shutil.which(tool)
    if found:
        return found
    sbin = Path("/usr/sbin") / tool
    return str(sbin) if sbin.exists() else None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, deadline_s=10.0):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def build_cli():
    build = ROOT / "build-bench"
    if not (build / "CMakeCache.txt").exists():
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DHALVORIN_BUILD_TESTS=OFF",
                        "-DHALVORIN_BUILD_BENCH=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", "4", "--target", "halvorin-download"],
                   check=True, stdout=subprocess.DEVNULL)
    return str(build / "tools" / "download" / "halvorin-download")


def default_cache(cli):
    """The write cache halvorin-download uses without --cache (from its usage text)."""
    usage = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
    found = re.search(r"--cache BYTES.*\(default (\d+)\)", usage)
    if not found:
        raise SystemExit(f"{cli} --help names no default cache size")
    return int(found.group(1))


def make_file(path, size):
    """Random bytes, written in blocks of up to 64 MiB."""
    block = os.urandom(min(size, 64 * MIB))
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[:min(left, len(block))])
            left -= len(block)
            # Different blocks, so that no part of the file repeats another.
            block = block[1:] + block[:1]
        out.truncate(size)


@dataclass
class Served:
    """A file nginx serves: its name and what a right copy of it is."""
    name: str
    size: int
    sha256: str


def digest(path):
    hasher = hashlib.sha256()
    with open(path, "rb") as data:
        while chunk := data.read(8 * MIB):
            hasher.update(chunk)
    return hasher.hexdigest()


def serve(www, name, size):
    path = www / name
    make_file(path, size)
    return Served(name, size, digest(path))


def make_certificate(folder):
    key, cert = folder / "key.pem", folder / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", str(key), "-out",
                    str(cert), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


# The servers: name -> (HTTPS with HTTP/2, capped per connection).
SERVERS = {
    "http/1.1": (False, False),
    "http/1.1 capped": (False, True),
    "https h2": (True, False),
    "https h2 capped": (True, True),
}


class Nginx:
    """One nginx with a server per entry of SERVERS."""

    def __init__(self, folder, www, key, cert, rate, servers):
        self.folder = folder
        self.ports = {}
        blocks = []
        for name in servers:
            https, capped = SERVERS[name]
            port = free_port()
            self.ports[name] = (port, https)
            listen = f"listen 127.0.0.1:{port}" + (" ssl http2" if https else "")
            tls = (f"ssl_certificate {cert}; ssl_certificate_key {key}; "
                   "ssl_protocols TLSv1.2 TLSv1.3;" if https else "")
            limit = f"limit_rate {rate};" if capped else ""
            blocks.append(f"  server {{ {listen}; {tls} {limit} root {www}; }}")
        temp = folder / "temp"
        temp.mkdir(parents=True, exist_ok=True)
        (folder / "logs").mkdir(exist_ok=True)
        user = "user root;\n" if os.geteuid() == 0 else ""
        config = (f"{user}worker_processes 4;\ndaemon off;\npid {folder}/nginx.pid;\n"
                  f"error_log {folder}/logs/error.log;\nevents {{ worker_connections 512; }}\n"
                  f"http {{\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                  f"  client_body_temp_path {temp}; proxy_temp_path {temp};\n"
                  f"  fastcgi_temp_path {temp}; uwsgi_temp_path {temp}; scgi_temp_path {temp};\n"
                  + "\n".join(blocks) + "\n}\n")
        (folder / "nginx.conf").write_text(config)
        self.process = subprocess.Popen([tool_path("nginx"), "-p", str(folder), "-c",
                                         str(folder / "nginx.conf"), "-e",
                                         str(folder / "logs/error.log")])
        for port, _ in self.ports.values():
            if not wait_for_port(port):
                self.stop()
                raise SystemExit("nginx did not start:\n" +
                                 (folder / "logs/error.log").read_text())

    def url(self, server, name):
        port, https = self.ports[server]
        return f"{'https' if https else 'http'}://127.0.0.1:{port}/{name}"

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        self.process.wait()


def clients(cli, cert):
    """name -> command line for (URL, output path)."""
    ca = str(cert)

    def aria(connections):
        def command(url, out):
            return ["aria2c", "-q", "--allow-overwrite=true", "--auto-file-renaming=false",
                    "--file-allocation=none", f"--ca-certificate={ca}", "-d", str(out.parent),
                    "-o", out.name, f"-x{connections}", f"-s{connections}", "-k1M", url]
        return command

    def halvorin(*options):
        return lambda url, out: [cli, "--quiet", "--ca", ca, *options, url, str(out)]

    return {
        "curl": lambda url, out: ["curl", "-s", "-f", "--cacert", ca, "-o", str(out), url],
        "wget": lambda url, out: ["wget", "-q", f"--ca-certificate={ca}", "-O", str(out), url],
        "aria2c -x1": aria(1),
        "aria2c -x8": aria(8),
        "halvorin 1": halvorin("--slice", "count:1"),
        "halvorin direct": halvorin("--slice", "direct"),
        "halvorin 8": halvorin("--slice", "count:8", "--threads", "8"),
    }


@dataclass
class Case:
    """What one case downloads, from which server, with which clients."""
    name: str
    server: str
    files: list           # of Served: one large file, or the small files (one process each)
    clients: list
    reference: str = None  # the client the ratios are taken against
    small: bool = False
    memory: bool = False


ONE_CONNECTION = ["curl", "wget", "aria2c -x1", "halvorin 1", "halvorin direct"]
UNCAPPED = ONE_CONNECTION + ["aria2c -x8", "halvorin 8"]
CASE_NAMES = {
    # case: (server, clients, reference, what it downloads)
    "http": ("http/1.1", UNCAPPED, "curl", "large"),
    "https": ("https h2", UNCAPPED, "curl", "large"),
    "http-capped": ("http/1.1 capped", ["aria2c -x8", "halvorin 8"], "aria2c -x8", "large"),
    "https-capped": ("https h2 capped", ["aria2c -x8", "halvorin 8"], "aria2c -x8", "large"),
    "small-http": ("http/1.1", ["curl", "wget", "halvorin 1"], "curl", "small"),
    "small-https": ("https h2", ["curl", "wget", "halvorin 1"], "curl", "small"),
    "memory": ("http/1.1", ["halvorin 1", "halvorin 8"], None, "memory"),
    # One connection on a capped server takes size / rate (51 s a run at 1 GiB and
    # 20 MiB/s): chosen by name only.
    "http-capped-1": ("http/1.1 capped", ["curl", "halvorin 1"], "curl", "large"),
    "https-capped-1": ("https h2 capped", ["curl", "halvorin 1"], "curl", "large"),
}
DEFAULT_CASES = ["http", "https", "http-capped", "https-capped", "small-http", "small-https",
                 "memory"]


@dataclass
class Sample:
    seconds: float
    cpu: float            # user + system seconds of the child
    rss_kib: int          # peak resident memory of the child


@dataclass
class Result:
    samples: dict = field(default_factory=dict)   # round -> Sample


def run_child(command, log):
    """Runs one client to its end: (Sample, exit status).

    The wall and CPU times come from waiting for the child here (wait4: user and
    system time, the client's included). Its peak memory comes from /usr/bin/time,
    which starts the client: Linux keeps the largest resident size of a process
    across exec, and a child of this script would start with the script's."""
    rss_file = log.with_suffix(".rss")
    with open(log, "wb") as err:
        start = time.monotonic()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(rss_file)] + command,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    lines = rss_file.read_text().split()
    rss_kib = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return Sample(seconds, usage.ru_utime + usage.ru_stime, rss_kib), process.returncode


def check_output(path, served):
    """None when path holds the served file, else what is wrong."""
    if not path.exists():
        return "output missing"
    size = path.stat().st_size
    if size != served.size:
        return f"output has {size} bytes, not {served.size}"
    if digest(path) != served.sha256:
        return "output differs (SHA-256)"
    return None


def clear(folder):
    for entry in folder.iterdir():
        entry.unlink()


def run_pair(case, client, command, nginx, out, log):
    """One run of a client in a case: (Sample, failures). A small-file case runs
    one process per file and sums their times."""
    total = Sample(0.0, 0.0, 0)
    failures = []
    for served in case.files:
        target = out / served.name
        clear(out)
        # Every download starts with no dirty pages left by the one before.
        os.sync()
        sample, status = run_child(command(nginx.url(case.server, served.name), target), log)
        total.seconds += sample.seconds
        total.cpu += sample.cpu
        total.rss_kib = max(total.rss_kib, sample.rss_kib)
        problem = f"exit status {status}" if status != 0 else check_output(target, served)
        if problem:
            tail = log.read_text(errors="replace").strip()[-400:]
            failures.append(f"{case.name} / {client} / {served.name}: {problem}"
                            + (f" ({tail})" if tail else ""))
    clear(out)
    return total, failures


def machine():
    cpu = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    memory = "?"
    for line in Path("/proc/meminfo").read_text().splitlines():
        if line.startswith("MemTotal:"):
            memory = f"{int(line.split()[1]) / MIB:.0f} GiB memory"
            break
    disk = subprocess.run(["findmnt", "-n", "-o", "SOURCE,FSTYPE", "-T", tempfile.gettempdir()],
                          capture_output=True, text=True).stdout.strip()
    return (f"nproc {os.cpu_count()}, CPU {cpu}, {memory}, {platform.system()} "
            f"{platform.release()}, temp folder on {disk}")


def version(command):
    try:
        result = subprocess.run(command, capture_output=True, text=True)
        out = result.stdout or result.stderr  # nginx -v writes to stderr
        return out.splitlines()[0] if out else "?"
    except OSError:
        return "missing"


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5, help="rounds (default 5)")
    parser.add_argument("--size-mib", type=int, default=1024,
                        help="the large file (default 1024)")
    parser.add_argument("--small-kib", type=int, default=64, help="each small file (default 64)")
    parser.add_argument("--small-count", type=int, default=200,
                        help="small files, one process each (default 200)")
    parser.add_argument("--memory-mib", default="100,1024",
                        help="file sizes of the memory case (default 100,1024)")
    parser.add_argument("--rate", default="20m",
                        help="nginx limit_rate per connection of the capped servers")
    parser.add_argument("--cases", default=",".join(DEFAULT_CASES),
                        help=f"comma-separated, of: {', '.join(CASE_NAMES)} "
                             f"(default {','.join(DEFAULT_CASES)})")
    parser.add_argument("--seed", type=int, help="seed of the shuffled order (default random)")
    parser.add_argument("--cli", help="halvorin-download to use (default: build it)")
    args = parser.parse_args()
    args.cases = [name.strip() for name in args.cases.split(",") if name.strip()]
    for name in args.cases:
        if name not in CASE_NAMES:
            parser.error(f"unknown case {name!r}; cases: {', '.join(CASE_NAMES)}")
    args.memory_mib = [int(size) for size in args.memory_mib.split(",") if size.strip()]
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    return args


def make_cases(args, www):
    """The cases chosen, with the files they download made and served."""
    made = {}

    def large(size):
        if size not in made:
            print(f"making a {size // MIB} MiB file ...", flush=True)
            made[size] = serve(www, f"file-{size // MIB}m.bin", size)
        return made[size]

    small = []
    cases = []
    for name in args.cases:
        server, names, reference, files = CASE_NAMES[name]
        if files == "large":
            cases.append(Case(name, server, [large(args.size_mib * MIB)], names, reference))
        elif files == "small":
            if not small:
                small = [serve(www, f"small-{i:04}.bin", args.small_kib * KIB)
                         for i in range(args.small_count)]
            cases.append(Case(name, server, small, names, reference, small=True))
        else:
            for size_mib in args.memory_mib:
                cases.append(Case(f"memory {size_mib} MiB", server, [large(size_mib * MIB)],
                                  names, memory=True))
    return cases


def median_ratio(result, reference, of_time=False):
    """Median over the rounds of the reference's time over this client's (a speed
    ratio), or with of_time of this client's time over the reference's."""
    ratios = []
    for r, sample in result.samples.items():
        if r in reference.samples and sample.seconds > 0 and reference.samples[r].seconds > 0:
            ratio = reference.samples[r].seconds / sample.seconds
            ratios.append(1 / ratio if of_time else ratio)
    return statistics.median(ratios) if ratios else float("nan")


def report(args, cases, results, command, seed, load_before, load_after, cache):
    print()
    print("### A run")
    print()
    print("Command (the same order again, with the seed):")
    print()
    print(f"    {command}")
    print()
    print(f"Machine: {machine()}; load average (1, 5, 15 min) {load_before} before, "
          f"{load_after} after.")
    print("Clients: " + "; ".join(version(c) for c in (["curl", "--version"],
                                                          ["wget", "--version"],
                                                          ["aria2c", "--version"],
                                                          [tool_path("nginx"), "-v"])) + ".")
    print(f"{args.rounds} rounds, seed {seed}; every round in a new random order. Capped servers: "
          f"limit_rate {args.rate} per connection (per stream on HTTP/2). halvorin-download "
          f"with its default write cache ({cache / MIB:g} MiB).")

    large = [c for c in cases if not c.small and not c.memory]
    if large:
        print()
        print(f"Large file ({args.size_mib} MiB): wall time min/median/max, MB/s of the "
              f"median, median of the per-round ratios (reference's time / client's time), "
              f"CPU seconds (user + system) per GiB (median), peak RSS (max).")
        print()
        print("| case | client | min s | median s | max s | MB/s | ratio | CPU-s/GiB | "
              "peak RSS MiB |")
        print("|---|---|---:|---:|---:|---:|---|---:|---:|")
        for case in large:
            size = case.files[0].size
            for client in case.clients:
                result = results[(case.name, client)]
                times = [s.seconds for s in result.samples.values()]
                median = statistics.median(times)
                cpu = statistics.median(s.cpu for s in result.samples.values()) * GIB / size
                rss = max(s.rss_kib for s in result.samples.values()) / KIB
                ratio = median_ratio(result, results[(case.name, case.reference)])
                print(f"| {case.name} | {client} | {min(times):.2f} | {median:.2f} | "
                      f"{max(times):.2f} | {size / median / 1e6:.0f} | "
                      f"{ratio:.2f} x {case.reference} | {cpu:.2f} | {rss:.1f} |")

    small = [c for c in cases if c.small]
    if small:
        print()
        print(f"Small files ({args.small_count} x {args.small_kib} KiB, one process per file): "
              f"time per file min/median/max over the rounds, median of the per-round ratios "
              f"of the time per file (client's / reference's: below 1 is faster), CPU "
              f"milliseconds per file (median), peak RSS (max).")
        print()
        print("| case | client | min ms | median ms | max ms | time ratio | CPU ms/file | "
              "peak RSS MiB |")
        print("|---|---|---:|---:|---:|---|---:|---:|")
        for case in small:
            count = len(case.files)
            for client in case.clients:
                result = results[(case.name, client)]
                per_file = [s.seconds * 1000 / count for s in result.samples.values()]
                cpu = statistics.median(s.cpu for s in result.samples.values()) * 1000 / count
                rss = max(s.rss_kib for s in result.samples.values()) / KIB
                ratio = median_ratio(result, results[(case.name, case.reference)],
                                     of_time=True)
                print(f"| {case.name} | {client} | {min(per_file):.2f} | "
                      f"{statistics.median(per_file):.2f} | {max(per_file):.2f} | "
                      f"{ratio:.2f} x {case.reference} | {cpu:.2f} | {rss:.1f} |")

    memory = [c for c in cases if c.memory]
    if memory:
        print()
        print(f"Peak memory of halvorin-download over HTTP/1.1 with the default write cache "
              f"({cache / MIB:g} MiB), the largest of the rounds:")
        print()
        print("| file | client | peak RSS MiB | above the cache MiB |")
        print("|---|---|---:|---:|")
        for case in memory:
            for client in case.clients:
                rss = max(s.rss_kib for s in results[(case.name, client)].samples.values()) / KIB
                print(f"| {case.files[0].size // MIB} MiB | {client} | {rss:.1f} | "
                      f"{rss - cache / MIB:.1f} |")


def targets(cases, results, cache):
    """PASS/MISS lines for the downloader's targets among the cases run."""
    by_name = {case.name: case for case in cases}
    lines = []

    def ratio(case_name, client, of_time=False):
        case = by_name[case_name]
        return median_ratio(results[(case_name, client)], results[(case_name, case.reference)],
                            of_time)

    def cpu(case_name, client):
        return statistics.median(s.cpu for s in results[(case_name, client)].samples.values())

    for name, goal in (("http", 1.0), ("https", 0.9)):
        if name in by_name:
            value = ratio(name, "halvorin 1")
            lines.append((value >= goal, f"{name}: one slice >= {goal:.1f} x curl: {value:.2f}"))
            mine, theirs = cpu(name, "halvorin 1"), cpu(name, "curl")
            lines.append((mine <= theirs, f"{name}: one slice's CPU <= curl's: {mine:.2f} s "
                                          f"against {theirs:.2f} s"))
    for name in ("http-capped", "https-capped"):
        if name in by_name:
            value = ratio(name, "halvorin 8")
            lines.append((value >= 1.0, f"{name}: eight slices >= 1.0 x aria2c -x8: {value:.2f}"))
    for name in ("small-http", "small-https"):
        if name in by_name:
            value = ratio(name, "halvorin 1", of_time=True)
            lines.append((value <= 1.1, f"{name}: time per file <= 1.1 x curl's: {value:.2f}"))
    for case in cases:
        if case.memory:
            for client in case.clients:
                rss = max(s.rss_kib for s in results[(case.name, client)].samples.values()) * KIB
                lines.append((rss <= cache + 16 * MIB,
                              f"{case.name}, {client}: peak RSS <= cache + 16 MiB: "
                              f"cache {(rss - cache) / MIB:+.1f} MiB"))
    print()
    for met, text in lines:
        print(f"{'PASS' if met else 'MISS'}  {text}")


def main():
    args = parse_args()
    for tool in ("nginx", "curl", "wget", "aria2c", "openssl", "/usr/bin/time"):
        if not tool_path(tool):
            raise SystemExit(f"{tool} is missing")
    cli = str(Path(args.cli).resolve()) if args.cli else build_cli()
    if not os.access(cli, os.X_OK):
        raise SystemExit(f"{cli} is not a program")
    cache = default_cache(cli)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)
    shuffler = random.Random(seed)
    command = shlex.join(["bench/compare.py"] + sys.argv[1:] +
                         ([] if args.seed is not None else ["--seed", str(seed)]))
    print(f"seed {seed}", flush=True)

    failures = []
    with tempfile.TemporaryDirectory(prefix="halvorin-bench-") as work:
        work = Path(work)
        www = work / "www"
        www.mkdir()
        out = work / "out"
        out.mkdir()
        log = work / "client.log"
        cases = make_cases(args, www)
        key, cert = make_certificate(work)
        nginx = Nginx(work / "nginx", www, key, cert, args.rate,
                      sorted({case.server for case in cases}))
        commands = clients(cli, cert)
        pairs = [(case, client) for case in cases for client in case.clients]
        results = {(case.name, client): Result() for case, client in pairs}
        load_before = load()
        try:
            for round_index in range(args.rounds):
                order = pairs[:]
                shuffler.shuffle(order)
                print(f"round {round_index + 1}/{args.rounds} (load {load()})", flush=True)
                for case, client in order:
                    sample, problems = run_pair(case, client, commands[client], nginx, out, log)
                    results[(case.name, client)].samples[round_index] = sample
                    failures += problems
                    print(f"  {case.name:16} {client:16} {sample.seconds:8.2f} s "
                          f"{sample.cpu:7.2f} CPU-s {sample.rss_kib / KIB:7.1f} MiB"
                          + ("  FAILED" if problems else ""), flush=True)
        finally:
            nginx.stop()
        load_after = load()

    report(args, cases, results, command, seed, load_before, load_after, cache)
    targets(cases, results, cache)
    for failure in failures:
        print(f"FAIL  {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
