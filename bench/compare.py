#!/usr/bin/env python3
"""Compares halvorin-download with curl, wget and aria2c on one large file.

In one run: makes a file (1 GiB by default) and a TLS certificate, serves them
from its own nginx on loopback (HTTP/1.1; HTTPS with HTTP/2; each with and
without a per-connection rate limit), downloads the file with every client a
few times, checks every output against the source, and prints the medians, the
ratios to the reference client and the peak memory, then the targets.

    bench/compare.py [--size-mib 1024] [--runs 3] [--rate 20m] [--cli PATH]

Without --cli it builds halvorin-download in build-bench/ (Release). Needs
nginx, curl, wget, aria2c, openssl and /usr/bin/time. Not part of the tests.
"""
import argparse
import os
import platform
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MIB = 1024 * 1024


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
                        "-DCMAKE_BUILD_TYPE=Release", "-DHALVORIN_BUILD_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", "3", "--target", "halvorin-download"],
                   check=True, stdout=subprocess.DEVNULL)
    return str(build / "bench" / "halvorin-download")


def make_file(path, size):
    """Random bytes, written in 64 MiB blocks."""
    block = os.urandom(64 * MIB)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[:min(left, len(block))])
            # Different blocks, so that no part of the file repeats another.
            block = block[1:] + block[:1]
            left -= len(block)
        out.truncate(size)


def make_certificate(folder):
    key, cert = folder / "key.pem", folder / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", str(key), "-out",
                    str(cert), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


class Nginx:
    """One nginx with a server per scenario: {name: (port, https, limited)}."""

    def __init__(self, folder, www, key, cert, rate):
        self.folder = folder
        self.ports = {}
        servers = []
        for name, https, limited in (("http/1.1", False, False), ("http/1.1 limited", False, True),
                                     ("https h2", True, False), ("https h2 limited", True, True)):
            port = free_port()
            self.ports[name] = (port, https)
            listen = f"listen 127.0.0.1:{port}" + (" ssl http2" if https else "")
            tls = (f"ssl_certificate {cert}; ssl_certificate_key {key}; "
                   "ssl_protocols TLSv1.2 TLSv1.3;" if https else "")
            limit = f"limit_rate {rate};" if limited else ""
            servers.append(f"  server {{ {listen}; {tls} {limit} root {www}; }}")
        temp = folder / "temp"
        temp.mkdir(parents=True, exist_ok=True)
        (folder / "logs").mkdir(exist_ok=True)
        user = "user root;\n" if os.geteuid() == 0 else ""
        config = (f"{user}worker_processes 4;\ndaemon off;\npid {folder}/nginx.pid;\n"
                  f"error_log {folder}/logs/error.log;\nevents {{ worker_connections 512; }}\n"
                  f"http {{\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                  f"  client_body_temp_path {temp}; proxy_temp_path {temp};\n"
                  f"  fastcgi_temp_path {temp}; uwsgi_temp_path {temp}; scgi_temp_path {temp};\n"
                  + "\n".join(servers) + "\n}\n")
        (folder / "nginx.conf").write_text(config)
        self.process = subprocess.Popen([tool_path("nginx"), "-p", str(folder), "-c",
                                         str(folder / "nginx.conf"), "-e",
                                         str(folder / "logs/error.log")])
        for port, _ in self.ports.values():
            if not wait_for_port(port):
                self.stop()
                raise SystemExit("nginx did not start:\n" +
                                 (folder / "logs/error.log").read_text())

    def url(self, scenario, name):
        port, https = self.ports[scenario]
        return f"{'https' if https else 'http'}://127.0.0.1:{port}/{name}"

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        self.process.wait()


def clients(cli, cert, out):
    """name -> command line, for a URL."""
    ca = str(cert)
    aria = ["aria2c", "-q", "--allow-overwrite=true", "--auto-file-renaming=false",
            "--file-allocation=none", f"--ca-certificate={ca}", "-d", str(out.parent), "-o",
            out.name]
    return {
        "halvorin 1": lambda url: [cli, "--quiet", "--ca", ca, "--slice", "count:1", url,
                                   str(out)],
        "halvorin direct": lambda url: [cli, "--quiet", "--ca", ca, "--slice", "direct", url,
                                        str(out)],
        "halvorin 8": lambda url: [cli, "--quiet", "--ca", ca, "--slice", "count:8",
                                   "--threads", "8", url, str(out)],
        "curl": lambda url: ["curl", "-s", "--cacert", ca, "-o", str(out), url],
        "wget": lambda url: ["wget", "-q", f"--ca-certificate={ca}", "-O", str(out), url],
        "aria2c -x1": lambda url: aria + ["-x1", "-s1", url],
        "aria2c -x8": lambda url: aria + ["-x8", "-s8", "-k1M", url],
    }


# Which clients run in which scenario, and the reference of the ratios.
PLAN = {
    "http/1.1": (["curl", "wget", "aria2c -x1", "aria2c -x8", "halvorin 1", "halvorin direct",
                  "halvorin 8"], "curl"),
    "http/1.1 limited": (["aria2c -x8", "halvorin 8"], "aria2c -x8"),
    "https h2": (["curl", "wget", "aria2c -x1", "aria2c -x8", "halvorin 1", "halvorin direct",
                  "halvorin 8"], "curl"),
    "https h2 limited": (["aria2c -x8", "halvorin 8"], "aria2c -x8"),
}
SINGLE_LIMITED = ["curl", "wget", "aria2c -x1", "halvorin 1"]


def timed(command):
    """(seconds, peak RSS in KiB, exit status) of one run."""
    os.sync()
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    lines = result.stderr.strip().splitlines()
    rss = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return seconds, rss, result.returncode


def same_file(a, b):
    return subprocess.run(["cmp", "-s", str(a), str(b)]).returncode == 0


def machine():
    cpu = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    disk = subprocess.run(["findmnt", "-n", "-o", "SOURCE,FSTYPE", "-T", tempfile.gettempdir()],
                          capture_output=True, text=True).stdout.strip()
    return (f"nproc {os.cpu_count()}, CPU {cpu}, {platform.system()} {platform.release()}, "
            f"temp folder on {disk}")


def version(command):
    try:
        result = subprocess.run(command, capture_output=True, text=True)
        out = result.stdout or result.stderr  # nginx -v writes to stderr
        return out.splitlines()[0] if out else "?"
    except OSError:
        return "missing"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rate", default="20m", help="nginx limit_rate per connection")
    parser.add_argument("--cli", help="halvorin-download to use (default: build it)")
    parser.add_argument("--with-single-limited", action="store_true",
                        help="also the one-connection clients on the limited servers (slow)")
    args = parser.parse_args()

    for tool in ("nginx", "curl", "wget", "aria2c", "openssl", "/usr/bin/time"):
        if not tool_path(tool):
            raise SystemExit(f"{tool} is missing")
    cli = args.cli or build_cli()
    size = args.size_mib * MIB

    with tempfile.TemporaryDirectory(prefix="halvorin-bench-") as work:
        work = Path(work)
        www = work / "www"
        www.mkdir()
        source = www / "file.bin"
        print(f"making a {args.size_mib} MiB file ...", flush=True)
        make_file(source, size)
        small = www / "small.bin"
        make_file(small, 64 * MIB)
        key, cert = make_certificate(work)
        nginx = Nginx(work / "nginx", www, key, cert, args.rate)
        out = work / "out.bin"
        commands = clients(cli, cert, out)
        rows = []
        failures = []
        try:
            for scenario, (names, reference) in PLAN.items():
                if args.with_single_limited and "limited" in scenario:
                    names = SINGLE_LIMITED + names
                for name in names:
                    times, peaks = [], []
                    for _ in range(args.runs):
                        out.unlink(missing_ok=True)
                        seconds, rss, status = timed(commands[name](nginx.url(scenario,
                                                                              "file.bin")))
                        if status != 0 or not same_file(out, source):
                            failures.append(f"{scenario} / {name}: exit {status}, output "
                                            f"{'differs' if out.exists() else 'missing'}")
                        times.append(seconds)
                        peaks.append(rss)
                    out.unlink(missing_ok=True)
                    rows.append((scenario, name, statistics.median(times), max(peaks),
                                 reference))
                    print(f"  {scenario:17} {name:16} {statistics.median(times):7.2f} s",
                          flush=True)
            # Peak memory against the cache size and the file size.
            memory = []
            for cache_mib in (4, 20, 64):
                for name, path in (("64 MiB", small), (f"{args.size_mib} MiB", source)):
                    out.unlink(missing_ok=True)
                    _, rss, status = timed([cli, "--quiet", "--slice", "count:8", "--threads",
                                            "8", "--cache", str(cache_mib * MIB),
                                            nginx.url("http/1.1", path.name), str(out)])
                    if status != 0 or not same_file(out, path):
                        failures.append(f"memory run cache {cache_mib} MiB, {name}")
                    memory.append((cache_mib, name, rss))
            out.unlink(missing_ok=True)
        finally:
            nginx.stop()

    median = {(s, n): t for s, n, t, _, _ in rows}
    print()
    print(f"Machine: {machine()}")
    print("Clients: " + "; ".join(version(c) for c in (["curl", "--version"],
                                                          ["wget", "--version"],
                                                          ["aria2c", "--version"],
                                                          [tool_path("nginx"), "-v"])))
    print(f"File {args.size_mib} MiB, {args.runs} runs each, medians; limited servers: "
          f"limit_rate {args.rate} per connection (per stream on HTTP/2).")
    print()
    print(f"| {'server':17} | {'client':16} | {'median s':>8} | {'MB/s':>7} | "
          f"{'ratio':>18} | {'peak RSS MiB':>12} |")
    print(f"|{'-' * 19}|{'-' * 18}|{'-' * 10}|{'-' * 9}|{'-' * 20}|{'-' * 14}|")
    for scenario, name, seconds, peak, reference in rows:
        ratio = median[(scenario, reference)] / seconds
        print(f"| {scenario:17} | {name:16} | {seconds:8.2f} | {size / seconds / 1e6:7.1f} | "
              f"{ratio:6.2f} x {reference:9} | {peak / 1024:12.1f} |")
    print()
    print("| cache MiB | file | peak RSS MiB |")
    print("|---|---|---|")
    for cache_mib, name, rss in memory:
        print(f"| {cache_mib} | {name} | {rss / 1024:.1f} |")
    print()

    def ratio(scenario, name, reference):
        return median[(scenario, reference)] / median[(scenario, name)]

    targets = [
        ("one connection, HTTP/1.1: halvorin 1 >= 0.90 x curl",
         ratio("http/1.1", "halvorin 1", "curl"), 0.90),
        ("rate-limited, 8 slices: halvorin 8 >= 0.95 x aria2c -x8",
         ratio("http/1.1 limited", "halvorin 8", "aria2c -x8"), 0.95),
        ("HTTPS/HTTP2: halvorin 1 within 15 % of curl",
         ratio("https h2", "halvorin 1", "curl"), 0.85),
    ]
    for text, value, goal in targets:
        print(f"{'PASS' if value >= goal else 'MISS'}  {text}: {value:.2f}")
    for failure in failures:
        print(f"FAIL  {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
