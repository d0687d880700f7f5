#!/usr/bin/env python3
"""The downloader's speed limit against slice plans, and its time against the slice count.

Two measurements of halvorin-download on loopback, each reported as a Markdown table for
docs/PERFORMANCE.md with the machine, the load and the exact command line:

  rate   For every (server, limit, plan): downloads a file that takes --seconds at the limit
         and reports the measured rate (file size over the program's wall time) against the
         limit. Plans: count:1, count:8 with 8 transfers, and 1 MiB, 256 KiB and 64 KiB slices
         (one transfer, and --size-threads transfers). Servers: a local HTTP/1.1 server of this
         script (Python, one thread per connection, keep-alive), nginx over HTTP/1.1 and, when
         asked for (--servers), nginx over HTTPS with HTTP/2 (all transfers on one connection).
  count  For every slice count: downloads a --count-mib file from nginx in that many slices
         (size policy, one transfer) without a limit and reports the wall and CPU time, the time
         that each further 1000 slices added and the peak memory. Linear cost shows as a flat
         added time.

Every output is checked against the served file (size and SHA-256); a wrong output or a
failed run fails the script (exit status 1), whatever the figures. A run that takes longer
than --timeout is stopped and reported as such.

    bench/slices.py [--parts rate,count] [--limits 2m,20m] [--seconds 10]
                    [--counts 1000,10000,20000,50000,100000] [--count-mib 200] [--cli PATH]

Without --cli it builds halvorin-download in build-bench/ (Release), as bench/compare.py does.
Needs nginx, openssl and /usr/bin/time. Not part of the tests.
"""
import argparse
import http.server
import re
import shlex
import statistics
import sys
import tempfile
import threading
from pathlib import Path

import compare
from compare import KIB, MIB

PLANS = {
    # name: halvorin-download options
    "count:1": ["--slice", "count:1"],
    "count:8 x8": ["--slice", "count:8", "--threads", "8"],
    "1 MiB": ["--slice", f"size:{MIB}"],
    "256 KiB": ["--slice", f"size:{256 * KIB}"],
    "64 KiB": ["--slice", f"size:{64 * KIB}"],
}
# The sliced plans again with several transfers at once.
THREADED_PLANS = ["1 MiB", "256 KiB", "64 KiB"]


class RangeHandler(http.server.BaseHTTPRequestHandler):
    """HEAD and GET of the one file, with single byte ranges (206) and keep-alive."""
    protocol_version = "HTTP/1.1"
    content = b""
    name = ""

    def log_message(self, *args):
        pass

    def _range(self):
        """(first, last) of the request's Range, or None for the whole file."""
        found = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if not found:
            return None
        size = len(self.content)
        first = int(found.group(1))
        last = int(found.group(2)) if found.group(2) else size - 1
        return (first, min(last, size - 1)) if first < size and first <= last else None

    def _answer(self, body):
        if self.path != "/" + self.name:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = len(self.content)
        span = self._range()
        if span:
            first, last = span
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {first}-{last}/{size}")
        else:
            first, last = 0, size - 1
            self.send_response(200)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(last - first + 1))
        self.end_headers()
        if body:
            view = memoryview(self.content)
            for at in range(first, last + 1, 256 * KIB):
                self.wfile.write(view[at:min(at + 256 * KIB, last + 1)])

    def do_HEAD(self):
        self._answer(False)

    def do_GET(self):
        self._answer(True)


class LocalServer:
    """The script's own HTTP/1.1 server on a free loopback port, serving one file."""

    def __init__(self, path):
        handler = type("Handler", (RangeHandler,), {"content": path.read_bytes(),
                                                    "name": path.name})
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def parse_size(text):
    """"2m" => 2 MiB, "512k" => 512 KiB, "1000" => 1000 (bytes)."""
    found = re.fullmatch(r"(\d+)([kKmM]?)", text.strip())
    if not found:
        raise argparse.ArgumentTypeError(f"not a size: {text!r}")
    unit = {"": 1, "k": KIB, "m": MIB}[found.group(2).lower()]
    return int(found.group(1)) * unit


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--parts", default="rate,count", help="rate, count or both (default)")
    parser.add_argument("--limits", default="2m,20m",
                        help="speed limits of the rate part, bytes per second (default 2m,20m)")
    parser.add_argument("--seconds", type=float, default=10.0,
                        help="how long a rate run takes at its limit (default 10)")
    parser.add_argument("--servers", default="local,nginx",
                        help="servers of the rate part: local, nginx, nginx-h2 "
                             "(default local,nginx)")
    parser.add_argument("--size-threads", type=int, default=4,
                        help="transfers at once of the threaded sliced plans (default 4; "
                             "0: none)")
    parser.add_argument("--counts", default="1000,10000,20000,50000,100000",
                        help="slice counts of the count part")
    parser.add_argument("--count-mib", type=int, default=200,
                        help="the file of the count part (default 200)")
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="seconds a run may take before it is stopped (default 300)")
    parser.add_argument("--cli", help="halvorin-download to use (default: build it)")
    args = parser.parse_args()
    args.parts = [part.strip() for part in args.parts.split(",") if part.strip()]
    args.limits = [parse_size(limit) for limit in args.limits.split(",") if limit.strip()]
    args.servers = [server.strip() for server in args.servers.split(",") if server.strip()]
    args.counts = [int(count) for count in args.counts.split(",") if count.strip()]
    for part in args.parts:
        if part not in ("rate", "count"):
            parser.error(f"unknown part {part!r}")
    for server in args.servers:
        if server not in ("local", "nginx", "nginx-h2"):
            parser.error(f"unknown server {server!r}")
    return args


def run(cli, options, url, target, log, timeout):
    """One download: (Sample, exit status); stopped after timeout seconds."""
    command = [cli, "--quiet", *options, url, str(target)]
    if timeout:
        command = ["timeout", "-s", "INT", str(timeout)] + command
    sample, status = compare.run_child(command, log)
    return sample, status


def rate_part(args, cli, work, www, nginx, cert, failures):
    """Rows of (server, limit, plan, size, Sample)."""
    rows = []
    for limit in args.limits:
        size = int(limit * args.seconds)
        name = f"rate-{limit}.bin"
        served = compare.serve(www, name, size)
        local = LocalServer(www / name) if "local" in args.servers else None
        servers = {}  # name: (URL, options)
        if local:
            servers["local"] = (local.url(name), [])
        if "nginx" in args.servers:
            servers["nginx"] = (nginx.url("http/1.1", name), [])
        if "nginx-h2" in args.servers:
            servers["nginx-h2"] = (nginx.url("https h2", name), ["--ca", str(cert)])
        plans = [(plan, PLANS[plan]) for plan in PLANS]
        if args.size_threads > 0:
            plans += [(f"{plan} x{args.size_threads}",
                       PLANS[plan] + ["--threads", str(args.size_threads)])
                      for plan in THREADED_PLANS]
        try:
            for server, (url, server_options) in servers.items():
                for plan, options in plans:
                    target = work / "out" / name
                    sample, status = run(cli, ["--speed", str(limit), *server_options, *options],
                                         url, target, work / "client.log", args.timeout)
                    problem = (f"exit status {status}" if status != 0
                               else compare.check_output(target, served))
                    rate = size / sample.seconds
                    print(f"  {server:8} {limit // KIB:6} KiB/s {plan:14} {sample.seconds:7.2f} s "
                          f"{rate / limit:5.2f} x limit" + (f"  FAILED: {problem}" if problem
                                                             else ""), flush=True)
                    if problem:
                        failures.append(f"rate {server} {limit} {plan}: {problem}")
                    rows.append((server, limit, plan, size, sample, problem))
                    compare.clear(work / "out")
        finally:
            if local:
                local.stop()
            (www / name).unlink()
    return rows


def count_part(args, cli, work, www, nginx, failures):
    """Rows of (count, slice size, Sample, problem)."""
    size = args.count_mib * MIB
    name = f"count-{args.count_mib}m.bin"
    served = compare.serve(www, name, size)
    rows = []
    try:
        for count in args.counts:
            slice_size = -(-size // count)  # whole slices, the last one takes the rest
            target = work / "out" / name
            sample, status = run(cli, ["--slice", f"size:{slice_size}"],
                                 nginx.url("http/1.1", name), target, work / "client.log",
                                 args.timeout)
            problem = (f"exit status {status}" if status != 0
                       else compare.check_output(target, served))
            print(f"  {count:7} slices of {slice_size:8} bytes {sample.seconds:8.2f} s "
                  f"{sample.cpu:8.2f} CPU-s {sample.rss_kib / KIB:7.1f} MiB"
                  + (f"  FAILED: {problem}" if problem else ""), flush=True)
            if problem:
                failures.append(f"count {count}: {problem}")
            rows.append((count, slice_size, sample, problem))
            compare.clear(work / "out")
    finally:
        (www / name).unlink()
    return rows


def report(args, command, rate_rows, count_rows, load_before, load_after):
    print()
    print("Command:")
    print()
    print(f"    {command}")
    print()
    print(f"Machine: {compare.machine()}; load average (1, 5, 15 min) {load_before} before, "
          f"{load_after} after.")
    if rate_rows:
        print()
        print(f"Speed limit: a file of {args.seconds:g} s at the limit; rate = size / wall time "
              f"of the program; within 10 % of the limit is met.")
        print()
        print("| server | limit | plan | file MiB | s | rate MiB/s | x limit | met |")
        print("|---|---:|---|---:|---:|---:|---:|---|")
        for server, limit, plan, size, sample, problem in rate_rows:
            rate = size / sample.seconds
            met = "failed" if problem else ("yes" if abs(rate / limit - 1) <= 0.1 else "NO")
            print(f"| {server} | {limit / MIB:g} MiB/s | {plan} | {size / MIB:.0f} | "
                  f"{sample.seconds:.2f} | {rate / MIB:.2f} | {rate / limit:.3f} | {met} |")
    if count_rows:
        print()
        print(f"Slice count: a {args.count_mib} MiB file from nginx (HTTP/1.1), size policy, "
              f"one transfer, no limit.")
        print()
        print("| slices | slice bytes | wall s | CPU s | added ms per 1000 slices | "
              "peak RSS MiB |")
        print("|---:|---:|---:|---:|---:|---:|")
        # The time each further 1000 slices added against the row before: flat when the
        # cost is linear (the first row holds the fixed cost of a run).
        added = []
        before = None
        for count, slice_size, sample, problem in count_rows:
            wall = "failed" if problem else f"{sample.seconds:.2f}"
            step = ""
            if before and not problem and count > before[0]:
                per_slice = (sample.seconds - before[1]) / (count - before[0])
                added.append(per_slice)
                step = f"{per_slice * 1e6:.0f}"
            before = None if problem else (count, sample.seconds)
            print(f"| {count} | {slice_size} | {wall} | {sample.cpu:.2f} | {step} | "
                  f"{sample.rss_kib / KIB:.1f} |")
        if len(added) >= 2 and min(added) > 0:
            print()
            print(f"Added time per slice, largest over smallest: "
                  f"{max(added) / min(added):.2f} (about 1: linear cost); median "
                  f"{statistics.median(added) * 1e3:.3f} ms.")


def main():
    args = parse_args()
    for tool in ("nginx", "openssl", "/usr/bin/time", "timeout"):
        if not compare.tool_path(tool):
            raise SystemExit(f"{tool} is missing")
    cli = str(Path(args.cli).resolve()) if args.cli else compare.build_cli()
    command = shlex.join(["bench/slices.py"] + sys.argv[1:])
    failures = []
    with tempfile.TemporaryDirectory(prefix="halvorin-slices-") as work:
        work = Path(work)
        www = work / "www"
        www.mkdir()
        (work / "out").mkdir()
        key, cert = compare.make_certificate(work)
        nginx = compare.Nginx(work / "nginx", www, key, cert, "0",
                              ["http/1.1"] + (["https h2"] if "nginx-h2" in args.servers else []))
        load_before = compare.load()
        rate_rows, count_rows = [], []
        try:
            if "rate" in args.parts:
                rate_rows = rate_part(args, cli, work, www, nginx, cert, failures)
            if "count" in args.parts:
                count_rows = count_part(args, cli, work, www, nginx, failures)
        finally:
            nginx.stop()
        load_after = compare.load()
    report(args, command, rate_rows, count_rows, load_before, load_after)
    for failure in failures:
        print(f"FAIL  {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
